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
    float angle = 0;     // degrees counter-clockwise on the screen
    Vec2 pivot{0};       // the element's pivot as laid out, unturned
    Vec2 turnedPivot{0}; // where the turns put that pivot
    bool turned() const { return angle != 0 || pivot != turnedPivot; }
    Vec2 apply(Vec2 p) const;
    Vec2 undo(Vec2 screenPoint) const;
};

// One graphic as laid out this frame, in drawing order (later on top).
struct UiElement {
    Graphic* graphic = nullptr;
    ObjectId id;
    UiBox box;       // unturned: the graphic draws in it, the turn is applied to what it draws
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
    // Whether the last run still holds: no transform has changed since, on
    // the same screen, with the same canvases. A rect's fields edited, or an
    // object switched on, between two frames are seen by the next frame's
    // own layout, which runs after its updates; what was switched off is
    // never hit, since a raycast skips what is no longer active.
    bool current(Engine& engine) const;
    const std::vector<UiElement>& elements() const { return elements_; }
    // The topmost enabled raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screenPoint) const;

private:
    void visit(const Transform& t, const UiBox& parent, const UiTurn& parentTurn);
    void findRoots(Engine& engine, std::vector<class Canvas*>& out) const;
    std::vector<UiElement> elements_;
    std::vector<class Canvas*> roots_;
    std::vector<ObjectId> rootIds_;
    uint64_t transformChanges_ = 0;
    Vec2 screen_{-1};
    bool ran_ = false;
};

} // namespace peel
