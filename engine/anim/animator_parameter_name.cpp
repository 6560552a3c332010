/*
 * Checks that a text field on a component names a declared parameter of the Animator beside it,
 * and reports an error with the declared names to choose from when it does not.
 */
#include "engine/anim/animator_parameter_name.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/scene/json_reader.h"

namespace peel {

void AnimatorParameterName::checkValue(Object& owner, const std::string& member, const Value& value,
                                       CheckReport& report) const {
    auto* component = dynamic_cast<Component*>(&owner);
    const std::string* name = value.as<std::string>();
    if (!component || !name || name->empty()) return; // none named
    Animator* animator = component->gameObject().getComponent<Animator>();
    if (!animator || animator->parameters.empty()) return;
    std::vector<std::string> names;
    // The comparison is exact: with "Speed" and "Jump" declared, "Jump" returns early while "jump"
    // is reported with both names gathered.
    for (const AnimatorParameter& p : animator->parameters) {
        if (p.name == *name) return;
        names.push_back(p.name);
    }
    report.error(owner, member,
                 "the Animator of " + inQuotes(component->gameObject().name()) + " has no parameter " +
                     inQuotes(*name) + didYouMean(*name, names));
}

} // namespace peel
