#pragma once
#include <string>

#include "engine/core/component.h"

namespace peel {

class AvatarOverallInput;
class InteractionSenderController;
class Rigidbody;

// On an object to pick up, beside its receiver: performing the interaction
// attaches the object to the sender, keeping where it is in the world. Its
// body is left as it is and it stays attached; another sender performing on
// it takes it over. Two choices add to that:
// - HoldBodyStill: while carried, its body moves with the holder and pushes
//   nothing (kinematic, not colliding); dropped, it gets its physics back and
//   moves with the holder's velocity.
// - DropOnNextPress: pressing the holder's interact button again drops it
//   back under the parent it had.
class ObjectPickupController : public Component {
public:
    bool DropOnNextPress = false;
    bool HoldBodyStill = false;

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
    // Whether the body is being held still, and how it was before.
    bool bodyHeld = false;
    bool wasKinematic = false;
    bool wasDetectingCollisions = true;
    // The holder's interact button while held: its press drops the object.
    int dropListener = -1;
    Ref<AvatarOverallInput> dropAvatar;
    std::string dropButton;
};

} // namespace peel
