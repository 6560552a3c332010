// Joints in the simulation: one Bullet constraint per joint, made by the
// builder for its type once both bodies are in the world, driven each step
// and dropped when it breaks.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace peel {

using namespace physics_detail;

// Only registers the joint: the record starts without a constraint, and buildPendingJoints makes
// one once the bodies are in the world. A joint that already has a record is left alone, so a
// second call adds no duplicate.
void PhysicsWorld::addJoint(Joint& j) {
    if (j.record_) return;
    auto r = std::make_unique<JointRec>();
    r->joint = &j;
    j.record_ = r.get();
    j.world_ = this;
    impl_->joints.push_back(std::move(r));
}

// The constraint leaves the Bullet world before the record is erased, because it writes its forces
// into that record's `feedback`. Without a record the call does nothing.
void PhysicsWorld::removeJoint(Joint& j) {
    auto* r = static_cast<JointRec*>(j.record_);
    if (!r) return;
    impl_->dropJoint(*r);
    j.record_ = nullptr;
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

// In degrees, from Bullet's radians. A joint that is not a hinge, or whose constraint is not built
// at the moment, reads as 0.
float PhysicsWorld::hingeAngle(const Joint& j) const {
    auto* r = static_cast<JointRec*>(j.record_);
    if (!r || !r->constraint) return 0;
    auto* h = dynamic_cast<btHingeConstraint*>(r->constraint.get());
    return h ? h->getHingeAngle() * math::Rad2Deg : 0.0f;
}

namespace {

// The rotation whose x axis is `primary` and whose y axis is `secondary`
// made normal to it (another axis when the two are parallel).
Quat jointFrame(Vec3 primary, Vec3 secondary) {
    primary = math::normalizeSafe(primary);
    if (primary == Vec3(0)) primary = math::Right;
    Vec3 third = glm::cross(primary, secondary);
    if (glm::length(third) < 1e-5f) {
        secondary = std::abs(primary.y) < 0.9f ? math::Up : math::Right;
        third = glm::cross(primary, secondary);
    }
    third = glm::normalize(third);
    // Crossed in this order the three columns form a right-handed basis, which quat_cast needs to
    // give a rotation. Primary (1,0,0) with secondary (1,1,0) gives third (0,0,1) and secondary
    // (0,1,0).
    secondary = glm::normalize(glm::cross(third, primary));
    glm::mat3 m(primary, secondary, third);
    return glm::normalize(glm::quat_cast(m));
}

// The joint's frame in its own body: x along `axis`, y along the joint
// type's secondary axis.
Quat jointRotation(const Joint& joint, const Quat& bodyRotation) {
    Vec3 secondary = math::Up;
    auto* configurable = dynamic_cast<const ConfigurableJoint*>(&joint);
    if (configurable) secondary = configurable->secondaryAxis;
    if (auto* character = dynamic_cast<const CharacterJoint*>(&joint)) secondary = character->swingAxis;
    Quat basis = jointFrame(joint.axis, secondary);
    // Here the axes were given in world space; the inverse body rotation brings the frame into the
    // body's own space, where jointFrames expects it.
    if (configurable && configurable->configuredInWorldSpace) basis = glm::inverse(bodyRotation) * basis;
    // Bullet turns a hinge about its frame's z axis.
    if (dynamic_cast<const HingeJoint*>(&joint)) return basis * math::angleAxis(-90, math::Up);
    return basis;
}

// Where the joint sits in each of the two bodies. The connected side takes
// the joint's place at setup when it configures its anchor itself (and
// writes it back to connectedAnchor), else the anchor it was given.
struct JointFrames {
    btTransform a;
    btTransform b;
};

JointFrames jointFrames(Joint& joint, const Rigidbody& own, const Rigidbody* other) {
    const Transform& ta = own.transform();
    Quat ra = ta.rotation();
    btTransform worldA = toBt(ta.position(), ra);
    JointFrames frames;
    // Bullet's body transforms carry position and rotation only, so the scale goes into the
    // anchor: (0,1,0) on an object scaled by 2 sits 2 units from its origin.
    frames.a = toBt(joint.anchor * ta.lossyScale(), jointRotation(joint, ra));
    btTransform worldFrame = worldA * frames.a;
    if (other) {
        const Transform& tb = other->transform();
        btTransform worldB = toBt(tb.position(), tb.rotation());
        // Both frames coincide in the world at this moment, so the bodies' present relative
        // rotation becomes the joint's zero. A joint built again later takes the pose of that time
        // instead.
        frames.b = worldB.inverse() * worldFrame;
        if (joint.autoConfigureConnectedAnchor)
            joint.connectedAnchor = fromBt(frames.b.getOrigin()) / tb.lossyScale();
        else
            frames.b.setOrigin(toBt(joint.connectedAnchor * tb.lossyScale()));
    } else {
        // With no connected body the other side is Bullet's fixed body, which sits at the world
        // origin, so this frame and connectedAnchor are in world space.
        frames.b = worldFrame;
        if (joint.autoConfigureConnectedAnchor)
            joint.connectedAnchor = fromBt(frames.b.getOrigin());
        else
            frames.b.setOrigin(toBt(joint.connectedAnchor));
    }
    return frames;
}

std::unique_ptr<btTypedConstraint> hingeConstraint(const HingeJoint& hinge, btRigidBody& a, btRigidBody& b,
                                                   const JointFrames& f) {
    auto h = std::make_unique<btHingeConstraint>(a, b, f.a, f.b, false);
    // Limits are in degrees, Bullet's in radians. Without this call the hinge turns freely, as
    // Bullet starts it with no limit.
    if (hinge.useLimits) h->setLimit(hinge.limits.min * math::Deg2Rad, hinge.limits.max * math::Deg2Rad);
    return h;
}

std::unique_ptr<btTypedConstraint> fixedConstraint(btRigidBody& a, btRigidBody& b, const JointFrames& f) {
    return std::make_unique<btFixedConstraint>(a, b, f.a, f.b);
}

std::unique_ptr<btGeneric6DofSpring2Constraint> sixDofConstraint(btRigidBody& a, btRigidBody& b,
                                                                 const JointFrames& f) {
    return std::make_unique<btGeneric6DofSpring2Constraint>(a, b, f.a, f.b, RO_XYZ);
}

// A ball joint: no travel, twist about x and swing about y and z within their limits.
std::unique_ptr<btTypedConstraint> characterConstraint(const CharacterJoint& character, btRigidBody& a,
                                                       btRigidBody& b, const JointFrames& f) {
    auto d = sixDofConstraint(a, b, f);
    d->setLinearLowerLimit(btVector3(0, 0, 0));
    d->setLinearUpperLimit(btVector3(0, 0, 0));
    // Twist takes its two limits as signed values, while each swing limit is mirrored about zero:
    // a swing1 limit of 40 allows -40 to 40 degrees about y.
    d->setAngularLowerLimit(
        btVector3(character.lowTwistLimit.limit, -character.swing1Limit.limit, -character.swing2Limit.limit) *
        math::Deg2Rad);
    d->setAngularUpperLimit(
        btVector3(character.highTwistLimit.limit, character.swing1Limit.limit, character.swing2Limit.limit) *
        math::Deg2Rad);
    return d;
}

// One axis's range in Bullet's terms: a locked axis has none, a free one a
// lower bound above its upper.
struct AxisRange {
    float lo;
    float hi;
};

// A Limited axis with both bounds 0 is as rigid as a locked one. Bullet reads lower above upper as
// "no limit", hence 1 and -1 for a free axis.
AxisRange axisRange(ConfigurableJointMotion motion, float lo, float hi) {
    if (motion == ConfigurableJointMotion::Locked) return {0, 0};
    if (motion == ConfigurableJointMotion::Limited) return {lo, hi};
    return {1, -1};
}

std::unique_ptr<btTypedConstraint> configurableConstraint(const ConfigurableJoint& cfg, btRigidBody& a,
                                                          btRigidBody& b, const JointFrames& f) {
    auto d = sixDofConstraint(a, b, f);
    float l = cfg.linearLimit.limit;
    float r = math::Deg2Rad;
    // One linear limit serves all three axes, and only the angles are converted to radians. With a
    // limit of 0.5, x Limited, y Locked and z free, the lower bounds are (-0.5, 0, 1) and the
    // upper (0.5, 0, -1).
    AxisRange x = axisRange(cfg.xMotion, -l, l);
    AxisRange y = axisRange(cfg.yMotion, -l, l);
    AxisRange z = axisRange(cfg.zMotion, -l, l);
    AxisRange ax =
        axisRange(cfg.angularXMotion, cfg.lowAngularXLimit.limit * r, cfg.highAngularXLimit.limit * r);
    AxisRange ay = axisRange(cfg.angularYMotion, -cfg.angularYLimit.limit * r, cfg.angularYLimit.limit * r);
    AxisRange az = axisRange(cfg.angularZMotion, -cfg.angularZLimit.limit * r, cfg.angularZLimit.limit * r);
    d->setLinearLowerLimit(btVector3(x.lo, y.lo, z.lo));
    d->setLinearUpperLimit(btVector3(x.hi, y.hi, z.hi));
    d->setAngularLowerLimit(btVector3(ax.lo, ay.lo, az.lo));
    d->setAngularUpperLimit(btVector3(ax.hi, ay.hi, az.hi));
    return d;
}

// The Bullet class chosen here must agree with the drive buildJoint picks: driveJoint casts the
// constraint statically, to btHingeConstraint for a hinge and to btGeneric6DofSpring2Constraint
// for a configurable joint.
std::unique_ptr<btTypedConstraint> makeConstraint(const Joint& joint, btRigidBody& a, btRigidBody& b,
                                                  const JointFrames& f) {
    if (auto* hinge = dynamic_cast<const HingeJoint*>(&joint)) return hingeConstraint(*hinge, a, b, f);
    if (dynamic_cast<const FixedJoint*>(&joint)) return fixedConstraint(a, b, f);
    if (auto* character = dynamic_cast<const CharacterJoint*>(&joint))
        return characterConstraint(*character, a, b, f);
    if (auto* cfg = dynamic_cast<const ConfigurableJoint*>(&joint))
        return configurableConstraint(*cfg, a, b, f);
    // A type without a case above keeps Bullet's starting limits for this constraint: no travel,
    // free rotation.
    return sixDofConstraint(a, b, f);
}

void driveHinge(const HingeJoint& hinge, btHingeConstraint& h, float dt) {
    // Bullet takes the largest impulse per step, not a force, so the force is scaled by the step:
    // 100 at dt 0.02 allows 2. With dt 0, as buildJoint passes, the motor stays off until the next
    // real step.
    if (hinge.useMotor && dt > 0)
        h.enableAngularMotor(true, hinge.motor.targetVelocity * math::Deg2Rad, hinge.motor.force * dt);
    else
        h.enableMotor(false);
}

// The drive turns the body towards the inverse of the target, expressed in joint space.
void driveConfigurable(const ConfigurableJoint& cfg, btGeneric6DofSpring2Constraint& d) {
    btVector3 angles;
    bool anglesKnown = false; // the target's angles, worked out for the first drive that is on
    bool slerp = cfg.rotationDriveMode == RotationDriveMode::Slerp;
    for (int i = 0; i < 3; ++i) {
        const JointDrive& drive = slerp ? cfg.slerpDrive : (i == 0 ? cfg.angularXDrive : cfg.angularYZDrive);
        bool on = drive.positionSpring > 0 || drive.positionDamper > 0;
        // Bullet numbers the axes 0 to 2 for travel and 3 to 5 for rotation. A drive with neither
        // spring nor damper switches its axis's spring off, so one cleared at run time stops
        // acting on the next call.
        d.enableSpring(3 + i, on);
        if (!on) continue;
        if (!anglesKnown) {
            btMatrix3x3 m(toBt(glm::inverse(cfg.targetRotation)));
            // getEulerZYX hands out the z angle first, so the array is filled backwards to keep
            // angles[i] the angle about axis i. That matches the RO_XYZ order sixDofConstraint
            // asks for.
            m.getEulerZYX(angles[2], angles[1], angles[0]);
            anglesKnown = true;
        }
        d.setStiffness(3 + i, drive.positionSpring);
        d.setDamping(3 + i, drive.positionDamper);
        d.setEquilibriumPoint(3 + i, angles[i]);
    }
}

} // namespace

// The joint's constraint, once its body (and the connected one) are in the world.
void PhysicsWorld::Impl::buildJoint(JointRec& j) {
    Joint& joint = *j.joint;
    Rigidbody* own = joint.gameObject().getComponent<Rigidbody>();
    // Each early return leaves the constraint null, which is how buildPendingJoints knows to try
    // again.
    if (!own || !own->record_) return;
    Entry* a = bodyEntry(*own);
    if (!a->inWorld) return;
    Entry* b = nullptr;
    Rigidbody* other = joint.connectedBody.get();
    if (other) {
        if (!other->record_) return;
        b = bodyEntry(*other);
        if (!b->inWorld) return;
    }
    JointFrames frames = jointFrames(joint, *own, b ? b->body : nullptr);
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    std::unique_ptr<btTypedConstraint> c = makeConstraint(joint, *a->rb, rbB, frames);
    // Bullet keeps this pointer and writes the applied force and torque through it each step;
    // breakJoints reads them. The record is heap-allocated, so its address holds while the joint
    // list grows.
    c->setJointFeedback(&j.feedback);
    c->enableFeedback(true);
    // Bullet's flag says whether to disable collisions between the two linked bodies, so it is the
    // opposite of enableCollision.
    world.addConstraint(c.get(), !joint.enableCollision);
    j.constraint = std::move(c);
    j.drive = dynamic_cast<HingeJoint*>(&joint)          ? JointRec::Drive::Hinge
              : dynamic_cast<ConfigurableJoint*>(&joint) ? JointRec::Drive::Configurable
                                                         : JointRec::Drive::None;
    j.a = a;
    j.b = b;
    // Sets a configurable joint's springs before its first step; a hinge motor waits for a
    // positive dt.
    driveJoint(j, 0);
}

// Takes up joints that are new, were dropped along with a body, or could not be built earlier.
// Broken ones are skipped, so a break is not undone before the joint is destroyed.
void PhysicsWorld::Impl::buildPendingJoints() {
    for (auto& j : joints)
        if (!j->constraint && !j->joint->broken_) buildJoint(*j);
}

void PhysicsWorld::Impl::driveJoint(JointRec& j, float dt) {
    switch (j.drive) {
    case JointRec::Drive::Hinge:
        driveHinge(static_cast<HingeJoint&>(*j.joint), static_cast<btHingeConstraint&>(*j.constraint), dt);
        break;
    case JointRec::Drive::Configurable:
        driveConfigurable(static_cast<ConfigurableJoint&>(*j.joint),
                          static_cast<btGeneric6DofSpring2Constraint&>(*j.constraint));
        break;
    case JointRec::Drive::None:
        break;
    }
}

// Motors and drives are read from the joint on each call, so changes made by code take effect
// without rebuilding the constraint. Limits are not: they are set once, at build time.
void PhysicsWorld::Impl::driveJoints(float dt) {
    for (auto& j : joints)
        if (j->constraint) driveJoint(*j, dt);
}

// The world holds a plain pointer to the constraint, so it is removed there before being freed.
// The record stays in the list, and calling this again is harmless.
void PhysicsWorld::Impl::dropJoint(JointRec& j) {
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// For a body about to leave or change: its joints lose their constraints but stay registered, so
// buildPendingJoints can make them anew once both bodies are in the world.
void PhysicsWorld::Impl::dropJointsOf(const Entry& body) {
    for (auto& j : joints)
        if (j->a == &body || j->b == &body) dropJoint(*j);
}

// Joints past their limits break: their objects hear onJointBreak and the joint goes.
void PhysicsWorld::Impl::breakJoints() {
    // Collected first and broken afterwards, because removeJoint and the onJointBreak handlers can
    // change `joints` during the walk.
    std::vector<Ref<Joint>> broken;
    for (auto& j : joints) {
        if (!j->constraint) continue;
        Joint& joint = *j->joint;
        joint.currentForce_ = fromBt(j->feedback.m_appliedForceBodyA);
        joint.currentTorque_ = fromBt(j->feedback.m_appliedTorqueBodyA);
        // Strictly greater, so a load equal to the limit holds and an infinite limit does not
        // break. Either force or torque is enough.
        if (glm::length(joint.currentForce_) > joint.breakForce ||
            glm::length(joint.currentTorque_) > joint.breakTorque)
            broken.push_back(Ref<Joint>(joint));
    }
    for (auto& ref : broken) {
        Joint* joint = ref.get();
        // An earlier joint's handler may have destroyed this one, which leaves its reference
        // empty.
        if (!joint) continue;
        auto* rec = static_cast<JointRec*>(joint->record_);
        if (rec) dropJoint(*rec);
        // Set before the handlers run, so that buildPendingJoints passes over this joint from here
        // on.
        joint->broken_ = true;
        if (rec && rec->a && rec->a->rb) rec->a->rb->activate(true);
        float limit = joint->breakForce;
        Scene& scene = joint->scene();
        GameObject& go = joint->gameObject();
        scene.dispatch(go, Hook::JointBreak, [&](Component& c) { c.onJointBreak(limit); });
        // Asked again because the handler itself may have destroyed the joint.
        if (ref) {
            owner.removeJoint(*ref);
            scene.destroy(*ref);
        }
    }
}

} // namespace peel
