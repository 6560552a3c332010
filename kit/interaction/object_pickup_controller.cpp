/*
 * Attaches an object to the sender that performs the interaction on it, and can put it back later.
 * The receiver's perform event leads to pickUp, which records the former parent and body state,
 * reparents the object and, if asked, listens to the holder's button; that press leads to drop,
 * which undoes these steps. What was recorded must survive a change of holder, so it is taken only
 * on the first pick-up. The carried flag, the holder and the drop listener change together.
 */
#include "kit/interaction/object_pickup_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/interaction/interaction_receiver_controller.h"
#include "kit/interaction/interaction_sender_controller.h"

namespace peel {

namespace {

// The camera of the avatar that holds (or held) the object looks past what it carries.
void refreshAvatarColliders(Transform& t) {
    if (auto* owner = t.gameObject().getComponentInParent<CameraCollisionController>())
        owner->UpdateAvatarColliders();
}

} // namespace

void ObjectPickupController::start() {
    auto* receiver = gameObject().getComponent<InteractionReceiverController>();
    if (!receiver) {
        logError(cat("ObjectPickupController on '", gameObject().name(),
                     "' needs an InteractionReceiverController beside it"));
        return;
    }
    Ref<ObjectPickupController> self(this);
    receiver->OnInteractionPerform.addListener([self](Ref<InteractionSenderController> sender) {
        // The sender is tested too, since pickUp takes it by reference.
        if (!self || !sender) return;
        // Listening for the holder's button, its own press drops the object instead.
        if (self->dropListener >= 0 && sender == self->holder) return;
        self->pickUp(*sender);
    });
}

void ObjectPickupController::onDestroy() {
    // Otherwise the listener would stay on the holder's button after the object is gone.
    stopListening();
}

void ObjectPickupController::pickUp(InteractionSenderController& sender) {
    if (carried) {
        // The old holder's button must not drop the object once someone else carries it.
        stopListening();
        if (InteractionSenderController* previous = holder.get())
            refreshAvatarColliders(previous->transform());
    } else {
        // Recorded only when nobody carries the object. If it lay under P, A picks it up and B
        // takes it over, the parent at that moment is A's transform, yet a drop still returns it
        // to P.
        formerParent = Ref<Transform>(transform().parent());
    }
    carried = true;
    holder = Ref<InteractionSenderController>(&sender);
    transform().setParent(&sender.transform(), true);
    refreshAvatarColliders(sender.transform());
    Rigidbody* body = gameObject().getComponent<Rigidbody>();
    if (HoldBodyStill && body) {
        // On a takeover the body is already kinematic and not colliding. Recording that again
        // would make the drop restore the held state instead of the original one.
        if (!bodyHeld) {
            wasKinematic = body->isKinematic;
            wasDetectingCollisions = body->detectCollisions;
            bodyHeld = true;
        }
        // Carried, the body moves with the holder and pushes nothing.
        body->isKinematic = true;
        body->detectCollisions = false;
        body->sleep();
    }
    if (!DropOnNextPress) return;
    // A listener added while the button is pressing is first called by its next press.
    AvatarOverallInput* avatar = sender.gameObject().getComponentInParent<AvatarOverallInput>();
    auto* button = avatar ? avatar->input(sender.InteractButton) : nullptr;
    if (!button) return;
    Ref<ObjectPickupController> self(this);
    dropAvatar = Ref<AvatarOverallInput>(avatar);
    // The name is copied because stopListening must look up the same button even if the sender's
    // InteractButton has changed since.
    dropButton = sender.InteractButton;
    dropListener = button->OnPress.addListener([self] {
        if (self) self->drop();
    });
}

void ObjectPickupController::drop() {
    if (!carried) return;
    // Read before holder is cleared, as the camera refresh and the velocity below still need the
    // sender.
    InteractionSenderController* sender = holder.get();
    stopListening();
    carried = false;
    holder = {};
    transform().setParent(formerParent.get(), true);
    formerParent = {};
    if (sender) refreshAvatarColliders(sender->transform());
    Rigidbody* body = gameObject().getComponent<Rigidbody>();
    bool restore = bodyHeld;
    // Cleared even when the body has since gone, so the next pick-up records a fresh state.
    bodyHeld = false;
    // A body that was never held still is left as it is.
    if (!body || !restore) return;
    body->isKinematic = wasKinematic;
    body->detectCollisions = wasDetectingCollisions;
    // It leaves with the velocity of the avatar that carried it.
    Rigidbody* carrier = sender ? sender->gameObject().getComponentInParent<Rigidbody>() : nullptr;
    body->wakeUp();
    // Only a body that was not kinematic before gets a velocity; with no carrier body found, it
    // starts from rest.
    if (!wasKinematic) body->setVelocity(carrier ? carrier->velocity() : Vec3(0));
}

void ObjectPickupController::stopListening() {
    // With no listener registered, dropAvatar is empty and only the resets run, so this can be
    // called at any time.
    if (AvatarOverallInput* avatar = dropAvatar.get())
        if (auto* button = avatar->input(dropButton)) button->OnPress.removeListener(dropListener);
    dropAvatar = {};
    dropButton.clear();
    // A negative value means not listening; the perform listener in start tests for it.
    dropListener = -1;
}

PEEL_REFLECT(ObjectPickupController, "ObjectPickupController") {
    type.doc("On an object to pick up, beside its receiver: performing the interaction attaches the object "
             "to the sender, keeping where it is in the world.");
    using P = ObjectPickupController;
    type.base<Component>()
        .field("DropOnNextPress", &P::DropOnNextPress)
        .doc("Pressing the holder's interact button again drops the object back under the parent it had.")
        .field("HoldBodyStill", &P::HoldBodyStill)
        .doc("While carried, the body moves with the holder and pushes nothing; dropped, it gets its "
             "physics back with the holder's velocity.")
        .property("held", &P::held)
        .doc("Whether a sender holds the object now.");
}

} // namespace peel
