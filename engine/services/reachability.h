#pragma once
#include <functional>
#include <optional>

namespace peel {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Whether the network can be reached. Forced to none by --offline;
// otherwise reachable when a network interface other than loopback is up,
// in the browser when the browser says it is online (asked at most once
// per second of real time).
class Reachability {
public:
    explicit Reachability(bool offline = false) : offline_(offline) {}

    NetworkReachability status();
    bool reachable() { return status() != NetworkReachability::NotReachable; }

    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    // Tests and bots: a fixed answer instead of asking the system (nullopt: ask again).
    void force(std::optional<NetworkReachability> status) { forced_ = status; }

    // The system's answer, uncached.
    static NetworkReachability probe();

private:
    bool offline_;
    std::optional<NetworkReachability> forced_;
    std::optional<NetworkReachability> cached_;
    double cachedAt_ = -1e9;
};

} // namespace peel
