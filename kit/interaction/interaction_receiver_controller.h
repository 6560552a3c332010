#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "kit/foundations/base_event.h"

namespace peel {

class InteractionSenderController;

// An interactive object: it hears which senders focus it, turns active with
// the first and inactive when the last one leaves, and hears a focusing
// sender perform the interaction.
class InteractionReceiverController : public Component {
public:
    using InteractionEvent = BaseEvent<Ref<InteractionSenderController>>;

    InteractionEvent OnSenderFocused;
    InteractionEvent OnSenderUnfocused;
    EventList<> OnInteractionActive;
    EventList<> OnInteractionInactive;
    InteractionEvent OnInteractionPerform;

    int focusedSenderCount() const { return int(focusedSenders.size()); }

    void start() override;
    // Forgets its senders without a word: they may still hold it as their focus.
    void onDisable() override;

private:
    PEEL_REFLECT_PRIVATE(InteractionReceiverController);
    void senderFocused(const Ref<InteractionSenderController>& sender);
    void senderUnfocused(const Ref<InteractionSenderController>& sender);
    std::vector<Ref<InteractionSenderController>> focusedSenders;
};

} // namespace peel
