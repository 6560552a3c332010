/*
 * Looks the engine's DeviceInfo up by type and, on first use, makes one the engine owns.
 */
#include "engine/core/device_info.h"

#include <memory>

#include "engine/core/engine.h"

namespace peel {

DeviceInfo& DeviceInfo::of(Engine& engine) {
    if (DeviceInfo* d = engine.find<DeviceInfo>()) return *d;
    return engine.own(std::make_unique<DeviceInfo>());
}

} // namespace peel
