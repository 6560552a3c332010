#pragma once
#include "engine/core/component.h"

#include "game/scraper/bricks.h"

namespace peel {

// The spiral's side of an impact: bursts the first brick wall it meets
// unless the wall is tougher than the coil is old; on a wall it cannot burst
// (a second one, or one too tough) it crumbles and the wall stands; a wall
// too tough for it says so (bricks::refuse). It shoves boards, removes figure
// boxes and knocks figures over; the camera pushes in on a ragdoll figure it hits.
class Spirel_ : public Component {
public:
    float forwardforce_brick = 0;
    bool istrigger = false;

    // How high above a ragdoll figure's feet the camera pushes in.
    static constexpr float FigureFocusHeight = 1.4f;

    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    // Seconds this coil has been peeled (still growing, or until it stopped);
    // 0 for a spiral without a generator.
    double peeledSeconds() const;

private:
    void burstWall(GameObject& wall);
    void crumbleOn(GameObject& wall);
    void refusedBy(bricks& wall);
    void shoveBoard(GameObject& board);
};

} // namespace peel
