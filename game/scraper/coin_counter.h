#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace peel {

class Engine;

// The level's coin counter: a collected coin pops where it was and a coin
// flies from that spot on the screen to the counter, which bumps when it
// lands. The flying coins are a few images kept under a full-screen layer
// (flyers); a coin collected while all of them fly lands at once.
class CoinCounter : public Component {
public:
    static Ref<CoinCounter> instance;

    Ref<RectTransform> target; // where the coins land (the counter's icon)
    std::vector<Ref<RectTransform>> flyers;
    float flightTime = 0.55f;
    float bumpScale = 1.35f;

    void awake() override;
    void update() override;

    // A coin collected at this world position starts its flight.
    void launch(const Vec3& worldPosition);
    // The level's counter, when it has one.
    static void launchFrom(Engine& engine, const Vec3& worldPosition);

    int flying() const;
    int landed() const { return landed_; }

private:
    struct Flight {
        Vec2 from{0};
        float t = 0;
    };
    Vec2 targetPoint() const;
    void land();

    std::vector<Flight> flights_; // one per flyer
    int landed_ = 0;
    float bump_ = 0;
};

} // namespace peel
