/*
 * Registers the common base of mode-holding components and collects mode names for it. modeNamesOf
 * reads them through reflection and is attached to the activeMode property, so it needs no
 * knowledge of a derived configuration's parameter type.
 */
#include "kit/camera/component_base_configuration.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/listed_name.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

std::optional<std::vector<std::string>> modeNamesOf(Object& configuration) {
    const TypeInfo* type = typeOf(configuration);
    const FieldInfo* modes = type ? type->findField("Configurations") : nullptr;
    if (!modes) return std::nullopt; // a configuration that keeps its modes otherwise
    std::vector<std::string> names;
    Value list = modes->get(&configuration);
    // Entries without a string key are passed over and repeated keys are kept. An empty list
    // yields an empty vector, which is distinct from the nullopt above.
    if (auto* entries = list.as<std::vector<Value>>())
        for (const Value& e : *entries)
            if (const RecordValue* r = e.as<RecordValue>())
                if (const Value* key = r->find("key"); key && key->as<std::string>())
                    names.push_back(*key->as<std::string>());
    return names;
}

PEEL_REFLECT(ComponentBaseConfiguration, "ComponentBaseConfiguration") {
    type.doc("A component holding named parameter sets (\"modes\") and one active mode, chosen by name.");
    using C = ComponentBaseConfiguration;
    // The activeMode property goes through the virtual accessors, so setting it on a derived
    // configuration runs that class's own switch.
    type.base<Component>()
        .field("OnActiveModeSwitched", &C::OnActiveModeSwitched)
        .doc("Event list with one string argument, the name of the mode that became active.")
        .stored("ActiveMode", &C::ActiveMode, ReadOnlyField(false))
        .doc("Name of the active mode as the derived configurations hold it.")
        .stored("activeMode_", &C::activeMode_, HideInInspector())
        .doc("The stored active mode name of a configuration that keeps the base accessors.")
        .property("activeMode", &C::activeMode, &C::setActiveMode)
        .doc("The active mode by name; setting it switches the mode and fires OnActiveModeSwitched.")
        .mark(ListedName("mode", modeNamesOf));
}

} // namespace peel
