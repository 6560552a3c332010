/*
 * Gives a graphic the RectTransform it is laid out by, multiplies its colour by its tint, and
 * draws an Image as a single quad.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/image.h"

namespace peel {

// Added only when absent, so a layout already set on the object is kept.
void Graphic::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
    return gameObject().getComponent<RectTransform>();
}

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

void Image::draw(const UiBox& box, UiDrawContext& context) {
    UiQuad q;
    // A negative size puts max() below min, so the corners are sorted: min.x 100 with width -40
    // spans 60 to 100. The texture coordinates are not swapped with them.
    q.min = glm::min(box.screen.min, box.screen.max());
    q.max = glm::max(box.screen.min, box.screen.max());
    q.color = drawColor();
    // Without a texture the quad keeps its default image and coordinates, and only the colour is
    // set.
    if (texture) {
        q.image = texture;
        q.uvMin = uvMin;
        q.uvMax = uvMax;
    }
    context.list.quads.push_back(std::move(q));
}

PEEL_REFLECT(Graphic, "Graphic") {
    type.doc("Something drawn in a UI rect with a colour. raycastTarget: it takes pointers (and hides what "
             "lies under it from them).");
    type.base<Component>()
        .field("color", &Graphic::color)
        .doc("Colour (and tint) of what is drawn.")
        .field("raycastTarget", &Graphic::raycastTarget)
        .doc("Takes pointers, and hides what lies under it from them.");
}

PEEL_REFLECT(Image, "Image") {
    type.doc("A rectangle drawn in a UI rect: its colour, or a part of a texture.");
    type.base<Graphic>()
        .field("uvMin", &Image::uvMin)
        .doc("Lower-left corner of the part of the texture shown, 0 to 1.")
        .field("uvMax", &Image::uvMax)
        .doc("Upper-right corner of the part of the texture shown, 0 to 1.");
}

} // namespace peel
