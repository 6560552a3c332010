#include "game/services/scraper_trails.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"

namespace peel {

void ScraperTrails::drawLook(int index, SwatchFace& face) const {
    const ScraperTrail& t = items[size_t(index)];
    face.fill({0.16f, 0.2f, 0.3f, 1});
    if (t.width <= 0) {
        // No trail: a faint dash where one would be.
        face.rect(0.45f, 0.2f, 0.55f, 0.8f, {1, 1, 1, 0.15f});
        return;
    }
    // The ribbon from the scraper (bottom) to its end (top), fading and
    // narrowing as it goes; its width across the face as it is in play.
    constexpr int steps = 6;
    const float half = std::min(0.45f, 0.35f * t.width);
    for (int i = 0; i < steps; ++i) {
        const float a = float(i) / steps, b = float(i + 1) / steps;
        Color end = t.endColor;
        end.a = std::max(0.25f, end.a); // a fading end still shows on the swatch
        const float w = half * (1 - 0.5f * a);
        face.rect(0.5f - w, 0.08f + 0.84f * a, 0.5f + w, 0.08f + 0.84f * b,
                  Color::lerp(t.startColor, end, a));
    }
}

PEEL_REFLECT(ScraperTrail, "ScraperTrail") {
    type.doc("One trail the scraper can leave behind it, and its price.");
    type.base<ShopItem>()
        .field("startColor", &ScraperTrail::startColor)
        .doc("The ribbon's colour at the scraper.")
        .field("endColor", &ScraperTrail::endColor)
        .doc("The ribbon's colour at its end.")
        .field("width", &ScraperTrail::width)
        .doc("The ribbon's width (0: no trail).")
        .field("time", &ScraperTrail::time)
        .doc("Seconds the ribbon lasts behind the scraper.");
}

PEEL_REFLECT(ScraperTrails, "ScraperTrails") {
    type.doc("The trails a player can buy with coins (\"trailsowned\", a bit per trail, and \"trail\", the "
             "chosen one's index).");
    type.base<ShopCategory>()
        .field("trails", &ScraperTrails::items)
        .doc("The trails on offer, in shop order.");
}

} // namespace peel
