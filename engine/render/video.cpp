/*
 * Picks a render device, wraps it in a RenderStage and makes both known to the engine; screenshots
 * are later requested through that stage. A stage found in the engine means the work is done, so a
 * second install changes nothing.
 */
#include "engine/render/video.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/render_stage.h"

namespace peel {

bool installVideo(Engine& engine, const VideoOptions& options) {
    if (engine.find<RenderStage>()) {
        logWarning("Video: already installed");
        return true;
    }
    std::unique_ptr<RenderDevice> device;
    bool ok = true;
    if (!options.headless) {
        device = openDisplay(engine, options);
        ok = device != nullptr;
    }
    // Reached when headless and when no display could be opened; only the second leaves `ok`
    // false.
    if (!device) {
        auto null = std::make_unique<NullRenderDevice>();
        null->setScreenSize(options.width, options.height);
        engine.provide<NullRenderDevice>(null.get());
        device = std::move(null);
    }
    // Taken before the move below, which leaves `device` empty; the stage owns the object from
    // then on.
    RenderDevice* raw = device.get();
    engine.addStage(std::make_unique<RenderStage>(std::move(device)));
    engine.provide<RenderDevice>(raw);
    engine.setHeadless(raw->isNull());
    return ok;
}

void requestScreenshot(Engine& engine, const std::string& path, uint64_t frame) {
    auto* stage = engine.find<RenderStage>();
    if (!stage || stage->device().isNull()) {
        logError(cat("Screenshot ", path,
                     ": needs a window; run without --headless (SDL_VIDEODRIVER=offscreen works "
                     "without a display)"));
        return;
    }
    stage->requestScreenshot(path, frame);
}

} // namespace peel
