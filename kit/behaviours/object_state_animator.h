#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"

namespace peel {

// Named sets of animator parameter values; the active one (or the default)
// is applied to the animator on the same object every frame.
class ObjectStateAnimator : public Component {
public:
    struct StateParameter {
        std::string name;
        virtual ~StateParameter() = default;
        virtual void Evaluate(Animator& animator) const {}
    };
    // Moves the float toward Value by the fraction Lerp (clamped to 0..1) each time.
    struct FloatParameter : StateParameter {
        float Value = 0;
        float Lerp = 1;
        void Evaluate(Animator& animator) const override;
    };
    struct BoolParameter : StateParameter {
        bool Value = false;
        void Evaluate(Animator& animator) const override;
    };
    struct IntParameter : StateParameter {
        int Value = 0;
        void Evaluate(Animator& animator) const override;
    };
    struct State {
        std::string name;
        std::vector<FloatParameter> Floats;
        std::vector<BoolParameter> Booleans;
        std::vector<IntParameter> Integers;
        // Floats first, then bools, then integers, each in order.
        void Evaluate(Animator& animator) const;
    };

    std::vector<State> States;
    State Default;
    bool UseDefaultState = true;

    const std::string& getActiveState() const { return activeState_; }
    // Only stores the name; the next frame update applies it.
    void setActiveState(std::string name) { activeState_ = std::move(name); }

    void awake() override;
    void update() override;

private:
    std::string activeState_;
    std::map<std::string, State> stateMap;
    Ref<Animator> animator;
    const State* state = nullptr;
};

} // namespace peel
