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
    const std::vector<UiElement>& elements() const { return elements_; }
    // The topmost enabled raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screenPoint) const;

private:
    void visit(const Transform& t, const UiBox& parent, float parentAngle);
    std::vector<UiElement> elements_;
    std::vector<class Canvas*> roots_;
};

} // namespace peel
