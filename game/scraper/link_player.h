#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace peel {

// On the scraper rig: a multiplier gate adds three scrapers; the first two
// of the rig move out to point1 and point2, and the later ones glide to
// places of their own behind the scraper, two abreast, so that no two ride
// on top of each other.
class Link_Player : public Component {
public:
    Ref<GameObject> scraper_spwan;
    Ref<GameObject> parent;
    std::vector<Ref<GameObject>> spwand_scraper;
    Ref<Transform> point1;
    Ref<Transform> point2;
    // Between two places behind: across (x) and back (z), in the parent's space.
    Vec3 spacing{1.0f, 0, 1.4f};

    void onTriggerEnter(Collider& other) override;

    static constexpr int ScrapersPerGate = 3;

private:
    void moveOut(GameObject& scraper, const Transform& point, float duration);
    // The place of the n-th scraper of the list (from the third on), in the parent's space.
    Vec3 placeBehind(size_t n) const;
};

} // namespace peel
