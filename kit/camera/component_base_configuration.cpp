#include "kit/camera/component_base_configuration.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

struct ComponentBaseConfigurationAccess {
    static void describe(TypeBuilder<ComponentBaseConfiguration>& type) {
        using C = ComponentBaseConfiguration;
        type.base<Component>()
            .field("OnActiveModeSwitched", &C::OnActiveModeSwitched)
            .doc("Event list with one string argument, the name of the mode that became active.")
            .stored("ActiveMode", &C::ActiveMode, ReadOnlyField(false))
            .doc("Name of the active mode as the derived configurations hold it.")
            .stored("activeMode_", &C::activeMode_, HideInInspector())
            .doc("The stored active mode name of a configuration that keeps the base accessors.")
            .property("activeMode", &C::activeMode, &C::setActiveMode)
            .doc("The active mode by name; setting it switches the mode and fires OnActiveModeSwitched.");
    }
};

PEEL_REFLECT(ComponentBaseConfiguration, "ComponentBaseConfiguration") {
    type.doc("A component holding named parameter sets (\"modes\") and one active mode, chosen by name.");
    ComponentBaseConfigurationAccess::describe(type);
}

} // namespace peel
