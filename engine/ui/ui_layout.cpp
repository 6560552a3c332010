#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace peel {

void UiLayout::run(Engine& engine) {
    elements_.clear();
    roots_.clear();
    for (Canvas* c : Canvas::enabledCanvases())
        if (&c->engine() == &engine && c->isActiveAndEnabled() && c->isRootCanvas()) roots_.push_back(c);
    std::stable_sort(roots_.begin(), roots_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Vec2 screen = uiScreenSize(engine);
    for (Canvas* c : roots_) {
        UiBox box = c->rootBox(screen);
        const GameObject& go = c->gameObject();
        for (auto& comp : go.components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) elements_.push_back({g, g->id(), box});
        for (Transform* child : go.transform().children()) visit(*child, box);
    }
}

void UiLayout::visit(const Transform& t, const UiBox& parent) {
    const GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    UiBox box = parent;
    if (auto* rt = go.getComponent<RectTransform>()) box = rt->placeIn(parent);
    for (auto& comp : go.components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) elements_.push_back({g, g->id(), box});
    for (Transform* child : t.children()) visit(*child, box);
}

Graphic* UiLayout::raycast(Vec2 p) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (!it->box.screen.contains(p)) continue;
        auto* g = static_cast<Graphic*>(ObjectTable::resolve(it->id));
        if (g && g->raycastTarget && g->isActiveAndEnabled()) return g;
    }
    return nullptr;
}

} // namespace peel
