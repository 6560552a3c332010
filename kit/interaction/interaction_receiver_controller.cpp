/*
 * Tracks which senders focus an interactive object and turns the first arrival and the last
 * departure into its active and inactive events. Senders invoke the focus events; the listeners
 * added in start pass them to the private handlers, which alone add or remove single senders.
 * Disabling empties the list in one go, without events.
 */
#include "kit/interaction/interaction_receiver_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "kit/interaction/interaction_sender_controller.h"

namespace peel {

void InteractionReceiverController::start() {
    // The listeners capture a Ref and test it on each call, because the events may be invoked when
    // the component is gone.
    Ref<InteractionReceiverController> self(this);
    OnSenderFocused.addListener([self](Ref<InteractionSenderController> sender) {
        if (self) self->senderFocused(sender);
    });
    OnSenderUnfocused.addListener([self](Ref<InteractionSenderController> sender) {
        if (self) self->senderUnfocused(sender);
    });
}

void InteractionReceiverController::senderFocused(const Ref<InteractionSenderController>& sender) {
    if (std::find(focusedSenders.begin(), focusedSenders.end(), sender) != focusedSenders.end()) return;
    // Fires before the push, so its listeners still read a focusedSenderCount of 0. If A and then
    // B focus, only A's arrival gets here with an empty list.
    if (focusedSenders.empty()) OnInteractionActive.invoke();
    focusedSenders.push_back(sender);
}

void InteractionReceiverController::senderUnfocused(const Ref<InteractionSenderController>& sender) {
    auto it = std::find(focusedSenders.begin(), focusedSenders.end(), sender);
    if (it == focusedSenders.end()) return;
    // Fires while the leaving sender is still listed, so listeners read a count of 1.
    if (focusedSenders.size() == 1) OnInteractionInactive.invoke();
    // The listener may have changed the list; look the sender up again.
    it = std::find(focusedSenders.begin(), focusedSenders.end(), sender);
    if (it != focusedSenders.end()) focusedSenders.erase(it);
}

void InteractionReceiverController::onDisable() {
    logInfo("Receiver has been disabled");
    // A sender that unfocuses after this is no longer found, so senderUnfocused returns early and
    // no inactive event follows.
    focusedSenders.clear();
}

PEEL_REFLECT(InteractionReceiverController, "InteractionReceiverController") {
    type.doc("An interactive object: it hears which senders focus it, turns active with the first and "
             "inactive when the last one leaves, and hears a focusing sender perform the interaction.");
    using R = InteractionReceiverController;
    type.base<Component>()
        .field("OnSenderFocused", &R::OnSenderFocused)
        .doc("A sender focused this receiver.")
        .field("OnSenderUnfocused", &R::OnSenderUnfocused)
        .doc("A sender stopped focusing this receiver.")
        .field("OnInteractionActive", &R::OnInteractionActive)
        .doc("The first sender focused this receiver.")
        .field("OnInteractionInactive", &R::OnInteractionInactive)
        .doc("The last focusing sender left.")
        .field("OnInteractionPerform", &R::OnInteractionPerform)
        .doc("A focusing sender pressed its interact button.")
        .property("focusedSenderCount", &R::focusedSenderCount)
        .doc("How many senders focus this receiver now.");
}

} // namespace peel
