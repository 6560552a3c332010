#pragma once
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "game/services/shop_category.h"

namespace peel {

// One blade of the shop: its colour and its shape seen from above, as boxes
// (x across, z forward, width, depth; world units about the blade's
// centre). No boxes: the scraper's own straight plate.
struct BladeShape : ShopItem {
    Color color{0.82f, 0.86f, 0.92f, 1};
    std::vector<Vec4> pieces;
};

// The blade shapes a player can buy ("bladesowned", a bit per shape, and
// "blade", the chosen one's index). The first is the scraper's own.
class BladeShapes : public ShopShelf<BladeShape> {
public:
    static constexpr const char* ChosenKey = "blade";
    static constexpr const char* OwnedKey = "bladesowned";
    // The scraper's own plate, seen from above.
    static constexpr Vec4 Plate{0, 0, 1.1f, 0.3f};

    BladeShapes() : ShopShelf(OwnedKey, ChosenKey) {}
    void drawLook(int index, SwatchFace& face) const override;
};

} // namespace peel
