/*
 * Registers the example configuration and its entry type, with the mode list stored but hidden in
 * the inspector.
 */
#include "kit/camera/component_example_configuration.h"

#include "engine/reflect/type_builder.h"

namespace peel {

struct ComponentExampleConfigurationAccess {
    static void describe(TypeBuilder<ComponentExampleConfiguration>& type) {
        using C = ComponentExampleConfiguration;
        type.base<ComponentBaseConfiguration>().stored("Configurations", &C::Configurations,
                                                       HideInInspector());
    }
};

// Entry is an instance of the base's class template for Vec3, so its key and value are registered
// here under a name of their own.
PEEL_REFLECT(ComponentExampleConfiguration::Entry, "ComponentExampleConfiguration.Entry") {
    using E = ComponentExampleConfiguration::Entry;
    type.field("key", &E::key).field("value", &E::value);
}

PEEL_REFLECT(ComponentExampleConfiguration, "ComponentExampleConfiguration") {
    ComponentExampleConfigurationAccess::describe(type);
}

} // namespace peel
