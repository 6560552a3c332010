/*
 * Finds what an avatar's player is looking at and tells receivers when they gain or lose this
 * sender's focus. Each update casts from RayOrigin towards the look position, maps the collider
 * hit to a receiver among its parents and hands that to setReceiver, the one place where the focus
 * changes. The button listener added in start acts on whatever is focused when the press comes.
 * Start must find the avatar first, since update does nothing without it.
 */
#include "kit/interaction/interaction_sender_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/input/virtual_input_name.h"
#include "kit/interaction/interaction_receiver_controller.h"

namespace peel {

void InteractionSenderController::start() {
    input = Ref<AvatarOverallInput>(gameObject().getComponentInParent<AvatarOverallInput>());
    AvatarOverallInput* avatar = input.get();
    if (!avatar) return;
    // A missing name is logged by the avatar; focusing still works without it.
    if (auto* button = avatar->input(InteractButton)) {
        Ref<InteractionSenderController> self(this);
        button->OnPress.addListener([self] {
            if (!self) return;
            // The receiver is read at press time, not captured, so one listener serves each later
            // focus. With nothing focused the press does nothing.
            if (InteractionReceiverController* r = self->receiver.get()) r->OnInteractionPerform.Invoke(self);
        });
    }
}

void InteractionSenderController::update() {
    AvatarOverallInput* avatar = input.get();
    PhysicsWorld* world = engine().find<PhysicsWorld>();
    if (!avatar || !RayOrigin || !world) return;
    Vec3 origin = RayOrigin->position();
    Vec3 direction = avatar->LookPosition - origin;
    RaycastHit hit;
    // A look position exactly at the origin gives a zero vector, which has no direction to cast
    // along; it counts as finding nothing.
    bool found = glm::dot(direction, direction) > 0 &&
                 (RayThickness > 0 ? world->sphereCast(origin, RayThickness, direction, hit, RayLength,
                                                       layers::All, QueryTriggerInteraction::Ignore)
                                   : world->raycast(origin, direction, hit, RayLength, layers::All,
                                                    QueryTriggerInteraction::Ignore));
    if (!found) {
        setReceiver(nullptr);
        // Forgotten along with the receiver: otherwise looking away and back at the same collider
        // would match the test below and never focus it again.
        receiverCollider = nullptr;
        return;
    }
    // The parent lookup runs only when the ray moves to another collider. Two colliders under one
    // receiver do cause a second lookup, but setReceiver then sees the same receiver and sends no
    // events.
    if (hit.collider == receiverCollider) return;
    receiverCollider = hit.collider;
    Collider* c = hit.collider.get();
    setReceiver(c ? c->gameObject().getComponentInParent<InteractionReceiverController>() : nullptr);
}

void InteractionSenderController::setReceiver(InteractionReceiverController* r) {
    if (r == receiver.get()) return;
    Ref<InteractionSenderController> self(this);
    // Going from receiver A to B, A hears the unfocus, then B hears the focus, and only then does
    // the field change. Listeners of both events therefore still get A from focused().
    if (InteractionReceiverController* old = receiver.get()) old->OnSenderUnfocused.Invoke(self);
    if (r) r->OnSenderFocused.Invoke(self);
    receiver = Ref<InteractionReceiverController>(r);
}

void InteractionSenderController::onDisable() {
    // Unfocusing takes this sender off the receiver's list. Clearing the collider as well lets the
    // first hit after enabling again look its receiver up afresh.
    setReceiver(nullptr);
    receiverCollider = nullptr;
}

PEEL_REFLECT(InteractionSenderController, "InteractionSenderController") {
    type.doc("Belongs to an avatar: each frame it casts a ray (or a sphere) from its origin towards the "
             "point the player looks at and focuses the receiver it hits; the avatar's interact button "
             "performs the interaction on it.");
    using S = InteractionSenderController;
    type.base<Component>()
        .field("InteractButton", &S::InteractButton, HeaderAttribute("Input"))
        .doc("Name of the avatar's button entry that performs the interaction.")
        .mark(VirtualInputName())
        .field("RayOrigin", &S::RayOrigin, HeaderAttribute("Parameters"))
        .doc("Where the focus ray starts; none means nothing is ever focused.")
        .needsValue()
        .field("RayLength", &S::RayLength)
        .doc("Reach of the focus ray from RayOrigin, in world units; 0 finds nothing.")
        .needsValue()
        .field("RayThickness", &S::RayThickness)
        .doc("Radius of the cast; 0 or less casts a thin ray.")
        .stored("receiver", &S::receiver, ReadOnlyField(false))
        .doc("The focused receiver; written through Receiver.")
        .property("HasReceiver", &S::HasReceiver)
        .doc("Whether the ray found a receiver at the last frame.");
}

} // namespace peel
