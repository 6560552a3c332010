/*
 * Draws a blade's shop picture by painting a background and then the blade's boxes over it, scaled
 * from world units to face coordinates that put the blade's centre at 0.5, 0.5; the rest registers
 * the shape and its shelf for reflection.
 */
#include "game/services/blade_shapes.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void BladeShapes::drawLook(int index, SwatchFace& face) const {
    const BladeShape& shape = items[size_t(index)];
    face.fill({0.16f, 0.2f, 0.3f, 1});
    // Seen from above, the blade's front up: 1.7 units across the face, 1 unit from bottom to top (a
    // blade is far wider than it is deep).
    constexpr float across = 1.7f, along = 1.0f;
    const auto draw = [&](const Vec4& p) {
        // Each edge is the box's centre plus or minus half its size, divided by the world extent
        // of the face. Plate, 1.1 wide and 0.3 deep, spans about 0.18 to 0.82 across and 0.35 to
        // 0.65 upwards.
        face.rect(0.5f + (p.x - p.z / 2) / across, 0.5f + (p.y - p.w / 2) / along,
                  0.5f + (p.x + p.z / 2) / across, 0.5f + (p.y + p.w / 2) / along, shape.color);
    };
    if (shape.pieces.empty()) draw(Plate);
    for (const Vec4& p : shape.pieces)
        draw(p);
}

PEEL_REFLECT(BladeShape, "BladeShape") {
    type.doc("One blade shape the scraper can carry, and its price.");
    type.base<ShopItem>()
        .field("color", &BladeShape::color)
        .doc("The blade's colour.")
        .field("pieces", &BladeShape::pieces)
        .doc("The blade seen from above as boxes (x across, z forward, width, depth; world units about the "
             "blade's centre); none: the scraper's own straight plate.");
}

PEEL_REFLECT(BladeShapes, "BladeShapes") {
    type.doc(
        "The blade shapes a player can buy with coins (\"bladesowned\", a bit per shape, and \"blade\", the "
        "chosen one's index).");
    type.base<ShopCategory>().field("blades", &BladeShapes::items).doc("The blades on offer, in shop order.");
}

} // namespace peel
