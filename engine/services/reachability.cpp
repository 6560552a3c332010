/*
 * Answers from the offline switch first, then a forced status, then a probe result reused for
 * under a second of steady-clock time.
 */
#include "engine/services/reachability.h"

#include <chrono>

namespace peel {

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
