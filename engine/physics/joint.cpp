#include "engine/physics/joint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace peel {

void Joint::awake() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
}

void Joint::onEnable() {
    world_ = physicsWorldOf(engine());
    if (world_ && !broken_) world_->addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->removeJoint(*this);
}

float HingeJoint::angle() const {
    PhysicsWorld* w = physicsWorldOf(engine());
    return w ? w->hingeAngle(*this) : 0.0f;
}

} // namespace peel
