/*
 * Selecting by number, by name or by stepping passes through setStateIndex, which limits the
 * index, ignores a selection of the current state and fires the events around the store. The other
 * selectors only work out which index to ask for.
 */
#include "kit/behaviours/object_state_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void ObjectStateController::setStateIndex(int value) {
    if (States.empty()) return;
    // With three states, 7 becomes 2 and -4 becomes 0. The empty check above keeps the upper bound
    // from falling below the lower one.
    int v = std::clamp(value, 0, int(States.size()) - 1);
    if (v == stateIndex) return;
    OnBeforeStateChange.Invoke();
    stateIndex = v;
    // A listener may have emptied the list.
    if (size_t(v) < States.size()) States[size_t(v)].OnSelect.Invoke();
}

std::string ObjectStateController::StateName() const {
    // The list can shrink after an index was stored, so the index is checked on each read.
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
    // Wraps from the last state to the first; with a single state it lands on itself and nothing
    // fires.
    setStateIndex((stateIndex + 1) % int(States.size()));
}

void ObjectStateController::SelectPrevious() {
    if (States.empty()) return;
    // The wrap is done here because setStateIndex would clamp -1 to 0 instead of going to the last
    // state.
    setStateIndex(stateIndex <= 0 ? int(States.size()) - 1 : stateIndex - 1);
}

PEEL_REFLECT(ObjectStateController::State, "ObjectStateController.State") {
    type.field("name", &ObjectStateController::State::name)
        .field("OnSelect", &ObjectStateController::State::OnSelect);
}

PEEL_REFLECT(ObjectStateController, "ObjectStateController") {
    using S = ObjectStateController;
    type.base<Component>()
        .stored("stateIndex", &S::stateIndex, ReadOnlyField(false))
        .field("OnBeforeStateChange", &S::OnBeforeStateChange)
        .field("States", &S::States)
        .property("StateIndex", &S::StateIndex, &S::setStateIndex)
        .property("StateName", &S::StateName, &S::setStateName)
        .operation("SelectNext", &S::SelectNext)
        .operation("SelectPrevious", &S::SelectPrevious);
}

} // namespace peel
