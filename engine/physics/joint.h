#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

namespace peel {

class PhysicsWorld;
class Rigidbody;

// A spring that drives one joint axis (or all three, for the slerp drive).
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = Infinity;
};

// An angular or linear limit.
struct SoftJointLimit {
    float limit = 0;
    float bounciness = 0;
};

struct JointLimits {
    float min = 0;
    float max = 0;
};

struct JointMotor {
    float targetVelocity = 0; // degrees per second
    float force = 0;
};

// Base of the joints: ties the rigid body on this object to `connectedBody`
// (or to the world when there is none). A joint whose force or torque goes
// beyond its break limit breaks at that step: its object's components hear
// onJointBreak(breakForce) and the joint is removed.
class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0};
    Vec3 axis{1, 0, 0};
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor{0};
    float breakForce = Infinity;
    float breakTorque = Infinity;
    bool enableCollision = false;

    // Force and torque the joint applied to its body in the latest step.
    Vec3 currentForce() const { return currentForce_; }
    Vec3 currentTorque() const { return currentTorque_; }
    bool broken() const { return broken_; }

    // A joint needs a rigid body on its object; one is added when missing.
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    void* record_ = nullptr;
    Vec3 currentForce_{0}, currentTorque_{0};
    bool broken_ = false;
};

// Holds two bodies in their relative pose.
class FixedJoint : public Joint {};

// Turns about `axis` only, optionally within limits and driven by a motor.
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    bool useMotor = false;
    JointMotor motor;
    // Current angle in degrees.
    float angle() const;
};

// A ball joint with a twist range about `axis` and swing ranges about
// `swingAxis` and the axis normal to both.
class CharacterJoint : public Joint {
public:
    Vec3 swingAxis{0, 1, 0};
    SoftJointLimit lowTwistLimit{-20};
    SoftJointLimit highTwistLimit{70};
    SoftJointLimit swing1Limit{40};
    SoftJointLimit swing2Limit{40};
};

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

// Every axis chosen locked, limited or free, with angular drives towards
// `targetRotation` (in joint space: the identity is the pose at setup).
class ConfigurableJoint : public Joint {
public:
    Vec3 secondaryAxis{0, 1, 0};
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit linearLimit;
    SoftJointLimit lowAngularXLimit;
    SoftJointLimit highAngularXLimit;
    SoftJointLimit angularYLimit;
    SoftJointLimit angularZLimit;
    Quat targetRotation{1, 0, 0, 0};
    RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
    JointDrive angularXDrive;
    JointDrive angularYZDrive;
    JointDrive slerpDrive;
    // The axes are given in world space instead of the body's local space.
    bool configuredInWorldSpace = false;
};

} // namespace peel
