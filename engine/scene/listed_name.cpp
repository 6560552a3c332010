/*
 * Checks a text value against the names its owner offers at that moment and reports an error when
 * it is not among them.
 */
#include "engine/scene/listed_name.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/scene/json_reader.h"

namespace peel {

void ListedName::checkValue(Object& owner, const std::string& member, const Value& value,
                            CheckReport& report) const {
    const std::string* name = value.as<std::string>();
    if (!name) return;
    std::optional<std::vector<std::string>> names = names_(owner);
    // No set (nullopt) accepts whatever name is given, while an empty set refuses it, and the
    // message then ends with "(it has none)".
    if (!names || std::find(names->begin(), names->end(), *name) != names->end()) return;
    const TypeInfo* type = typeOf(owner);
    auto* component = dynamic_cast<Component*>(&owner);
    std::string holder = (type ? type->name : std::string("the component")) +
                         (component ? " on " + inQuotes(component->gameObject().name()) : "");
    report.error(owner, member,
                 holder + " has no " + what_ + " named " + inQuotes(*name) +
                     (names->empty() ? " (it has none)" : didYouMean(*name, *names)));
}

} // namespace peel
