/*
 * Computes where UI elements sit on the screen. box() climbs to the nearest ancestor with a
 * RectTransform, and so on up to a root canvas or the bare screen; placeIn then applies anchors,
 * pivot and scale at each level on the way back. Nothing is cached, so each size or position query
 * repeats the walk. The setters work backwards from the wanted size or corner to sizeDelta and
 * anchoredPosition.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas.h"

namespace peel {

UiBox screenBox(Vec2 screenSize, float scaleFactor) {
    UiBox b;
    b.screen = {Vec2(0), screenSize};
    b.scale = Vec2(scaleFactor);
    // At scale 2, a 1920 by 1080 screen measures 960 by 540 units. A factor of zero or less skips
    // the division.
    b.localSize = scaleFactor > 0 ? screenSize / scaleFactor : screenSize;
    b.pivotPoint = screenSize * 0.5f;
    return b;
}

// In an 800 by 600 parent at scale 1, centred anchors and pivot, sizeDelta 100 and
// anchoredPosition (10, 0) put the pivot at (410, 300) and the corner at (360, 250). With a local
// scale of 2 the pivot stays and the corner moves to (310, 200).
UiBox RectTransform::placeIn(const UiBox& parent) const {
    Vec2 aMin = anchorMin * parent.localSize;
    Vec2 aMax = anchorMax * parent.localSize;
    Vec2 size = (aMax - aMin) + sizeDelta;
    Vec2 pivotLocal = aMin + (aMax - aMin) * pivot + anchoredPosition;
    Vec3 s = transform().localScale();
    UiBox b;
    b.localSize = size;
    b.scale = parent.scale * Vec2(s.x, s.y);
    b.pivotPoint = parent.screen.min + pivotLocal * parent.scale;
    b.screen.size = size * b.scale;
    b.screen.min = b.pivotPoint - pivot * b.screen.size;
    return b;
}

UiBox RectTransform::box() const {
    Vec2 screen = uiScreenSize(engine());
    // An enabled root canvas takes its box from the screen, not from its own anchors; a disabled
    // one is laid out like other elements.
    if (Canvas* c = gameObject().getComponent<Canvas>(); c && c->enabled() && c->isRootCanvas())
        return c->rootBox(screen);
    const Transform* p = transform().parent();
    // Ancestors without a RectTransform are skipped, so their position and scale do not affect the
    // layout.
    while (p && !p->gameObject().getComponent<RectTransform>())
        p = p->parent();
    UiBox parent = p ? p->gameObject().getComponent<RectTransform>()->box() : screenBox(screen);
    return placeIn(parent);
}

Vec4 RectTransform::rect() const {
    Vec2 size = box().localSize;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec3 RectTransform::anchoredPosition3D() const {
    return {anchoredPosition.x, anchoredPosition.y, transform().localPosition().z};
}

void RectTransform::setAnchoredPosition3D(const Vec3& p) {
    anchoredPosition = {p.x, p.y};
    Vec3 local = transform().localPosition();
    // Only the depth goes to the Transform; its x and y are kept, and placeIn does not read them.
    local.z = p.z;
    transform().setLocalPosition(local);
}

void RectTransform::setSizeWithCurrentAnchors(Vec2 size) {
    Vec2 current = this->size();
    // In placeIn the size grows one for one with sizeDelta whatever the anchors, so adding the
    // difference is enough.
    sizeDelta += size - current;
}

// Moves the bottom-left corner and leaves the top-right in place. With pivot 0.5, size 100 and
// position 0, going from -50 to -30 gives size 80 and position 10, and offsetMax stays 50.
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 change = v - offsetMin();
    sizeDelta -= change;
    anchoredPosition += change * (Vec2(1) - pivot);
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 change = v - offsetMax();
    sizeDelta += change;
    anchoredPosition += change * pivot;
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Component*,
                                        Vec2& localPoint) {
    UiBox b = rect.box();
    // A zero scale cannot be divided out; localPoint is then left untouched.
    if (b.scale.x == 0 || b.scale.y == 0) return false;
    localPoint = (screenPoint - b.pivotPoint) / b.scale;
    return true;
}

bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Component*) {
    return rect.screenRect().contains(screenPoint);
}

PEEL_REFLECT(RectTransform, "RectTransform") {
    type.doc("The 2D layout of a UI element; it sits beside the object's Transform, whose local scale (x, y) "
             "scales the element about its pivot.");
    type.base<Component>()
        .field("anchorMin", &RectTransform::anchorMin)
        .doc("Lower-left anchor, as a fraction of the parent's rect.")
        .field("anchorMax", &RectTransform::anchorMax)
        .doc("Upper-right anchor, as a fraction of the parent's rect.")
        .field("pivot", &RectTransform::pivot)
        .doc("The point the element is placed and scaled by, as a fraction of its own rect.")
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .doc("Offset of the pivot from the anchors, canvas units.")
        .field("sizeDelta", &RectTransform::sizeDelta)
        .doc("Size beyond the anchors' span, canvas units (the size itself when both anchors meet).")
        .property("rect", &RectTransform::rect)
        .doc("The rect in its own units, relative to the pivot: (x, y, width, height) with x = -pivot.x * "
             "width.")
        .property("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin)
        .doc("The corners' distances from their anchors: bottom-left, top-right.")
        .property("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax)
        .doc("Upper-right corner's offset from anchorMax, canvas units.")
        .property("anchoredPosition3D", &RectTransform::anchoredPosition3D,
                  &RectTransform::setAnchoredPosition3D)
        .doc("anchoredPosition with the depth.");
}

} // namespace peel
