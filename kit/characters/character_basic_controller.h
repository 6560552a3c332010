#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"

namespace peel {

class AvatarOverallInput;
class Rigidbody;

// Walks and jumps a rigid-body character on its avatar's virtual inputs: the
// body faces the avatar's look heading, the direction input sets the
// horizontal velocity, a short ray below the feet tells ground from air, and
// the two events mark landing and take-off. A held jump button re-launches
// the character on every fixed step in which it touches ground.
class CharacterBasicController : public Component {
public:
    std::string MovementDirection = "Movement";
    std::string JumpButton = "Jump";
    float MoveSpeed = 2;
    float JumpPower = 5;
    EventList<> OnLand;
    EventList<> OnAirborne;

    bool IsGrounded() const { return isGrounded; }

    void awake() override;
    void update() override;
    void fixedUpdate() override;

    // The rotation about the vertical axis by the look rotation's yaw, with no
    // pitch or roll.
    static Quat heading(const Quat& look);

private:
    PEEL_REFLECT_PRIVATE(CharacterBasicController);
    void setIsGrounded(bool value);
    bool groundBelow() const;

    Ref<AvatarOverallInput> input;
    Ref<Rigidbody> body;
    bool isGrounded = false;
};

} // namespace peel
