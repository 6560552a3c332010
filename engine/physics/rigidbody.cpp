/*
 * Gathers what callers ask of a body and passes it to the physics world when there is one.
 * Continuous forces and instant changes go into separate sums for the next step, while velocities
 * are stored here and also handed to the world at once. Position and rotation are read from and
 * written to the transform alone. onEnable looks up the world, which may be null, so each use of
 * it is guarded and the stored fields serve as the fallback.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"

namespace peel {

// The world's value wins. The stored one is returned when there is no world or the world reports
// false for this body.
Vec3 Rigidbody::velocity() const {
    Vec3 v, w;
    if (world_ && world_->bodyVelocity(*this, v, w)) return v;
    return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // Stored even when the world takes the value, so velocity() has an answer whenever the world
    // gives none.
    velocity_ = v;
    velocityPending_ = true;
    if (world_) world_->setBodyVelocity(*this, &v, nullptr);
}

Vec3 Rigidbody::angularVelocity() const {
    Vec3 v, w;
    if (world_ && world_->bodyVelocity(*this, v, w)) return w;
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    angularPending_ = true;
    if (world_) world_->setBodyVelocity(*this, nullptr, &w);
}

Vec3 Rigidbody::getPointVelocity(const Vec3& worldPoint) const {
    // Adds the spin's share, w x r, with r measured from the transform's position. A body at rest
    // spinning at (0,0,2), asked about a point 3 units along x, gives (0,6,0).
    return velocity() + glm::cross(angularVelocity(), worldPoint - position());
}

// Reduces the four modes to two sums. With mass 2 and a vector of length 10, Force adds 10 to
// force_ and Acceleration adds 20, while Impulse adds 5 to deltaV_ and VelocityChange adds 10.
// Mass is read at the call, so changing it before the step does not rescale what was already
// added. A kinematic body drops the request rather than saving it for later.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;
    // Keeps the division below finite when mass is zero or negative.
    float m = mass > 0 ? mass : 1e-7f;
    switch (mode) {
    case ForceMode::Force:
        force_ += f;
        break;
    case ForceMode::Acceleration:
        force_ += f * m;
        break;
    case ForceMode::Impulse:
        deltaV_ += f / m;
        break;
    case ForceMode::VelocityChange:
        deltaV_ += f;
        break;
    }
    if (world_) world_->wakeBody(*this);
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) {
    addForce(rotation() * f, mode);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    if (isKinematic) return;
    float m = mass > 0 ? mass : 1e-7f;
    switch (mode) {
    case ForceMode::Force:
        torque_ += t;
        break;
    case ForceMode::Acceleration:
        torque_ += t * m;
        break; // scaled by inertia at the step
    case ForceMode::Impulse:
        // Kept apart from deltaW_ because turning an angular impulse into a velocity needs the
        // inertia, which is applied at the step.
        impulseTorque_ += t;
        break;
    case ForceMode::VelocityChange:
        deltaW_ += t;
        break;
    }
    if (world_) world_->wakeBody(*this);
}

// Splits an off-centre push into the same push through addForce plus the torque arm x f. The two
// mass-independent modes are multiplied by mass first, so the torque matches the real force or
// impulse. With mass 2, a velocity change of (0,3,0) at arm (1,0,0) gives an angular impulse of
// (0,0,6), just as an impulse of (0,6,0) there would.
void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    addForce(f, mode);
    Vec3 arm = p - position();
    Vec3 t = glm::cross(arm, f);
    switch (mode) {
    case ForceMode::Force:
        addTorque(t, ForceMode::Force);
        break;
    case ForceMode::Acceleration:
        addTorque(t * (mass > 0 ? mass : 1e-7f), ForceMode::Force);
        break;
    case ForceMode::Impulse:
        addTorque(t, ForceMode::Impulse);
        break;
    case ForceMode::VelocityChange:
        addTorque(t * (mass > 0 ? mass : 1e-7f), ForceMode::Impulse);
        break;
    }
}

void Rigidbody::sleep() {
    sleepRequested_ = true;
    // Drops everything gathered so far, which would otherwise still be waiting to move the body at
    // the next step. The setters below then carry the zero velocities to the world as well.
    force_ = torque_ = deltaV_ = deltaW_ = impulseTorque_ = Vec3(0);
    setVelocity(Vec3(0));
    setAngularVelocity(Vec3(0));
}

void Rigidbody::wakeUp() {
    sleepRequested_ = false;
    if (world_) world_->wakeBody(*this);
}

bool Rigidbody::isSleeping() const {
    // With a world, its own state is the answer and sleepRequested_ is not consulted.
    if (world_) return world_->bodySleeping(*this);
    return sleepRequested_;
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::movePosition(const Vec3& p) {
    transform().setPosition(p);
}
void Rigidbody::moveRotation(const Quat& q) {
    transform().setRotation(q);
}

void Rigidbody::onEnable() {
    world_ = physicsWorldOf(engine());
    if (world_) world_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onTransformParentChanged() {
    if (world_) world_->structureChanged();
}

PEEL_REFLECT(ForceMode, "ForceMode") {
    type.doc("How addForce and addTorque treat their vector.");
    type.enumerator("Force", ForceMode::Force)
        .enumerator("Acceleration", ForceMode::Acceleration)
        .enumerator("Impulse", ForceMode::Impulse)
        .enumerator("VelocityChange", ForceMode::VelocityChange);
}

PEEL_REFLECT(Rigidbody, "Rigidbody") {
    type.doc("A simulated body. Its pose is the transform's: writes to the transform reach the simulation "
             "before the next step, and simulated poses come back to the transform after it.");
    // The ranges belong to the reflected fields. C++ code can still assign the public members
    // directly, which is why the force methods guard against a mass of zero. Speed has no setter
    // because a length alone gives no direction.
    type.base<Component>()
        .field("mass", &Rigidbody::mass, ValidRange(NumberRange::above(0)))
        .doc("Mass, kilograms.")
        .field("drag", &Rigidbody::drag, ValidRange(NumberRange::atLeast(0)))
        .doc("Linear damping, per second.")
        .field("angularDrag", &Rigidbody::angularDrag, ValidRange(NumberRange::atLeast(0)))
        .doc("Angular damping, per second.")
        .field("useGravity", &Rigidbody::useGravity)
        .doc("The world's gravity pulls the body.")
        .field("isKinematic", &Rigidbody::isKinematic)
        .doc("Moved only by its transform, not by forces or contacts.")
        .field("detectCollisions", &Rigidbody::detectCollisions)
        .doc("Its colliders take part in collisions.")
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .doc("Contacts and forces do not turn the body.")
        .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .doc("Linear velocity, world units per second.")
        .property("speed", [](const Rigidbody& b) { return glm::length(b.velocity()); })
        .doc("Length of the velocity, world units per second.")
        .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
        .doc("Radians per second, world axes.")
        .property("position", &Rigidbody::position, &Rigidbody::movePosition)
        .doc("The body's world position.")
        .property("rotation", &Rigidbody::rotation, &Rigidbody::moveRotation)
        .doc("The body's world rotation.")
        .property("isSleeping", &Rigidbody::isSleeping)
        .doc("Whether the simulation has put the body to rest.")
        .operation("AddForce", static_cast<void (Rigidbody::*)(const Vec3&, ForceMode)>(&Rigidbody::addForce))
        .doc("Adds a force (or impulse, or velocity change) at the centre of mass.")
        .operation("Sleep", &Rigidbody::sleep)
        .doc("Puts the body to rest until something touches it.")
        .operation("WakeUp", &Rigidbody::wakeUp)
        .doc("Wakes a resting body.");
}

} // namespace peel
