#include "game/services/coil_patterns.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void CoilPatterns::drawLook(int index, SwatchFace& face) const {
    const CoilPattern& p = items[size_t(index)];
    // The coil as seen from its side: rings of turf (banded as the strip is)
    // with the soil showing between them, around a soil core.
    face.fill(p.soil);
    for (int k = 0; k < 3; ++k) {
        const float out = 0.05f + 0.14f * float(k);
        const float in = out + 0.09f;
        const Color& c = p.band > 0 && k % 2 == 1 ? p.stripe : p.turf;
        face.rect(out, out, 1 - out, in, c);         // bottom
        face.rect(out, 1 - in, 1 - out, 1 - out, c); // top
        face.rect(out, in, in, 1 - in, c);           // left
        face.rect(1 - in, in, 1 - out, 1 - in, c);   // right
    }
}

PEEL_REFLECT(CoilPattern, "CoilPattern") {
    type.doc("One pattern the peeled coil can show, and its price.");
    type.base<ShopItem>()
        .field("soil", &CoilPattern::soil)
        .doc("The strip's inner face.")
        .field("turf", &CoilPattern::turf)
        .doc("The strip's outer face.")
        .field("stripe", &CoilPattern::stripe)
        .doc("The bands' colour on the outer face.")
        .field("band", &CoilPattern::band)
        .doc("Cross-sections to a band (0: no bands).");
}

PEEL_REFLECT(CoilPatterns, "CoilPatterns") {
    type.doc(
        "The coil patterns a player can buy with coins (\"coilsowned\", a bit per pattern, and \"coil\", "
        "the chosen one's index).");
    type.base<ShopCategory>()
        .field("patterns", &CoilPatterns::items)
        .doc("The patterns on offer, in shop order.");
}

} // namespace peel
