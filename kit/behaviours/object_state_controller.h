#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kit/foundations/base_event.h"

namespace peel {

// A list of named states with one current state. A change is announced
// before it is stored (listeners of OnBeforeStateChange still read the old
// state); the new state's OnSelect follows. Nothing fires for the stored
// state when the component starts.
class ObjectStateController : public Component {
public:
    struct State {
        std::string name;
        BaseEvent<> OnSelect;
    };

    BaseEvent<> OnBeforeStateChange;
    std::vector<State> States;

    int StateIndex() const { return stateIndex; }
    // Clamped to the states; the current index changes nothing.
    void setStateIndex(int value);
    // The current state's name; "" without states.
    std::string StateName() const;
    // Selects the first state of exactly that name; an unknown name does nothing.
    void setStateName(const std::string& name);
    void SelectNext();
    void SelectPrevious();

private:
    PEEL_REFLECT_PRIVATE(ObjectStateController);
    int stateIndex = 0;
};

} // namespace peel
