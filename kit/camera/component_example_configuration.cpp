#include "kit/camera/component_example_configuration.h"

#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(ComponentExampleConfiguration::Entry, "ComponentExampleConfiguration.Entry") {
    using E = ComponentExampleConfiguration::Entry;
    type.field("key", &E::key).field("value", &E::value);
}

PEEL_REFLECT(ComponentExampleConfiguration, "ComponentExampleConfiguration") {
    using C = ComponentExampleConfiguration;
    type.base<ComponentBaseConfiguration>().stored("Configurations", &C::Configurations, HideInInspector());
}

} // namespace peel
