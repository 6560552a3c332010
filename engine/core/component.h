#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/hook.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reflect/private_members.h"

namespace peel {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider;
struct Collision;
struct TypeInfo;

// Everything attached to a scene object. Hooks are public virtuals; the loop
// calls a hook only on components whose type overrides it (see hooksOf).
//
// The order of one frame, as the engine runs it:
//   1. input: platform events into the input state;
//   2. zero or more fixed steps, each: fixedUpdate, routines waiting for a
//      fixed step, the physics step, then contact, trigger and joint-break
//      hooks;
//   3. start for components that became active, update, then routines
//      (next frame, waits, awaited tasks), delayed calls and tweens;
//   4. animationUpdate: animators advance and pose their bones;
//   5. lateUpdate, which therefore sees this frame's pose (ragdoll copies,
//      cameras and followers on bones), then camera shake;
//   6. render;
//   7. end of frame: deferred destruction, then a requested scene load.
// awake and onEnable run when a component joins an active object (or its
// object becomes active); onDisable and onDestroy when it leaves. Within one
// hook the order between components is the order they became active.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    // The registered type, or null for a type that never registered.
    const TypeInfo* type() const;
    std::string typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    HookMask hooks() const { return hooks_; }

    // Routines owned by this component: they end when it is destroyed or
    // when its object is deactivated.
    // A routine that returns a value hands it over through routine.task(),
    // taken before it is started.
    RoutineId startRoutine(RoutineBase&& routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    // Calls fn once after `seconds` of scaled time.
    RoutineId callAfter(float seconds, std::function<void()> fn);
    // Calls the registered operation `operation` once after `seconds`.
    RoutineId invoke(std::string operation, float seconds);

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    // The animation pass, between update and lateUpdate.
    virtual void animationUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // The object's parent, or the parent of any ancestor, changed.
    virtual void onTransformParentChanged() {}
    virtual void onTransformChildrenChanged() {}
    // Physics notifications, delivered with the fixed step.
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onParticleCollision(GameObject&) {}
    virtual void onJointBreak(float breakForce) {}

private:
    friend class GameObject;
    friend class Scene;
    template <class T> friend std::unique_ptr<T> makeComponent();
    friend std::unique_ptr<Component> makeComponent(const TypeInfo&);

    GameObject* gameObject_ = nullptr;
    HookMask hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // onEnable ran and onDisable has not
    bool pendingStart_ = false;
    bool destroying_ = false;
    // The component's position in each of the scene's per-frame hook lists,
    // -1 while it is in none.
    enum HookListSlot : size_t { FixedSlot, UpdateSlot, AnimationSlot, LateSlot, HookListSlots };
    int32_t slots_[HookListSlots] = {-1, -1, -1, -1};
};

// Which hooks T overrides, found from the types of its member pointers: an
// override declared anywhere below Component gives a pointer of another class.
template <class T> constexpr HookMask hooksOf() {
    HookMask m = 0;
#define PEEL_HOOK_BIT(member, hook, ...)                                                                     \
    if constexpr (!std::is_same_v<decltype(&T::member), void (Component::*)(__VA_ARGS__)>) m |= hookBit(hook);
    PEEL_HOOK_BIT(awake, Hook::Awake)
    PEEL_HOOK_BIT(onEnable, Hook::OnEnable)
    PEEL_HOOK_BIT(start, Hook::Start)
    PEEL_HOOK_BIT(fixedUpdate, Hook::FixedUpdate)
    PEEL_HOOK_BIT(update, Hook::Update)
    PEEL_HOOK_BIT(animationUpdate, Hook::AnimationUpdate)
    PEEL_HOOK_BIT(lateUpdate, Hook::LateUpdate)
    PEEL_HOOK_BIT(onDisable, Hook::OnDisable)
    PEEL_HOOK_BIT(onDestroy, Hook::OnDestroy)
    PEEL_HOOK_BIT(onTransformParentChanged, Hook::ParentChanged)
    PEEL_HOOK_BIT(onTransformChildrenChanged, Hook::ChildrenChanged)
    PEEL_HOOK_BIT(onCollisionEnter, Hook::CollisionEnter, const Collision&)
    PEEL_HOOK_BIT(onCollisionStay, Hook::CollisionStay, const Collision&)
    PEEL_HOOK_BIT(onCollisionExit, Hook::CollisionExit, const Collision&)
    PEEL_HOOK_BIT(onTriggerEnter, Hook::TriggerEnter, Collider&)
    PEEL_HOOK_BIT(onTriggerExit, Hook::TriggerExit, Collider&)
    PEEL_HOOK_BIT(onParticleCollision, Hook::ParticleCollision, GameObject&)
    PEEL_HOOK_BIT(onJointBreak, Hook::JointBreak, float)
#undef PEEL_HOOK_BIT
    return m;
}

template <class T> std::unique_ptr<T> makeComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    c->hooks_ = hooksOf<T>();
    return c;
}

} // namespace peel
