/*
 * Applies one set of parameter values to an animator every frame. awake copies the listed states
 * into a map keyed by name, and update looks the active name up there. Each state then evaluates
 * its own parameters against the animator. When no state matches, Default is applied if
 * UseDefaultState allows it.
 */
#include "kit/behaviours/object_state_animator.h"

#include <algorithm>

#include "engine/anim/animator_parameter_name.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/listed_name.h"

namespace peel {

// Starts from the animator's present value, so repeated calls close in on Value. From 0 towards 10
// with Lerp 0.25, the first call gives 2.5 and the second 4.375. The fraction is per call and
// takes no account of frame time.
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

// Each kind has its own vector of concrete objects, so the calls need no StateParameter pointers
// and nothing is sliced.
void ObjectStateAnimator::State::Evaluate(Animator& a) const {
    for (const auto& p : Floats)
        p.Evaluate(a);
    for (const auto& p : Booleans)
        p.Evaluate(a);
    for (const auto& p : Integers)
        p.Evaluate(a);
}

// The map holds copies, so edits to States after this point do not reach update(). Default is not
// copied and is read afresh whenever it is applied.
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
            // The pointer refers to an entry inside stateMap; std::map does not move its entries
            // when others are added, so it stays valid while that entry exists.
            state = &it->second;
            state->Evaluate(*a);
            // Returning here keeps Default from being applied on top of the named state.
            return;
        }
    }
    // Reached for an empty name and for an unknown one alike, with no warning. With
    // UseDefaultState off nothing is written, so the animator keeps the values the last state
    // left.
    state = nullptr;
    if (UseDefaultState) Default.Evaluate(*a);
}

using OSA = ObjectStateAnimator;

// The three parameter kinds name this type as their base, so the name field and its mark are
// declared once.
PEEL_REFLECT(OSA::StateParameter, "ObjectStateAnimator.StateParameter") {
    type.doc("An animator parameter a state sets, by name.");
    type.field("name", &OSA::StateParameter::name)
        .doc("Name of the parameter on the animator of the same object.")
        .mark(AnimatorParameterName());
}
PEEL_REFLECT(OSA::FloatParameter, "ObjectStateAnimator.FloatParameter") {
    type.doc("Moves the float toward Value by the fraction Lerp (clamped to 0..1) each time.");
    type.base<OSA::StateParameter>()
        .field("Value", &OSA::FloatParameter::Value)
        .doc("The float the parameter moves towards.")
        .field("Lerp", &OSA::FloatParameter::Lerp)
        .doc("Fraction of the way the parameter moves each frame (1: at once).");
}
PEEL_REFLECT(OSA::BoolParameter, "ObjectStateAnimator.BoolParameter") {
    type.doc("A bool animator parameter and the value a state sets it to.");
    type.base<OSA::StateParameter>()
        .field("Value", &OSA::BoolParameter::Value)
        .doc("The bool the parameter is set to.");
}
PEEL_REFLECT(OSA::IntParameter, "ObjectStateAnimator.IntParameter") {
    type.doc("An integer animator parameter and the value a state sets it to.");
    type.base<OSA::StateParameter>()
        .field("Value", &OSA::IntParameter::Value)
        .doc("The integer the parameter is set to.");
}
PEEL_REFLECT(OSA::State, "ObjectStateAnimator.State") {
    type.doc("One named set of animator parameter values.");
    type.field("name", &OSA::State::name)
        .doc("The state's name, as ActiveState names it.")
        .field("Floats", &OSA::State::Floats)
        .doc("Float parameters and their values.")
        .field("Booleans", &OSA::State::Booleans)
        .doc("Bool parameters and their values.")
        .field("Integers", &OSA::State::Integers)
        .doc("Integer parameters and their values.");
}
PEEL_REFLECT(ObjectStateAnimator, "ObjectStateAnimator") {
    type.doc("Named sets of animator parameter values; the active one (or the default) is applied to the "
             "animator on the same object every frame.");
    type.base<Component>()
        .field("States", &OSA::States)
        .doc("The named states.")
        .field("Default", &OSA::Default)
        .doc("Applied when no named state is active.")
        .field("UseDefaultState", &OSA::UseDefaultState)
        .doc("Whether Default is applied when no named state is found.")
        .property("ActiveState", &OSA::getActiveState, &OSA::setActiveState)
        .doc("Name of the state to apply.")
        .mark(ListedName::of<OSA>("state", [](OSA& a) -> std::optional<std::vector<std::string>> {
            if (a.UseDefaultState) return std::nullopt; // any other name applies Default
            // The names come from States and not from stateMap, which stays empty until awake has
            // run. With the default switched off, only a listed name has any effect, so the list
            // is worth giving.
            std::vector<std::string> names;
            for (auto& state : a.States)
                names.push_back(state.name);
            return names;
        }));
}

} // namespace peel
