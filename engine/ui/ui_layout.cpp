/*
 * Flattens the canvases' object trees into one list of graphics in drawing order, each with its
 * unturned box and its turn. run fills the list, current tells whether it can still be used, and
 * raycast searches it from the top down. Boxes are never rotated themselves: the turn travels
 * beside them, and hit tests turn the point back instead.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace peel {

void UiLayout::findRoots(Engine& engine, std::vector<Canvas*>& out) const {
    out.clear();
    Canvas::enabledCanvases(engine.scene(), out);
    std::erase_if(out, [](const Canvas* c) { return !c->isActiveAndEnabled() || !c->isRootCanvas(); });
    // The sort must be stable: canvases with equal sortingOrder keep the order enabledCanvases
    // gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

bool UiLayout::current(Engine& engine) const {
    if (!ran_ || transformChanges_ != Transform::changeCount() || screen_ != uiScreenSize(engine))
        return false;
    // Kept between calls so that its storage is reused.
    thread_local std::vector<Canvas*> now;
    findRoots(engine, now);
    if (now.size() != rootIds_.size()) return false;
    // Compared in order, so two canvases that swapped places also make the layout stale.
    for (size_t i = 0; i < now.size(); ++i)
        if (!(now[i]->id() == rootIds_[i])) return false;
    return true;
}

void UiLayout::run(Engine& engine) {
    elements_.clear();
    findRoots(engine, roots_);
    rootIds_.clear();
    for (Canvas* c : roots_)
        rootIds_.push_back(c->id());
    Vec2 screen = uiScreenSize(engine);
    screen_ = screen;
    ran_ = true;
    for (Canvas* c : roots_) {
        UiBox box = c->rootBox(screen);
        const GameObject& go = c->gameObject();
        // Graphics on the canvas object itself get angle 0, and the children start from an empty
        // turn, so the canvas's own rotation is not applied.
        for (auto& comp : go.components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled())
                elements_.push_back({g, g->id(), box, 0, box.pivotPoint});
        for (Transform* child : go.transform().children())
            visit(*child, box, UiTurn{});
    }
    // Read after the walk, so transform changes made during the layout do not count against it.
    transformChanges_ = Transform::changeCount();
}

namespace {
// How far a local rotation turns the element on the screen (about the view axis).
float screenAngle(const Quat& q) {
    if (q == Quat(1, 0, 0, 0)) return 0;
    // The angle is read off the turned x axis: a quarter turn about z gives (0, 1), hence 90
    // degrees.
    Vec3 x = q * Vec3(1, 0, 0);
    return std::atan2(x.y, x.x) * math::Rad2Deg;
}
} // namespace

// With pivot (1, 0), turnedPivot (5, 5) and angle 180, the point (3, 0) has offset (2, 0), which
// turns to (-2, 0) and lands at (3, 5).
Vec2 UiTurn::apply(Vec2 p) const {
    return turnOnScreen(p - pivot, angle) + turnedPivot;
}

Vec2 UiTurn::undo(Vec2 screenPoint) const {
    return turnOnScreen(screenPoint - turnedPivot, -angle) + pivot;
}

bool UiElement::contains(Vec2 p) const {
    UiTurn t = turn();
    return box.screen.contains(t.turned() ? t.undo(p) : p);
}

// An element turns about its own pivot, and with everything above it: its
// pivot goes where its parents' turns put it.
void UiLayout::visit(const Transform& t, const UiBox& parent, const UiTurn& parentTurn) {
    const GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    UiBox box = parent;
    // An object without a RectTransform passes its parent's box on unchanged.
    if (auto* rt = go.getComponent<RectTransform>()) box = rt->placeIn(parent);
    // Angles add up: 15 degrees under a parent at 30 gives 45. The pivot goes through the parents'
    // turn only, since an element's own rotation leaves its pivot in place.
    UiTurn turn{parentTurn.angle + screenAngle(t.localRotation()), box.pivotPoint,
                parentTurn.turned() ? parentTurn.apply(box.pivotPoint) : box.pivotPoint};
    for (auto& comp : go.components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled())
            elements_.push_back({g, g->id(), box, turn.angle, turn.turnedPivot});
    for (Transform* child : t.children())
        visit(*child, box, turn);
}

Graphic* UiLayout::raycast(Vec2 p) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (!it->contains(p)) continue;
        // Resolved by id, because the graphic may have been destroyed since the layout. One that
        // is gone, inactive or no raycast target lets the search go on to what lies beneath.
        auto* g = static_cast<Graphic*>(ObjectTable::resolve(it->id));
        if (g && g->raycastTarget && g->isActiveAndEnabled()) return g;
    }
    return nullptr;
}

} // namespace peel
