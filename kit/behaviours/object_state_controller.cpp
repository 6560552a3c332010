/*
 * Keeps one current index into a list of named states and fires events around each change.
 * SelectNext, SelectPrevious and the name setter all end in setStateIndex, so the order is decided
 * in that one place: OnBeforeStateChange, then the new index is stored, then OnSelect of the new
 * state. The reflection blocks at the end make the same members reachable by name.
 */
#include "kit/behaviours/object_state_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/scene/listed_name.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

// With three states, 7 becomes 2 and -1 becomes 0. If 2 is already current, asking for 7 ends
// before any event fires.
void ObjectStateController::setStateIndex(int value) {
    if (States.empty()) return;
    // The empty list has to be turned away first: its upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    int v = std::clamp(value, 0, int(States.size()) - 1);
    if (v == stateIndex) return;
    OnBeforeStateChange.Invoke();
    stateIndex = v;
    // A listener may have emptied the list.
    if (size_t(v) < States.size()) States[size_t(v)].OnSelect.Invoke();
}

std::string ObjectStateController::StateName() const {
    // Nothing ties the stored index to the length of the list, so it is checked before use.
    if (stateIndex < 0 || size_t(stateIndex) >= States.size()) return {};
    return States[size_t(stateIndex)].name;
}

void ObjectStateController::setStateName(const std::string& name) {
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i].name == name) {
            setStateIndex(int(i));
            return;
        }
}

void ObjectStateController::SelectNext() {
    if (States.empty()) return;
    // With three states, index 2 gives 3 % 3 = 0. A single state gives its own index, which
    // setStateIndex ignores.
    setStateIndex((stateIndex + 1) % int(States.size()));
}

void ObjectStateController::SelectPrevious() {
    if (States.empty()) return;
    // The wrap needs its own case, because setStateIndex would clamp -1 to 0.
    setStateIndex(stateIndex <= 0 ? int(States.size()) - 1 : stateIndex - 1);
}

PEEL_REFLECT(ObjectStateController::State, "ObjectStateController.State") {
    type.doc("One named state and what happens when it is selected.");
    type.field("name", &ObjectStateController::State::name)
        .doc("The state's name.")
        .field("OnSelect", &ObjectStateController::State::OnSelect)
        .doc("Invoked when the state becomes the current one.");
}

PEEL_REFLECT(ObjectStateController, "ObjectStateController") {
    type.doc(
        "A list of named states with one current state. A change is announced before it is stored (listeners "
        "of OnBeforeStateChange still read the old state); the new state's OnSelect follows.");
    using S = ObjectStateController;
    type.base<Component>()
        .stored("stateIndex", &S::stateIndex, ReadOnlyField(false))
        .doc("Index of the current state; starts at the stored value (0 by default).")
        .field("OnBeforeStateChange", &S::OnBeforeStateChange)
        .doc("Invoked before the current state changes.")
        .field("States", &S::States)
        .doc("The states, in order; at least one.")
        .property("StateIndex", &S::StateIndex, &S::setStateIndex)
        .doc("Index of the current state; setting it announces the change, then fires the new state's "
             "OnSelect.")
        .property("StateName", &S::StateName, &S::setStateName)
        .doc("Name of the current state; setting it selects the first state of that name.")
        .mark(ListedName::of<S>("state",
                                [](S& c) {
                                    // Built from the list at each call, so it reflects the states
                                    // as they are then.
                                    std::vector<std::string> names;
                                    for (auto& state : c.States)
                                        names.push_back(state.name);
                                    return std::optional(names);
                                }))
        .operation("SelectNext", &S::SelectNext)
        .doc("Selects the next state, wrapping to the first.")
        .operation("SelectPrevious", &S::SelectPrevious)
        .doc("Selects the previous state, wrapping to the last.");
}

} // namespace peel
