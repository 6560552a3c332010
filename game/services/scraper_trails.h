#pragma once
#include "engine/core/color.h"
#include "game/services/shop_category.h"

namespace peel {

// One trail of the shop: the ribbon left behind the scraper, from its
// colour at the scraper to its colour at the end, `width` wide and lasting
// `time` seconds (width 0: no trail).
struct ScraperTrail : ShopItem {
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float width = 0;
    float time = 1;
};

// The trails a player can buy ("trailsowned", a bit per trail, and
// "trail", the chosen one's index). The first is none at all.
class ScraperTrails : public ShopShelf<ScraperTrail> {
public:
    static constexpr const char* ChosenKey = "trail";
    static constexpr const char* OwnedKey = "trailsowned";

    ScraperTrails() : ShopShelf(OwnedKey, ChosenKey) {}
    void drawLook(int index, SwatchFace& face) const override;
};

} // namespace peel
