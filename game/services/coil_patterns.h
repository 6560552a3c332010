#pragma once
#include "engine/core/color.h"
#include "game/services/shop_category.h"

namespace peel {

// One coil pattern of the shop: the strip's inner face (the soil side), its
// outer face (the turf side) and, every `band` cross-sections, a band of
// the stripe colour on the outer face (0: no bands).
struct CoilPattern : ShopItem {
    Color soil{0.42f, 0.27f, 0.16f, 1};
    Color turf{0.4f, 0.7f, 0.33f, 1};
    Color stripe{0.4f, 0.7f, 0.33f, 1};
    int band = 0;
};

// The coil patterns a player can buy ("coilsowned", a bit per pattern, and
// "coil", the chosen one's index). The first is the plain rolled turf.
class CoilPatterns : public ShopShelf<CoilPattern> {
public:
    static constexpr const char* ChosenKey = "coil";
    static constexpr const char* OwnedKey = "coilsowned";

    CoilPatterns() : ShopShelf(OwnedKey, ChosenKey) {}
    void drawLook(int index, SwatchFace& face) const override;
};

} // namespace peel
