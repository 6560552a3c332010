/*
 * Describes the example configuration and its entry type to the reflection system, so that its
 * modes can be stored with the component.
 */
#include "kit/camera/component_example_configuration.h"

#include "engine/reflect/type_builder.h"

namespace peel {

// Entry is an alias of ConfigurationBase<Vec3>, so this describes that template instance, under
// the name given here.
PEEL_REFLECT(ComponentExampleConfiguration::Entry, "ComponentExampleConfiguration.Entry") {
    type.doc("One named mode of the example configuration: a 3D vector.");
    using E = ComponentExampleConfiguration::Entry;
    type.field("key", &E::key).doc("The mode's name.").field("value", &E::value).doc("The mode's value.");
}

PEEL_REFLECT(ComponentExampleConfiguration, "ComponentExampleConfiguration") {
    type.doc("The plainest configuration, a pattern for new ones: each mode is a 3D vector.");
    using C = ComponentExampleConfiguration;
    type.base<ComponentBaseConfiguration>()
        .stored("Configurations", &C::Configurations, HideInInspector())
        .doc("The modes; stored with the component but hidden from the default inspector.");
}

} // namespace peel
