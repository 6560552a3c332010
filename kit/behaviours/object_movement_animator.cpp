#include "kit/behaviours/object_movement_animator.h"

#include "engine/anim/animator_parameter_name.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectMovementAnimator::awake() {
    if (!gameObject().getComponent<Animator>()) gameObject().addComponent<Animator>();
}

void ObjectMovementAnimator::start() {
    animator = Ref<Animator>(gameObject().getComponent<Animator>());
    lastPosition = root().localPosition();
    // The parent is taken now too: measuring the first step from a local
    // position against a world one would report a jump that never happened.
    lastParent = Ref<Transform>(root().parent());
}

void ObjectMovementAnimator::fixedUpdate() {
    Transform& r = root();
    float dt = engine().time().fixedDeltaTime;
    Vec3 p = r.position();
    Vec3 previous = lastParent ? lastParent->transformPoint(lastPosition) : lastPosition;
    if (dt > 0) velocity = (p - previous) / dt;
    lastParent = Ref<Transform>(r.parent());
    lastPosition = r.localPosition();
}

void ObjectMovementAnimator::update() {
    Animator* a = animator.get();
    if (!a) return;
    Vec3 local = root().inverseTransformDirection(velocity);
    float damp = a->getFloat(DampTimeName);
    float dt = engine().time().deltaTime;
    a->setFloat(VelocityXName, local.x, damp, dt);
    a->setFloat(VelocityYName, local.y, damp, dt);
    a->setFloat(VelocityZName, local.z, damp, dt);
}

PEEL_REFLECT(ObjectMovementAnimator, "ObjectMovementAnimator") {
    type.base<Component>()
        .field("RootTransform", &ObjectMovementAnimator::RootTransform)
        .field("VelocityXName", &ObjectMovementAnimator::VelocityXName, HeaderAttribute("Parameter names"))
        .mark(AnimatorParameterName())
        .field("VelocityYName", &ObjectMovementAnimator::VelocityYName)
        .mark(AnimatorParameterName())
        .field("VelocityZName", &ObjectMovementAnimator::VelocityZName)
        .mark(AnimatorParameterName())
        .field("DampTimeName", &ObjectMovementAnimator::DampTimeName)
        .mark(AnimatorParameterName());
}

} // namespace peel
