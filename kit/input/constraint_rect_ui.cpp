/*
 * Copies the layout of a source rect onto the rect of its own object on every update. The target
 * is looked up once in awake(), so a RectTransform added to the object afterwards is not picked
 * up.
 */
#include "kit/input/constraint_rect_ui.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ConstraintRectUI::awake() {
    target = Ref<RectTransform>(gameObject().getComponent<RectTransform>());
}

void ConstraintRectUI::update() {
    RectTransform* from = Source.get();
    RectTransform* to = target.get();
    // With either rect missing nothing is written, and the target keeps the layout it had last.
    if (!from || !to) return;
    to->setAnchoredPosition3D(from->anchoredPosition3D());
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->sizeDelta = from->sizeDelta;
    // Rotation belongs to the transform rather than the rect, hence the detour through both
    // transforms.
    to->transform().setLocalRotation(from->transform().localRotation());
}

PEEL_REFLECT(ConstraintRectUI, "ConstraintRectUI") {
    type.doc("Makes its rect follow another rect's layout every frame: anchored position (with depth), "
             "anchors, size and local rotation, in that order.");
    type.base<Component>()
        .field("Source", &ConstraintRectUI::Source)
        .doc("The rect whose layout this object's rect copies every frame.");
}

} // namespace peel
