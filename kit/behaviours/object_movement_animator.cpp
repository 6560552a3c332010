/*
 * Derives a velocity from position changes in fixedUpdate and writes it to animator floats in
 * update. The two share the velocity field, so frames between fixed steps reuse the latest
 * measurement. start must run before the first step, since it records the position and parent that
 * step is compared with.
 */
#include "kit/behaviours/object_movement_animator.h"

#include "engine/anim/animator_parameter_name.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectMovementAnimator::awake() {
    // Added here so that start finds an animator to refer to.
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
    // The old local position is placed through the parent's present pose, which cancels the
    // parent's own motion. With a root at local x 1 on an unrotated, unscaled platform that moves
    // from 0 to 2, both points are at 3 and the velocity is 0. The old parent is used because the
    // old local position belongs to its space, even after a reparenting.
    Vec3 previous = lastParent ? lastParent->transformPoint(lastPosition) : lastPosition;
    if (dt > 0) velocity = (p - previous) / dt;
    // Parent and local position are saved as a pair; one without the other would place the next
    // starting point wrongly.
    lastParent = Ref<Transform>(r.parent());
    lastPosition = r.localPosition();
}

void ObjectMovementAnimator::update() {
    Animator* a = animator.get();
    if (!a) return;
    Vec3 local = root().inverseTransformDirection(velocity);
    // The damping time is read from the animator every frame, so changing that parameter there
    // takes effect at once.
    float damp = a->getFloat(DampTimeName);
    float dt = engine().time().deltaTime;
    a->setFloat(VelocityXName, local.x, damp, dt);
    a->setFloat(VelocityYName, local.y, damp, dt);
    a->setFloat(VelocityZName, local.z, damp, dt);
}

PEEL_REFLECT(ObjectMovementAnimator, "ObjectMovementAnimator") {
    type.doc("Feeds the animator with the velocity of RootTransform measured from its motion between fixed "
             "steps, in its own axes; motion of its parent (a platform, a vehicle) does not count.");
    type.base<Component>()
        .field("RootTransform", &ObjectMovementAnimator::RootTransform)
        .doc("The transform whose motion is measured.")
        .field("VelocityXName", &ObjectMovementAnimator::VelocityXName, HeaderAttribute("Parameter names"))
        .doc("Animator float receiving the sideways velocity.")
        .mark(AnimatorParameterName())
        .field("VelocityYName", &ObjectMovementAnimator::VelocityYName)
        .doc("Animator float receiving the vertical velocity.")
        .mark(AnimatorParameterName())
        .field("VelocityZName", &ObjectMovementAnimator::VelocityZName)
        .doc("Animator float receiving the forward velocity.")
        .mark(AnimatorParameterName())
        .field("DampTimeName", &ObjectMovementAnimator::DampTimeName)
        .doc("Animator float that holds the damping time.")
        .mark(AnimatorParameterName());
}

} // namespace peel
