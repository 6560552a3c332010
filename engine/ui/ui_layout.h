#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace peel {

class Engine;
class Transform;

// How an element is turned on the screen by its own rotation and its parents':
// a point p of its unturned layout lands at rotate(p - pivot, angle) + turnedPivot.
struct UiTurn {
    float angle = 0;        // degrees counter-clockwise on the screen
    Vec2 pivot{0};          // the element's pivot as laid out, unturned
    Vec2 turnedPivot{0};    // where the turns put that pivot
    bool turned() const { return angle != 0 || pivot != turnedPivot; }
    Vec2 apply(Vec2 p) const;
    Vec2 undo(Vec2 screenPoint) const;
};

// One graphic as laid out this frame, in drawing order (later on top).
struct UiElement {
    Graphic* graphic = nullptr;
    ObjectId id;
    UiBox box; // unturned: the graphic draws in it, the turn is applied to what it draws
    float angle = 0; // degrees counter-clockwise on the screen, from the element and its parents
    Vec2 turnedPivot{0};
    UiTurn turn() const { return {angle, box.pivotPoint, turnedPivot}; }
    // Whether a screen point falls on the element as it is drawn, turned.
    bool contains(Vec2 screenPoint) const;
};

// Lays out every root canvas of an engine (lowest sortingOrder first, then
// in the order the canvases were enabled) and lists its active graphics in
// hierarchy order: parents before children, siblings in order.
class UiLayout {
public:
    void run(Engine& engine);
    const std::vector<UiElement>& elements() const { return elements_; }
    // The topmost enabled raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screenPoint) const;

private:
    void visit(const Transform& t, const UiBox& parent, const UiTurn& parentTurn);
    std::vector<UiElement> elements_;
    std::vector<class Canvas*> roots_;
};

} // namespace peel
