/*
 * Connects joints to the physics world and registers their settings for reflection. Waking makes
 * sure there is a body to hold, enabling hands the joint to the world, and disabling takes it back
 * from the world remembered then. The simulation itself belongs to PhysicsWorld, a friend that can
 * reach the joint's private state. The derived joints add only settings, so they all share this
 * one path in and out.
 */
#include "engine/physics/joint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// A body already on the object is kept with its settings; only a missing one is created.
void Joint::awake() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
}

void Joint::onEnable() {
    // Looked up again on each enable and kept, so onDisable addresses the same world. With no
    // world both hooks do nothing.
    world_ = physicsWorldOf(engine());
    // Neither hook clears broken_, so switching a broken joint off and on does not bring it back.
    if (world_ && !broken_) world_->addJoint(*this);
}

void Joint::onDisable() {
    // Also reached by a broken joint that onEnable held back, so removeJoint must accept a joint
    // that was not added.
    if (world_) world_->removeJoint(*this);
}

// Without a world the answer is 0, which a caller cannot tell from a hinge truly at 0 degrees.
float HingeJoint::angle() const {
    PhysicsWorld* w = physicsWorldOf(engine());
    return w ? w->hingeAngle(*this) : 0.0f;
}

PEEL_REFLECT(JointDrive, "JointDrive") {
    type.field("positionSpring", &JointDrive::positionSpring)
        .field("positionDamper", &JointDrive::positionDamper)
        .field("maximumForce", &JointDrive::maximumForce);
}

PEEL_REFLECT(SoftJointLimit, "SoftJointLimit") {
    type.field("limit", &SoftJointLimit::limit).field("bounciness", &SoftJointLimit::bounciness);
}

PEEL_REFLECT(JointLimits, "JointLimits") {
    type.field("min", &JointLimits::min).field("max", &JointLimits::max);
}

PEEL_REFLECT(JointMotor, "JointMotor") {
    type.field("targetVelocity", &JointMotor::targetVelocity).field("force", &JointMotor::force);
}

// Settings are registered by member pointer, the two step results through their getters. The world
// pointer, the record and the broken flag stay out.
PEEL_REFLECT(Joint, "Joint") {
    type.base<Component>()
        .field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .field("connectedAnchor", &Joint::connectedAnchor)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision)
        .property("currentForce", &Joint::currentForce)
        .property("currentTorque", &Joint::currentTorque);
}

PEEL_REFLECT(FixedJoint, "FixedJoint") {
    type.base<Joint>();
}

PEEL_REFLECT(HingeJoint, "HingeJoint") {
    type.base<Joint>()
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits)
        .field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor)
        .property("angle", &HingeJoint::angle);
}

PEEL_REFLECT(CharacterJoint, "CharacterJoint") {
    type.base<Joint>()
        .field("swingAxis", &CharacterJoint::swingAxis)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .field("swing2Limit", &CharacterJoint::swing2Limit);
}

// Names are paired with values by hand, so a new enumerator needs its own entry here to be known
// by name.
PEEL_REFLECT(ConfigurableJointMotion, "ConfigurableJointMotion") {
    type.enumerator("Locked", ConfigurableJointMotion::Locked)
        .enumerator("Limited", ConfigurableJointMotion::Limited)
        .enumerator("Free", ConfigurableJointMotion::Free);
}

PEEL_REFLECT(RotationDriveMode, "RotationDriveMode") {
    type.enumerator("XYAndZ", RotationDriveMode::XYAndZ).enumerator("Slerp", RotationDriveMode::Slerp);
}

// Angular x has separate low and high limits and its own drive, while y and z have one limit each
// and share a drive.
PEEL_REFLECT(ConfigurableJoint, "ConfigurableJoint") {
    type.base<Joint>()
        .field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .field("xMotion", &ConfigurableJoint::xMotion)
        .field("yMotion", &ConfigurableJoint::yMotion)
        .field("zMotion", &ConfigurableJoint::zMotion)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .field("targetRotation", &ConfigurableJoint::targetRotation)
        .field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode)
        .field("angularXDrive", &ConfigurableJoint::angularXDrive)
        .field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
        .field("slerpDrive", &ConfigurableJoint::slerpDrive)
        .field("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace);
}

} // namespace peel
