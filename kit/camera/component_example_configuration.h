#pragma once
#include <vector>

#include "engine/core/math.h"
#include "kit/camera/component_base_configuration.h"

namespace peel {

// The plainest configuration, a pattern for new ones: each mode is a 3D
// vector. It keeps the base accessors, so setting the mode applies nothing.
class ComponentExampleConfiguration : public ComponentBaseConfiguration {
public:
    using Entry = ConfigurationBase<Vec3>;

    // The vector of the first mode named `key`; zero for a name no mode has.
    Vec3 Item(std::string_view key) const {
        const Entry* e = findEntry(Configurations, key);
        return e ? e->value : Vec3(0);
    }

    std::vector<Entry>& configurations() { return Configurations; }

protected:
    PEEL_REFLECT_PRIVATE(ComponentExampleConfiguration);
    std::vector<Entry> Configurations;
};

} // namespace peel
