#include "engine/ui/ui_stage.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

namespace peel {

UiStage::UiStage(Engine& engine, const UiOptions& options) : fonts_(options.fontDirectory), events_(engine) {
    drawList_ = engine.find<UiDrawList>();
    if (!drawList_) drawList_ = &engine.own(std::make_unique<UiDrawList>());
    drawList_->quads.reserve(1024);
}

void UiStage::beginFrame(Engine&) {
    events_.process();
}

void UiStage::lateUpdate(Engine& engine) {
    draw(engine);
}

void UiStage::draw(Engine& engine) {
    // One layout serves the frame's drawing and the next frame's hover.
    UiLayout& layout = events_.layout();
    layout.run(engine);
    UiDrawList& list = *drawList_;
    UiDrawContext context{list, fonts_.available() ? &fonts_ : nullptr};
    // A glyph baked on the way may find the atlas full and start it again,
    // which drops the glyphs drawn before it: then the frame is drawn again
    // (at most twice more).
    for (int pass = 0; pass < 3; ++pass) {
        const uint64_t generation = fonts_.generation();
        list.clear();
        list.screenSize = uiScreenSize(engine);
        list.atlas = fonts_.atlas();
        list.whiteUv = fonts_.whiteUv();
        for (const UiElement& e : layout.elements()) {
            size_t first = list.quads.size();
            e.graphic->draw(e.box, context);
            UiTurn turn = e.turn();
            if (!turn.turned()) continue;
            // Graphics draw unturned; their quads move with the pivot and turn about it.
            Vec2 shift = turn.turnedPivot - turn.pivot;
            for (size_t i = first; i < list.quads.size(); ++i) {
                UiQuad& q = list.quads[i];
                q.min += shift;
                q.max += shift;
                q.angle = turn.angle;
                q.pivot = turn.turnedPivot;
            }
        }
        if (fonts_.generation() == generation) break;
    }
}

} // namespace peel
