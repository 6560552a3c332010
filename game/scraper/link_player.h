#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace peel {

// On the scraper rig: a multiplier gate adds three scrapers; the first two
// of the rig move out to point1 and point2.
class Link_Player : public Component {
public:
    Ref<GameObject> scraper_spwan;
    Ref<GameObject> parent;
    std::vector<Ref<GameObject>> spwand_scraper;
    Ref<Transform> point1;
    Ref<Transform> point2;

    void onTriggerEnter(Collider& other) override;

    static constexpr int ScrapersPerGate = 3;

private:
    void moveOut(GameObject& scraper, const Transform& point, float duration);
};

} // namespace peel
