#pragma once
#include "engine/core/color.h"
#include "game/services/shop_category.h"

namespace peel {

// One colour of the shop: the body colour.
struct ScraperColour : ShopItem {
    Color color{1, 1, 1, 1};
};

// The scraper colours a player can buy with coins: which are owned and
// which one is chosen are kept in the settings ("skinsowned", a bit per
// colour, and "skin", the chosen one's index). The first colour is the
// scraper's own, always owned.
class ScraperColours : public ShopShelf<ScraperColour> {
public:
    static constexpr const char* ChosenKey = "skin";
    static constexpr const char* OwnedKey = "skinsowned";

    ScraperColours() : ShopShelf(OwnedKey, ChosenKey) {}
    void drawLook(int index, SwatchFace& face) const override;
};

} // namespace peel
