#pragma once
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

namespace peel {

// A spinning coin that the spiral, or a flying brick, sends to the
// collection point. The label shows how many coins the player has collected
// in this level. When collected, the coin's look pops and vanishes and the
// level's coin counter shows a coin flying from there to the label.
class coins : public Component {
public:
    Ref<Transform> movepoint;
    Ref<Text> cointext;
    // What the coin looks like (a child): popped and hidden when collected.
    Ref<Transform> look;
    // The coin's own frame counter, raised by one in every frame update.
    int coincount_ = 0;

    void update() override;
    void onTriggerEnter(Collider& other) override;

    // Coins collected in the engine's running level (each coin counts once).
    static int collectedInLevel(Engine& engine);

    static constexpr float SpinSpeed = 100; // degrees per second about local z
    static constexpr float FlightTime = 50;
    static constexpr float PopTime = 0.25f;

private:
    void collect();
    void pop();
    bool collected_ = false;
};

} // namespace peel
