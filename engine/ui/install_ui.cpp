/*
 * Sets up the UI once per engine: a second call returns the stage already there and ignores the
 * options it was given.
 */
#include "engine/ui/install_ui.h"

#include "engine/core/engine.h"

namespace peel {

UiStage& installUi(Engine& engine, const UiOptions& options) {
    if (UiStage* existing = engine.find<UiStage>()) return *existing;
    UiStage& stage = engine.addStage(std::make_unique<UiStage>(engine, options));
    engine.provide<EventSystem>(&stage.eventSystem());
    engine.provide<FontLibrary>(&stage.fonts());
    return stage;
}

} // namespace peel
