/*
 * Numbers the component callbacks so that a set of them fits in one 32-bit mask.
 */
#pragma once
#include <cstdint>
#include <type_traits>

namespace peel {

class Component;

enum class Hook : uint8_t {
    Awake,
    OnEnable,
    Start,
    FixedUpdate,
    Update,
    AnimationUpdate,
    LateUpdate,
    OnDisable,
    OnDestroy,
    ParentChanged,
    ChildrenChanged,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerExit,
    ParticleCollision,
    JointBreak,
    Count
};

using HookMask = uint32_t;
// Update has value 4, so its bit is 16. Values must stay below 32.
constexpr HookMask hookBit(Hook h) {
    return HookMask(1) << unsigned(h);
}

const char* hookName(Hook h);

} // namespace peel
