#include "kit/characters/character_basic_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/virtual_input_name.h"

namespace peel {

void CharacterBasicController::awake() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
    input = Ref<AvatarOverallInput>(gameObject().getComponent<AvatarOverallInput>());
    body = Ref<Rigidbody>(gameObject().getComponent<Rigidbody>());
}

Quat CharacterBasicController::heading(const Quat& look) {
    return math::angleAxis(math::eulerAngles(look).y, math::Up);
}

void CharacterBasicController::update() {
    if (AvatarOverallInput* a = input.get()) transform().setLocalRotation(heading(a->LookRotation));
}

// Ground is what lies from half a unit above the feet to 0.1 below them. A
// landing step can sink the feet well into the ground (a 3 m fall arrives at
// 7.7 m/s, 0.15 a step), and a ray that starts inside the ground never
// reports it, so the ray starts higher than any step sinks. It starts inside
// the character's own collider, which a ray never reports from inside; the
// character's own colliders are passed over so that they never count as
// ground, whatever the physics library does there.
bool CharacterBasicController::groundBelow() const {
    PhysicsWorld* world = physicsWorldOf(engine());
    if (!world) return false;
    const Transform& t = transform();
    Vec3 up = t.up();
    Rigidbody* own = body.get();
    for (const RaycastHit& hit : world->raycastAll(t.position() + up * 0.5f, -up, 0.6f)) {
        Collider* c = hit.collider.get();
        if (!c || (own && c->attachedRigidbody() == own)) continue;
        return true;
    }
    return false;
}

void CharacterBasicController::setIsGrounded(bool value) {
    if (isGrounded && !value)
        OnAirborne.invoke();
    else if (!isGrounded && value)
        OnLand.invoke();
    isGrounded = value;
}

void CharacterBasicController::fixedUpdate() {
    AvatarOverallInput* a = input.get();
    Rigidbody* rb = body.get();
    if (!a || !rb) return;
    auto* direction = a->input(MovementDirection);
    auto* jump = a->input(JumpButton);
    if (!direction || !jump) return;
    Quat h = heading(a->LookRotation);
    Vec2 d = direction->Direction;
    Vec3 move = h * Vec3(d.x, 0, d.y);
    float vy = rb->velocity().y;
    setIsGrounded(groundBelow());
    if (isGrounded && jump->isPressed()) vy = JumpPower;
    rb->setVelocity(Vec3(move.x * MoveSpeed, vy, move.z * MoveSpeed));
}

PEEL_REFLECT(CharacterBasicController, "CharacterBasicController") {
    type.doc("Walks and jumps a rigid-body character on its avatar's virtual inputs: the body faces the "
             "avatar's look heading, the direction input sets the horizontal velocity, a short ray below the "
             "feet tells ground from air, and the two events mark landing and take-off.");
    using C = CharacterBasicController;
    type.base<Component>()
        .field("MovementDirection", &C::MovementDirection, HeaderAttribute("Input"))
        .doc("Name of the direction input in the avatar's inputs map.")
        .mark(VirtualInputName())
        .field("JumpButton", &C::JumpButton)
        .doc("Name of the button input in the avatar's inputs map.")
        .mark(VirtualInputName())
        .field("MoveSpeed", &C::MoveSpeed, HeaderAttribute("Parameters"))
        .doc("Horizontal speed, world units per second at full input.")
        .field("JumpPower", &C::JumpPower)
        .doc("Vertical velocity given by a jump, world units per second.")
        .field("OnLand", &C::OnLand)
        .doc("Ground state went from false to true.")
        .field("OnAirborne", &C::OnAirborne)
        .doc("Ground state went from true to false.")
        .property("IsGrounded", &C::IsGrounded)
        .doc("Whether the ray below the feet found ground at the last fixed step.");
}

} // namespace peel
