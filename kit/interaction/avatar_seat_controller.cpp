/*
 * Seats one avatar at a time by making it a child of the seat. start() connects the receiver's
 * perform event to enter() and the owning avatar's exit button to exit(); both end in
 * SetSenderSeatState(), which moves the occupant and switches its physics. No separate flag
 * records occupancy: the seat's child count is the state.
 */
#include "kit/interaction/avatar_seat_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/virtual_input_name.h"
#include "kit/interaction/interaction_receiver_controller.h"
#include "kit/interaction/interaction_sender_controller.h"

namespace peel {

// Any child counts as an occupant, so an object parented here for another reason, such as a model,
// would make the seat read as taken.
bool AvatarSeatController::occupied() const {
    return transform().childCount() > 0;
}

Transform* AvatarSeatController::occupant() const {
    return occupied() ? transform().child(0) : nullptr;
}

void AvatarSeatController::start() {
    Ref<AvatarSeatController> self(this);
    if (InteractionReceiverController* receiver = InteractionReceiver.get()) {
        receiver->OnInteractionPerform.addListener([self](Ref<InteractionSenderController> sender) {
            // Both the seat and the sender may be gone when the event fires, so both are tested.
            if (self && sender) self->enter(sender->transform());
        });
    } else {
        logError(cat("AvatarSeatController on '", gameObject().name(),
                     "': InteractionReceiver is not set, so nobody can take the seat"));
    }
    AvatarOverallInput* owner = gameObject().getComponentInParent<AvatarOverallInput>();
    if (!owner) {
        logError(cat("AvatarSeatController on '", gameObject().name(),
                     "' has no AvatarOverallInput above it, so no exit button makes the occupant leave"));
        return;
    }
    // A missing name is logged by the avatar; entering still works without it.
    if (auto* button = owner->input(ExitButton))
        button->OnPress.addListener([self] {
            if (self) self->exit();
        });
}

void AvatarSeatController::enter(Transform& sender) {
    // A second sender is turned away before OnEnter fires, so listeners hear just of entries that
    // go ahead.
    if (occupied()) return;
    // Listeners run while occupied() is still false.
    OnEnter.invoke();
    SetSenderSeatState(sender, true);
}

void AvatarSeatController::exit() {
    if (!occupied()) return;
    OnExit.invoke();
    // The occupant is looked up after the event, because an OnExit listener may already have
    // emptied the seat.
    if (Transform* t = occupant()) SetSenderSeatState(*t, false);
}

// Does both directions: using_ true seats t, false sets it down. The owner is searched from the
// seat and not from t, so it is the same whichever side of the move t is on.
void AvatarSeatController::SetSenderSeatState(Transform& t, bool using_) {
    CameraCollisionController* owner = gameObject().getComponentInParent<CameraCollisionController>();
    Transform* root = owner ? &owner->transform() : nullptr;
    // Setting down needs root, because the occupant goes to root's parent; seating does not, so a
    // seat without an owner can still be entered.
    if (!using_ && !root) {
        logError(cat("AvatarSeatController on '", gameObject().name(),
                     "' has no CameraCollisionController above it, so the occupant cannot be set down"));
        return;
    }
    // Leaving makes the occupant a sibling of the owner, so it no longer moves with it.
    t.setParent(using_ ? &transform() : root->parent(), true);
    // The occupant's colliders belong to the owner while it sits, so the owner's camera looks past them.
    if (owner) owner->UpdateAvatarColliders();
    Rigidbody* body = t.gameObject().getComponentInParent<Rigidbody>();
    if (!body) return;
    // While seated the body is kinematic and detects no collisions, so it is carried by its parent
    // and does not push against the vehicle around it. Both settings are undone before the
    // velocity is set below.
    body->isKinematic = using_;
    body->detectCollisions = !using_;
    Vec3 velocity(0);
    // The occupant has already been moved out from under root, so this search cannot find its own
    // body. An owner moving at (0, 0, 6) sets the occupant down at that same velocity; with no
    // owner body it stays zero and the occupant is put to sleep.
    if (!using_)
        if (Rigidbody* ownerBody = root->gameObject().getComponentInChildren<Rigidbody>())
            velocity = ownerBody->velocity();
    // A seated body rests; one set down keeps the owner's velocity (putting it to sleep would drop it).
    if (using_ || velocity == Vec3(0))
        body->sleep();
    else
        body->setVelocity(velocity);
}

PEEL_REFLECT(AvatarSeatController, "AvatarSeatController") {
    type.doc("A seat in an avatar that carries others (a bench, a vehicle).");
    using S = AvatarSeatController;
    type.base<Component>()
        .field("ExitButton", &S::ExitButton, HeaderAttribute("Input"))
        .doc("Name of the button entry, in the avatar that owns the seat, that makes the occupant leave.")
        .mark(VirtualInputName())
        .field("InteractionReceiver", &S::InteractionReceiver, HeaderAttribute("Parameters"))
        .doc("The receiver whose perform event seats the sender.")
        .field("OnEnter", &S::OnEnter, HeaderAttribute("Events"))
        .doc("Invoked when an occupant takes the seat, before it is moved.")
        .field("OnExit", &S::OnExit)
        .doc("Invoked when the occupant leaves, before it is moved.")
        .property("occupied", &S::occupied)
        .doc("Whether an avatar sits in the seat now.");
}

} // namespace peel
