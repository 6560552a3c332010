#pragma once
#include <string>

#include "engine/core/component.h"

namespace peel {

class AvatarOverallInput;
class InteractionSenderController;
class Rigidbody;

// On an object to pick up, beside its receiver: performing the interaction
// attaches the object to the sender, keeping where it is in the world, and
// holds its body still. Pressing the holder's interact button again drops it:
// it goes back under the parent it had, its physics as they were, moving
// with the holder's velocity. Another sender performing on it takes it over.
class ObjectPickupController : public Component {
public:
    bool held() const { return carried; }
    InteractionSenderController* heldBy() const { return holder.get(); }

    void start() override;
    void onDestroy() override;

private:
    PEEL_REFLECT_PRIVATE(ObjectPickupController);
    void pickUp(InteractionSenderController& sender);
    void drop();
    void stopListening();

    bool carried = false;
    Ref<InteractionSenderController> holder;
    Ref<Transform> formerParent;
    bool wasKinematic = false;
    bool wasDetectingCollisions = true;
    // The holder's interact button while held: its press drops the object.
    int dropListener = -1;
    Ref<AvatarOverallInput> dropAvatar;
    std::string dropButton;
};

} // namespace peel
