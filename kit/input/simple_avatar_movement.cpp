/*
 * Drives a rigidbody from the named inputs of the avatar on the same object. start() caches the
 * avatar and the body and subscribes to the jump button; that listener just sets a flag.
 * fixedUpdate() then reads the direction and axis inputs, spends the flag and writes velocity and
 * rotation to the body, so physics is changed in the fixed step and not inside the event.
 */
#include "kit/input/simple_avatar_movement.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/virtual_input_name.h"

namespace peel {

void SimpleAvatarMovement::start() {
    avatar_ = Ref<AvatarOverallInput>(gameObject().getComponent<AvatarOverallInput>());
    body_ = Ref<Rigidbody>(gameObject().getComponent<Rigidbody>());
    AvatarOverallInput* a = avatar_.get();
    if (!a) return;
    // The press is an event: a tap shorter than a fixed step still jumps.
    if (auto* jump = a->input(JumpButton)) {
        // The listener may be called after this component is gone, so it holds a Ref and tests it
        // instead of capturing this.
        Ref<SimpleAvatarMovement> self(this);
        jump->OnPress.addListener([self] {
            if (self) self->jumpRequested_ = true;
        });
    }
}

// Casts a ray straight down from the origin, GroundCheck long. It takes every hit, not just the
// nearest, because the ray can meet the avatar's own collider first; that one and triggers are
// skipped.
bool SimpleAvatarMovement::grounded() const {
    auto* world = engine().find<PhysicsWorld>();
    if (!world) return false;
    for (const RaycastHit& hit : world->raycastAll(transform().position(), Vec3(0, -1, 0), GroundCheck))
        if (Collider* c = hit.collider.get(); c && &c->gameObject() != &gameObject() && !c->isTrigger)
            return true;
    return false;
}

void SimpleAvatarMovement::fixedUpdate() {
    AvatarOverallInput* a = avatar_.get();
    Rigidbody* body = body_.get();
    if (!a || !body) return;
    auto* move = a->input(MovementDirection);
    if (!move) return;
    // Start from the current velocity so that y, and with it falling, survives; x and z are
    // replaced below.
    Vec3 v = body->velocity();
    Vec3 along(move->Direction.x, 0, move->Direction.y);
    if (MoveInView) {
        // Flattening the view keeps a downward look from driving the body into the ground. Looking
        // straight up or down leaves almost no heading to turn by, so the direction then stays on
        // the world axes.
        Vec3 heading = math::projectOnPlane(a->LookRotation * math::Forward, math::Up);
        if (glm::dot(heading, heading) > 1e-8f) along = math::lookRotation(heading, math::Up) * along;
    }
    // With Speed 4, a direction of (0.6, 0.8) outside view mode gives x 2.4 and z 3.2.
    v.x = along.x * Speed;
    v.z = along.z * Speed;
    // The flag is tested first, so the raycast runs just in steps that have a jump pending.
    if (jumpRequested_ && grounded()) {
        v.y = JumpSpeed;
        ++jumps_;
    }
    // Cleared whether or not the jump happened, so a press in mid-air is dropped and does not fire
    // on landing.
    jumpRequested_ = false;
    body->setVelocity(v);
    if (SteerAxis.empty()) return;
    if (auto* steer = a->input(SteerAxis); steer && steer->Axis != 0) {
        // At full lock with TurnSpeed 180 and a deltaTime of 0.02 this is 3.6 degrees. The turn is
        // multiplied on the right of the rotation, so it goes about the body's own y axis.
        float degrees = steer->Axis * TurnSpeed * engine().time().deltaTime;
        body->moveRotation(body->rotation() * math::angleAxis(degrees, Vec3(0, 1, 0)));
    }
}

PEEL_REFLECT(SimpleAvatarMovement, "SimpleAvatarMovement") {
    type.doc("The plainest consumer of an avatar's inputs, for demos and tests: walks the body over the "
             "ground by a direction input (world x and z, or the view's), turns it by an axis input and "
             "jumps on a button while it stands on something.");
    using M = SimpleAvatarMovement;
    type.base<Component>()
        .field("MovementDirection", &M::MovementDirection)
        .doc("Name of the avatar's direction input that walks the body.")
        .mark(VirtualInputName())
        .field("JumpButton", &M::JumpButton)
        .doc("Name of the avatar's button input that jumps.")
        .mark(VirtualInputName())
        .field("SteerAxis", &M::SteerAxis)
        .doc("Name of the avatar's axis input that turns the body; empty: no turning.")
        .field("Speed", &M::Speed)
        .doc("Walking speed at full deflection, world units per second.")
        .field("JumpSpeed", &M::JumpSpeed)
        .doc("Upward speed a jump starts with, world units per second.")
        .field("TurnSpeed", &M::TurnSpeed)
        .doc("Turning speed at full lock, degrees per second.")
        .field("GroundCheck", &M::GroundCheck)
        .doc("How far below its origin the body looks for ground to jump from, world units.")
        .field("MoveInView", &M::MoveInView)
        .doc("Turn the direction by the heading of the avatar's LookRotation.")
        .property("jumps", &M::jumps)
        .doc("How many jumps the body has made.");
}

} // namespace peel
