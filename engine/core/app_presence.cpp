/*
 * Keeps one AppPresence per engine: the first lookup makes it, later ones find it.
 */
#include "engine/core/app_presence.h"

#include <memory>

#include "engine/core/engine.h"

namespace peel {

AppPresence& AppPresence::of(Engine& engine) {
    if (AppPresence* p = engine.find<AppPresence>()) return *p;
    return engine.own(std::make_unique<AppPresence>());
}

} // namespace peel
