/*
 * Supplies the colour-specific part of a shop category: how an item is drawn on its swatch, and
 * the reflected fields that let the colours be set as data. The rest comes from ShopCategory.
 */
#include "game/services/scraper_colours.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void ScraperColours::drawLook(int index, SwatchFace& face) const {
    // The index is not checked here, so it must lie within items.
    face.fill(items[size_t(index)].color);
}

PEEL_REFLECT(ScraperColour, "ScraperColour") {
    type.doc("One colour the scraper can be painted, and its price.");
    type.base<ShopItem>().field("color", &ScraperColour::color).doc("The paint.");
}

PEEL_REFLECT(ScraperColours, "ScraperColours") {
    type.doc(
        "The scraper colours a player can buy with coins: which are owned and which one is chosen are kept "
        "in the settings (\"skinsowned\", a bit per colour, and \"skin\", the chosen one's index).");
    type.base<ShopCategory>()
        .field("colours", &ScraperColours::items)
        .doc("The colours on offer, in shop order.");
}

} // namespace peel
