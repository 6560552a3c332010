#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

class PhysicsWorld;

// How addForce and addTorque treat their vector.
enum class ForceMode {
    Force = 0,          // continuous force over the next step: dv = F * dt / m
    Acceleration = 5,   // continuous acceleration over the next step: dv = a * dt
    Impulse = 1,        // instant impulse at the next step: dv = J / m
    VelocityChange = 2, // instant change of velocity at the next step: dv = v
};

// A simulated body. Its pose is the transform's: writes to the transform
// reach the simulation before the next step, and simulated poses come back
// to the transform after it. Forces and impulses gather until the next step.
class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    bool freezeRotation = false;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // Radians per second, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of the body's material at a world point.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    Vec3 position() const;
    Quat rotation() const;
    // Moves the body (for a kinematic body, as motion over the next step).
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    void onEnable() override;
    void onDisable() override;
    void onTransformParentChanged() override;

    // Forces waiting for the next step (world).
    Vec3 pendingForce() const { return force_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    void* record_ = nullptr;
    Vec3 velocity_{0}, angularVelocity_{0};
    Vec3 force_{0}, torque_{0};  // continuous, for the next step
    Vec3 deltaV_{0}, deltaW_{0}; // instant changes at the next step (velocity units)
    Vec3 impulseTorque_{0};      // angular impulses, turned into deltaW at the step
    bool sleepRequested_ = false;
    // Set while the body is switching from kinematic and cannot take a velocity yet.
    bool velocityPending_ = false, angularPending_ = false;
};

} // namespace peel
