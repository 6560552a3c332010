#pragma once
#include "engine/core/component.h"

namespace peel {

// The spiral's side of an impact: bursts the first brick wall it meets,
// shoves boards, removes figure boxes and knocks figures over.
class Spirel_ : public Component {
public:
    float forwardforce_brick = 0;
    bool istrigger = false;

    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

private:
    void burstWall(GameObject& wall);
    void shoveBoard(GameObject& board);
};

} // namespace peel
