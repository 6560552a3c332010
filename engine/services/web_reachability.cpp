#include "engine/services/reachability.h"

#include <emscripten/emscripten.h>

namespace peel {
namespace {

// clang-format off
EM_JS(int, peel_web_online, (), {
    return typeof navigator === "undefined" || navigator.onLine ? 1 : 0;
});
// clang-format on

} // namespace

// The browser's answer (navigator.onLine): it cannot tell a phone's carrier
// network from a local one, so online reads as the local network.
NetworkReachability Reachability::probe() {
    return peel_web_online() ? NetworkReachability::ReachableViaLocalAreaNetwork
                             : NetworkReachability::NotReachable;
}

} // namespace peel
