#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace peel {

class Engine;
class Transform;

// One graphic as laid out this frame, in drawing order (later on top).
struct UiElement {
    Graphic* graphic = nullptr;
    ObjectId id;
    UiBox box;
    float angle = 0; // degrees counter-clockwise on the screen, from the element and its parents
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
    void visit(const Transform& t, const UiBox& parent, float parentAngle);
    void findRoots(Engine& engine, std::vector<class Canvas*>& out) const;
    std::vector<UiElement> elements_;
    std::vector<class Canvas*> roots_;
    std::vector<ObjectId> rootIds_;
    uint64_t transformChanges_ = 0;
    Vec2 screen_{-1};
    bool ran_ = false;
};

} // namespace peel
