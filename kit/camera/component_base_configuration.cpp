#include "kit/camera/component_base_configuration.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

PEEL_REFLECT(ComponentBaseConfiguration, "ComponentBaseConfiguration") {
    using C = ComponentBaseConfiguration;
    type.base<Component>()
        .field("OnActiveModeSwitched", &C::OnActiveModeSwitched)
        .stored("ActiveMode", &C::ActiveMode, ReadOnlyField(false))
        .stored("activeMode_", &C::activeMode_, HideInInspector())
        .property("activeMode", &C::activeMode, &C::setActiveMode);
}

} // namespace peel
