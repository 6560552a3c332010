/*
 * Adds the bot's stage to an engine once: a repeated install returns early and keeps the first
 * one's options.
 */
#include "game/bot/autoplay.h"

#include <memory>

#include "engine/core/engine.h"
#include "game/bot/autoplay_stage.h"

namespace peel {

void installAutoplay(Engine& engine) {
    installAutoplay(engine, AutoplayOptions{});
}

void installAutoplay(Engine& engine, const AutoplayOptions& options) {
    if (engine.find<AutoplayStage>()) return;
    engine.addStage(std::make_unique<AutoplayStage>(options));
}

} // namespace peel
