#include "engine/services/reachability.h"

#include <chrono>
#include <ifaddrs.h>
#include <net/if.h>

namespace peel {

NetworkReachability Reachability::probe() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up = true;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Reachability::status() {
    if (offline_) return NetworkReachability::NotReachable;
    if (forced_) return *forced_;
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!cached_ || now - cachedAt_ >= 1.0) {
        cached_ = probe();
        cachedAt_ = now;
    }
    return *cached_;
}

} // namespace peel
