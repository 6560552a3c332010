#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/stage.h"
#include "engine/render/render_device.h"

namespace peel {

class Engine;
class Renderer;
class LODGroup;

// Draws the scene once per frame: every enabled camera (those with a target
// texture first, then by depth), then the UI draw list over the screen.
class RenderStage : public Stage {
public:
    explicit RenderStage(std::unique_ptr<RenderDevice> device);
    ~RenderStage() override;

    RenderDevice& device() { return *device_; }
    void render(Engine& engine) override;

    // Drawn over everything, after the UI, just before the frame is shown
    // (the inspector); the frame's screenshot has it too.
    void setOverlay(std::function<void(Engine&)> draw) { overlay_ = std::move(draw); }

    // Cameras that draw to the screen draw into the middle of it, at most
    // `widthOverHeight` as wide as it is tall, with black on either side
    // (a game made for a phone held upright, on a screen turned on its side);
    // the UI still spans the screen. 0: the whole screen, whatever its shape.
    void setScreenAspectLimit(float widthOverHeight) { aspectLimit_ = widthOverHeight; }

    // Writes the screen of the `frame`th frame drawn as a PNG (frames the game
    // stood still in, held by a tool or in edit mode, count too).
    void requestScreenshot(std::string path, uint64_t frame);
    bool screenshotPending() const { return !shots_.empty(); }

    // The draw calls of one camera as they would be submitted (for tools and
    // benchmarks; also used by render()).
    void collect(Engine& engine, const class Camera& camera, float aspect, std::vector<DrawCall>& out);
    // Prepares every renderer of the scene for drawing (skin, ribbons, particles).
    void prepare(Engine& engine);

private:
    std::unique_ptr<RenderDevice> device_;
    std::function<void(Engine&)> overlay_;
    struct Shot {
        std::string path;
        uint64_t frame;
    };
    std::vector<Shot> shots_;
    uint64_t drawn_ = 0;
    std::vector<Renderer*> renderers_;
    std::vector<LODGroup*> lodGroups_;
    std::vector<DrawCall> calls_;
    std::shared_ptr<Material> fallback_;
    bool warnedNoCamera_ = false;
    float aspectLimit_ = 0;
};

// PNG of RGBA8 pixels given bottom row first. False and an error naming the file on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

} // namespace peel
