#pragma once
#include <string>

#include "engine/physics/rigidbody.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

// The plainest consumer of an avatar's inputs, for demos and tests: walks
// the body over the ground by a direction input (world x and z, or the view's), turns it by
// an axis input and jumps on a button while it stands on something. It reads
// only the avatar on its object, never a device.
class SimpleAvatarMovement : public Component {
public:
    std::string MovementDirection = "Movement";
    std::string JumpButton = "Jump";
    std::string SteerAxis = "Steer"; // empty: no turning
    float Speed = 4;                 // units per second at full deflection
    float JumpSpeed = 5;             // upward speed a jump starts with
    float TurnSpeed = 180;           // degrees per second at full lock
    float GroundCheck = 1.1f;        // how far below its origin the avatar finds the ground to jump from
    bool MoveInView = false;         // the direction is turned by the heading of the avatar's LookRotation

    void start() override;
    void fixedUpdate() override;

    int jumps() const { return jumps_; }

private:
    bool grounded() const;
    Ref<AvatarOverallInput> avatar_;
    Ref<Rigidbody> body_;
    bool jumpRequested_ = false;
    int jumps_ = 0;
};

} // namespace peel
