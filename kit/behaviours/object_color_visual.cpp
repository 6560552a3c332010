/*
 * Pushes the colour fields to the object's renderer every frame. start finds the renderer and
 * checks whether it is a line renderer, and update then writes either the line's two colours or
 * the material's albedo and emission.
 */
#include "kit/behaviours/object_color_visual.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectColorVisual::start() {
    Renderer* r = gameObject().getComponent<Renderer>();
    renderer = Ref<Renderer>(r);
    // Null for other kinds of renderer, which sends update to the material path.
    lineRenderer = Ref<LineRenderer>(dynamic_cast<LineRenderer*>(r));
}

void ObjectColorVisual::update() {
    if (LineRenderer* line = lineRenderer.get()) {
        line->startColor = AlbedoColor;
        line->endColor = AlbedoColor;
        // A line ignores MaterialSlot and the emission fields.
        return;
    }
    Renderer* r = renderer.get();
    if (!r) return;
    auto m = r->materialAt(MaterialSlot);
    if (!m) return;
    m->setColor(AlbedoColor);
    m->setColor("_EmissionColor", EmissionColor * EmissionPower);
}

PEEL_REFLECT(ObjectColorVisual, "ObjectColorVisual") {
    type.base<Component>()
        .field("MaterialSlot", &ObjectColorVisual::MaterialSlot)
        .field("AlbedoColor", &ObjectColorVisual::AlbedoColor)
        .field("EmissionColor", &ObjectColorVisual::EmissionColor)
        .field("EmissionPower", &ObjectColorVisual::EmissionPower, InspectorRange(0, 1));
}

} // namespace peel
