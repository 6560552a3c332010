/*
 * Pushes the colour fields onto the object's renderer every frame, so animating or setting a field
 * is enough to change the look. Start finds the renderer once and notes whether it is a line
 * renderer; update then takes one of two paths, the line's end colours or a material's main and
 * emission colours.
 */
#include "kit/behaviours/object_color_visual.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectColorVisual::start() {
    Renderer* r = gameObject().getComponent<Renderer>();
    renderer = Ref<Renderer>(r);
    // The cast gives null for other kinds of renderer, and update() relies on that to choose its
    // path.
    lineRenderer = Ref<LineRenderer>(dynamic_cast<LineRenderer*>(r));
}

void ObjectColorVisual::update() {
    if (LineRenderer* line = lineRenderer.get()) {
        line->startColor = AlbedoColor;
        line->endColor = AlbedoColor;
        // A line takes AlbedoColor only; the material slot and the emission fields play no part
        // for it.
        return;
    }
    Renderer* r = renderer.get();
    if (!r) return;
    auto m = r->materialAt(MaterialSlot);
    // A slot that yields no material is skipped for this frame and tried again on the next.
    if (!m) return;
    m->setColor(AlbedoColor);
    // The power scales alpha along with the colour: (1, 0.4, 0, 1) at 0.5 becomes (0.5, 0.2, 0,
    // 0.5). At 0 the emission is black.
    m->setColor("_EmissionColor", EmissionColor * EmissionPower);
}

PEEL_REFLECT(ObjectColorVisual, "ObjectColorVisual") {
    type.doc("Keeps the renderer's own material (at MaterialSlot) in step with the colour fields every "
             "frame, or a line renderer's two colours.");
    type.base<Component>()
        .field("MaterialSlot", &ObjectColorVisual::MaterialSlot)
        .doc("Index of the material among the renderer's materials.")
        .field("AlbedoColor", &ObjectColorVisual::AlbedoColor)
        .doc("Main colour.")
        .field("EmissionColor", &ObjectColorVisual::EmissionColor)
        .doc("Emission colour before scaling.")
        .field("EmissionPower", &ObjectColorVisual::EmissionPower, InspectorRange(0, 1))
        .doc("Factor applied to all four channels of EmissionColor.");
}

} // namespace peel
