/*
 * Gives each Graphic a rect to live in and a tinted colour, and lets Image turn its laid-out box
 * into a single quad at the end of the draw list, above what was appended earlier.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/image.h"

namespace peel {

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
    // A box with a negative size is put in order: edges at 100 and 60 become 60 to 100, and the
    // texture is not mirrored.
    q.min = glm::min(box.screen.min, box.screen.max());
    q.max = glm::max(box.screen.min, box.screen.max());
    q.color = drawColor();
    if (texture) {
        q.image = texture;
        q.uvMin = uvMin;
        q.uvMax = uvMax;
    }
    context.list.quads.push_back(std::move(q));
}

PEEL_REFLECT(Graphic, "Graphic") {
    type.base<Component>().field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

PEEL_REFLECT(Image, "Image") {
    type.base<Graphic>().field("uvMin", &Image::uvMin).field("uvMax", &Image::uvMax);
}

} // namespace peel
