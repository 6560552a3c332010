#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

// A rectangle in screen pixels (origin bottom-left).
struct UiRect {
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        Vec2 lo = glm::min(min, max()), hi = glm::max(min, max());
        return p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y;
    }
};

// Where a laid-out rect sits on the screen: its rect in pixels, the size in
// its own (unscaled) units, and how many pixels one of its units covers.
struct UiBox {
    UiRect screen;
    Vec2 localSize{0};
    Vec2 scale{1};
    Vec2 pivotPoint{0}; // the pivot, in screen pixels
};

// The 2D layout of a UI element; it sits beside the object's Transform, whose
// local scale (x, y) scales the element about its pivot. The rect follows
// its parent element's rect: the anchors are fractions of the parent's rect,
// anchoredPosition places the pivot relative to the anchor point (the anchors
// blended by the pivot), sizeDelta adds to the size the anchors span.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};

    // The rect in its own units, relative to the pivot: (x, y, width, height)
    // with x = -pivot.x * width.
    Vec4 rect() const;
    Vec2 size() const {
        Vec4 r = rect();
        return {r.z, r.w};
    }
    // Where the element is on the screen now (computed on each call, so it
    // sees changes made earlier in the frame).
    UiBox box() const;
    UiRect screenRect() const { return box().screen; }
    Vec3 anchoredPosition3D() const;
    void setAnchoredPosition3D(const Vec3& p);
    void setSizeWithCurrentAnchors(Vec2 size);
    // The corners' distances from their anchors: bottom-left, top-right.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // The box of a child laid out in `parent`.
    UiBox placeIn(const UiBox& parent) const;
};

// A screen point as a point of the rect's own plane, relative to its pivot,
// in its own units. The camera is accepted for screen-space-camera canvases;
// every canvas is laid out in screen space, so the result does not depend on it.
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Component* camera,
                                        Vec2& localPoint);
bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Component* camera = nullptr);

// The box an element without a parent element is laid out in: the whole screen.
UiBox screenBox(Vec2 screenSize, float scaleFactor = 1);

} // namespace peel
