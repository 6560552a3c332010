/*
 * Connects joint components to the physics world and registers their settings for reflection. The
 * components only hold the settings; awake makes sure there is a body to tie, onEnable hands the
 * joint to the PhysicsWorld and onDisable takes it back. That world is a friend of Joint, which
 * gives it access to the private force, torque and broken state that the public getters report.
 * The hinge angle is not stored in the component but asked of the world on each read.
 */
#include "engine/physics/joint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// The body has to exist by the time onEnable hands the joint to the world, so a missing one is
// added here. An existing body is kept with its settings.
void Joint::awake() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
}

void Joint::onEnable() {
    world_ = physicsWorldOf(engine());
    // A joint that has broken stays out of the world when its component is switched on again.
    if (world_ && !broken_) world_->addJoint(*this);
}

void Joint::onDisable() {
    // Also reached for a broken joint that onEnable did not add, so removeJoint has to accept a
    // joint the world does not hold.
    if (world_) world_->removeJoint(*this);
}

// Looks the world up through the engine because Joint keeps its own world_ private. Without a
// world the result is 0, which a caller can't tell from a hinge standing at zero degrees.
float HingeJoint::angle() const {
    PhysicsWorld* w = physicsWorldOf(engine());
    return w ? w->hingeAngle(*this) : 0.0f;
}

// By default spring and damper are 0 and the force is unlimited, so a drive exerts no pull until a
// spring or damper is set.
PEEL_REFLECT(JointDrive, "JointDrive") {
    type.doc("A spring that drives one joint axis (or all three, for the slerp drive).");
    type.field("positionSpring", &JointDrive::positionSpring)
        .doc("Strength of the spring towards the target.")
        .field("positionDamper", &JointDrive::positionDamper)
        .doc("Damping of the spring.")
        .field("maximumForce", &JointDrive::maximumForce)
        .doc("Largest force or torque the drive applies.");
}

// The order of the members in the struct matters: CharacterJoint writes its defaults as
// SoftJointLimit{-20}, which fills limit and leaves bounciness at 0.
PEEL_REFLECT(SoftJointLimit, "SoftJointLimit") {
    type.doc("An angular or linear limit.");
    type.field("limit", &SoftJointLimit::limit)
        .doc("The limit, degrees (or world units for a linear limit).")
        .field("bounciness", &SoftJointLimit::bounciness)
        .doc("Fraction of speed kept when the limit is hit.");
}

// Both ends default to 0, so switching on useLimits without setting them leaves the hinge a range
// of no width.
PEEL_REFLECT(JointLimits, "JointLimits") {
    type.doc("The lowest and highest angle of a hinge, degrees.");
    type.field("min", &JointLimits::min)
        .doc("Lowest angle, degrees.")
        .field("max", &JointLimits::max)
        .doc("Highest angle, degrees.");
}

// Force defaults to 0, and it is the largest torque the motor may use, so a motor needs both a
// speed and a force to turn anything.
PEEL_REFLECT(JointMotor, "JointMotor") {
    type.doc("A hinge motor: a target speed and the force to reach it with.");
    type.field("targetVelocity", &JointMotor::targetVelocity)
        .doc("Degrees per second.")
        .field("force", &JointMotor::force)
        .doc("Largest torque the motor applies.");
}

PEEL_REFLECT(Joint, "Joint") {
    type.doc("Base of the joints: ties the rigid body on this object to connectedBody (or to the world when "
             "there is none).");
    // The force and torque are registered as properties over getters, since they are results of
    // the latest step and not settings. The infinite defaults of the break limits mean that no
    // finite load exceeds them.
    type.base<Component>()
        .field("connectedBody", &Joint::connectedBody)
        .doc("The body this one is tied to; none: the world.")
        .field("anchor", &Joint::anchor)
        .doc("The joint's point in this body's local axes.")
        .field("axis", &Joint::axis)
        .doc("The joint's main axis in this body's local axes.")
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .doc("Work out connectedAnchor from anchor at setup.")
        .field("connectedAnchor", &Joint::connectedAnchor)
        .doc("The joint's point in the connected body's axes (the world's without one).")
        .field("breakForce", &Joint::breakForce)
        .doc("Force beyond which the joint breaks and is removed (infinite by default: never).")
        .field("breakTorque", &Joint::breakTorque)
        .doc("Torque beyond which the joint breaks and is removed (infinite by default: never).")
        .field("enableCollision", &Joint::enableCollision)
        .doc("Let the two tied bodies collide with each other.")
        .property("currentForce", &Joint::currentForce)
        .doc("Force and torque the joint applied to its body in the latest step.")
        .property("currentTorque", &Joint::currentTorque)
        .doc("The torque the joint applied at the last step.");
}

// FixedJoint adds no members of its own, so naming its base is all the registration it needs.
PEEL_REFLECT(FixedJoint, "FixedJoint") {
    type.doc("Holds the body fixed to its connected body (or to the world), as if welded.");
    type.base<Joint>();
}

PEEL_REFLECT(HingeJoint, "HingeJoint") {
    type.doc("Turns about axis only, optionally within limits and driven by a motor.");
    // The switches are kept apart from the values, so limits and motor settings survive being
    // turned off and on. The angle goes through HingeJoint::angle, so each read queries the world.
    type.base<Joint>()
        .field("useLimits", &HingeJoint::useLimits)
        .doc("Keep the angle within limits.")
        .field("limits", &HingeJoint::limits)
        .doc("Lowest and highest angle, degrees.")
        .field("useMotor", &HingeJoint::useMotor)
        .doc("Drive the hinge with the motor.")
        .field("motor", &HingeJoint::motor)
        .doc("Speed and force of the motor.")
        .property("angle", &HingeJoint::angle)
        .doc("Current angle in degrees.");
}

PEEL_REFLECT(CharacterJoint, "CharacterJoint") {
    type.doc("A ball joint with a twist range about axis and swing ranges about swingAxis and the axis "
             "normal to both.");
    // Twist has separate low and high ends, while each swing limit counts both ways. The defaults
    // allow twist from -20 to 70, a span of 90 degrees, and swing of 40 either way, a span of 80.
    type.base<Joint>()
        .field("swingAxis", &CharacterJoint::swingAxis)
        .doc("The axis the first swing limit turns about, in the body's axes.")
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .doc("Lowest twist about the joint's axis, degrees.")
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .doc("Highest twist about the joint's axis, degrees.")
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .doc("Swing limit about swingAxis, degrees either way.")
        .field("swing2Limit", &CharacterJoint::swing2Limit)
        .doc("Swing limit about the axis normal to both, degrees either way.");
}

// The names registered here stand for the enum's values, so a value added to the enum needs its
// own line here.
PEEL_REFLECT(ConfigurableJointMotion, "ConfigurableJointMotion") {
    type.doc("How a configurable joint treats one axis: locked, limited or free.");
    type.enumerator("Locked", ConfigurableJointMotion::Locked)
        .enumerator("Limited", ConfigurableJointMotion::Limited)
        .enumerator("Free", ConfigurableJointMotion::Free);
}

// Selects which drives count: angularXDrive with angularYZDrive for XYAndZ, or slerpDrive alone
// for Slerp.
PEEL_REFLECT(RotationDriveMode, "RotationDriveMode") {
    type.doc("Whether a configurable joint drives turns about x and y-z apart or all together.");
    type.enumerator("XYAndZ", RotationDriveMode::XYAndZ).enumerator("Slerp", RotationDriveMode::Slerp);
}

PEEL_REFLECT(ConfigurableJoint, "ConfigurableJoint") {
    type.doc("Every axis chosen locked, limited or free, with angular drives towards targetRotation (in "
             "joint space: the identity is the pose at setup).");
    // The three linear axes share one linearLimit, while turning about x has its own low and high
    // ends and y and z have one limit each, counted both ways. Motions default to Free and limits
    // to 0, so an axis set to Limited has no room to move until its limit is set. The default
    // targetRotation is the identity, with w first, which makes the drives pull towards the pose
    // at setup.
    type.base<Joint>()
        .field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .doc("The joint's second axis (y); the third is normal to both.")
        .field("xMotion", &ConfigurableJoint::xMotion)
        .doc("Movement along x: locked, limited by linearLimit, or free.")
        .field("yMotion", &ConfigurableJoint::yMotion)
        .doc("Movement along y: locked, limited by linearLimit, or free.")
        .field("zMotion", &ConfigurableJoint::zMotion)
        .doc("Movement along z: locked, limited by linearLimit, or free.")
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .doc("Turning about x: locked, limited, or free.")
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .doc("Turning about y: locked, limited, or free.")
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .doc("Turning about z: locked, limited, or free.")
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .doc("Distance a limited linear axis may move from the anchor, world units.")
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .doc("Lowest turn about x, degrees.")
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .doc("Highest turn about x, degrees.")
        .field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .doc("Turn about y allowed either way, degrees.")
        .field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .doc("Turn about z allowed either way, degrees.")
        .field("targetRotation", &ConfigurableJoint::targetRotation)
        .doc("The rotation the angular drives pull towards, in joint space.")
        .field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode)
        .doc("Drive x and y-z apart, or all three axes together (slerp).")
        .field("angularXDrive", &ConfigurableJoint::angularXDrive)
        .doc("Spring on the turn about x (XYAndZ mode).")
        .field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
        .doc("Spring on the turns about y and z (XYAndZ mode).")
        .field("slerpDrive", &ConfigurableJoint::slerpDrive)
        .doc("Spring on the whole rotation (Slerp mode).")
        .field("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace)
        .doc("The axes are given in world space instead of the body's local space.");
}

} // namespace peel
