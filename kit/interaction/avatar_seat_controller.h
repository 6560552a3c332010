#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"

namespace peel {

class InteractionReceiverController;

// A seat in an avatar that carries others (a bench, a vehicle). Performing
// the interaction on its receiver seats the sender's avatar: it becomes the
// seat's only child, its body goes kinematic and stops colliding, and the
// player camera inside it binds to the avatar that owns the seat. That
// avatar's exit button makes the occupant leave, with the owner's velocity.
class AvatarSeatController : public Component {
public:
    std::string ExitButton = "Exit";
    Ref<InteractionReceiverController> InteractionReceiver;
    EventList<> OnEnter;
    EventList<> OnExit;

    bool occupied() const;
    Transform* occupant() const;

    void start() override;

private:
    PEEL_REFLECT_PRIVATE(AvatarSeatController);
    void enter(Transform& sender);
    void exit();
    void SetSenderSeatState(Transform& t, bool using_);
};

} // namespace peel
