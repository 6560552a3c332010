#include "kit/behaviours/object_state_animator.h"

#include <algorithm>

#include "engine/anim/animator_parameter_name.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectStateAnimator::FloatParameter::Evaluate(Animator& a) const {
    float c = a.getFloat(name);
    float t = std::clamp(Lerp, 0.0f, 1.0f);
    a.setFloat(name, c + (Value - c) * t);
}

void ObjectStateAnimator::BoolParameter::Evaluate(Animator& a) const {
    a.setBool(name, Value);
}

void ObjectStateAnimator::IntParameter::Evaluate(Animator& a) const {
    a.setInteger(name, Value);
}

void ObjectStateAnimator::State::Evaluate(Animator& a) const {
    for (const auto& p : Floats)
        p.Evaluate(a);
    for (const auto& p : Booleans)
        p.Evaluate(a);
    for (const auto& p : Integers)
        p.Evaluate(a);
}

void ObjectStateAnimator::awake() {
    Animator* found = gameObject().getComponent<Animator>();
    if (!found) found = &gameObject().addComponent<Animator>();
    animator = Ref<Animator>(found);
    for (const State& s : States) {
        // A second state of the same name is not expected; the first one stays.
        if (!stateMap.emplace(s.name, s).second)
            logWarning(cat("ObjectStateAnimator on ", gameObject().name(), ": a second state named '", s.name,
                           "' is ignored"));
    }
}

void ObjectStateAnimator::update() {
    Animator* a = animator.get();
    if (!a) return;
    if (!activeState_.empty()) {
        auto it = stateMap.find(activeState_);
        if (it != stateMap.end()) {
            state = &it->second;
            state->Evaluate(*a);
            return;
        }
    }
    state = nullptr;
    if (UseDefaultState) Default.Evaluate(*a);
}

using OSA = ObjectStateAnimator;

PEEL_REFLECT(OSA::StateParameter, "ObjectStateAnimator.StateParameter") {
    type.field("name", &OSA::StateParameter::name).mark(AnimatorParameterName());
}
PEEL_REFLECT(OSA::FloatParameter, "ObjectStateAnimator.FloatParameter") {
    type.base<OSA::StateParameter>()
        .field("Value", &OSA::FloatParameter::Value)
        .field("Lerp", &OSA::FloatParameter::Lerp);
}
PEEL_REFLECT(OSA::BoolParameter, "ObjectStateAnimator.BoolParameter") {
    type.base<OSA::StateParameter>().field("Value", &OSA::BoolParameter::Value);
}
PEEL_REFLECT(OSA::IntParameter, "ObjectStateAnimator.IntParameter") {
    type.base<OSA::StateParameter>().field("Value", &OSA::IntParameter::Value);
}
PEEL_REFLECT(OSA::State, "ObjectStateAnimator.State") {
    type.field("name", &OSA::State::name)
        .field("Floats", &OSA::State::Floats)
        .field("Booleans", &OSA::State::Booleans)
        .field("Integers", &OSA::State::Integers);
}
PEEL_REFLECT(ObjectStateAnimator, "ObjectStateAnimator") {
    type.base<Component>()
        .field("States", &OSA::States)
        .field("Default", &OSA::Default)
        .field("UseDefaultState", &OSA::UseDefaultState)
        .property("ActiveState", &OSA::getActiveState, &OSA::setActiveState);
}

} // namespace peel
