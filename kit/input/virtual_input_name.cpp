/*
 * Checks that a text field names an input that some relevant avatar really has. It first gathers
 * the avatars to search, then compares the name with their authored inputs, and reports an error
 * with a suggestion when none matches.
 */
#include "kit/input/virtual_input_name.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/scene/json_reader.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

void VirtualInputName::checkValue(Object& owner, const std::string& member, const Value& value,
                                  CheckReport& report) const {
    auto* component = dynamic_cast<Component*>(&owner);
    const std::string* name = value.as<std::string>();
    // A value that is not a string, or an owner that is not a component, is passed over without an
    // error.
    if (!component || !name) return;
    std::vector<AvatarOverallInput*> avatars;
    if (auto* own = component->gameObject().getComponentInParent<AvatarOverallInput>(true))
        avatars.push_back(own);
    else
        avatars = component->scene().findObjectsOfType<AvatarOverallInput>(true);
    if (avatars.empty()) return;
    std::vector<std::string> names;
    for (AvatarOverallInput* a : avatars)
        for (auto& e : a->authoredInputs()) {
            // One avatar having the name is enough, even when several are searched.
            if (e.key == *name) return;
            // Avatars often share input names; keeping each name once gives didYouMean() a list
            // without repeats.
            if (std::find(names.begin(), names.end(), e.key) == names.end()) names.push_back(e.key);
        }
    std::string where = avatars.size() == 1 ? "the avatar " + inQuotes(avatars.front()->gameObject().name())
                                            : "any avatar of the scene";
    report.error(owner, member,
                 "no virtual input is named " + inQuotes(*name) + " on " + where + didYouMean(*name, names));
}

} // namespace peel
