/*
 * Opens and closes the inspector together with its view, and runs the actions posted to it at the
 * start of a frame. installInspector makes the stage, then the view from it, and adds the stage to
 * the engine. From then on tick looks at the view's key first and the queue second, so closing by
 * key drops what was queued.
 */
#include "engine/inspector/inspector_stage.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace peel {

InspectorStage::InspectorStage(Engine& engine) : inspector_(engine) {}

InspectorStage::~InspectorStage() {
    if (open_ && view_) view_->close();
}

void InspectorStage::open() {
    if (open_) return;
    open_ = true;
    inspector_.watch(true);
    if (view_) view_->open();
}

void InspectorStage::close() {
    if (!open_) return;
    open_ = false;
    pending_.clear();
    if (view_) view_->close();
    inspector_.watch(false);
    // Edit mode stays: the game only plays when the author presses Play.
    if (!inspector_.editing()) inspector_.setPaused(false);
}

void InspectorStage::tick() {
    if (view_ && view_->toggleAsked()) {
        if (open_)
            close();
        else
            open();
    }
    if (!open_ || pending_.empty()) return;
    // An action may post more (a save that reports); those wait a frame.
    auto actions = std::move(pending_);
    // A moved-from vector has no promised contents, so it is emptied before the actions can post
    // to it.
    pending_.clear();
    for (auto& action : actions)
        action();
}

InspectorStage* installInspector(Engine& engine, const InspectorOptions& options) {
    if (engine.headless()) return nullptr;
    auto stage = std::make_unique<InspectorStage>(engine);
    auto view = makeImGuiInspectorView(engine, *stage);
    if (!view) return nullptr;
    stage->setView(std::move(view));
    // The unique_ptr is given up here; the stage is reached through the returned reference from
    // now on.
    InspectorStage& s = engine.addStage(std::move(stage));
    if (!options.select.empty()) {
        if (GameObject* go = s.inspector().findByPath(options.select))
            s.inspector().select(go);
        else
            logWarning(cat("Inspector: no object at \"", options.select, "\" to select"));
    }
    if (options.edit) s.inspector().beginEditing();
    if (options.open || options.edit) s.open();
    return &s;
}

} // namespace peel
