#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace peel {

struct UiDrawList;

// One sub-mesh drawn with one material.
struct DrawCall {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Mat4 model{1};
    const std::vector<Mat4>* skin = nullptr;
    int queue = 2000;
    float distance = 0; // from the camera, for sorting transparent draws
};

struct FrameLighting {
    Vec3 lightDirection{0.3f, -1, 0.5f}; // the way the light travels
    Color lightColor{1, 1, 1, 1};
    Color ambient{0.4f, 0.4f, 0.4f, 1};
    Color sky{0.32f, 0.55f, 0.9f, 1};
    Color horizon{0.78f, 0.86f, 0.95f, 1};
    Color ground{0.35f, 0.33f, 0.3f, 1};
    float time = 0;
};

struct ViewSetup {
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 cameraPosition{0};
    RenderTexture* target = nullptr; // null: the screen
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background{0, 0, 0, 1};
    // The part of the screen drawn into, in pixels from its bottom-left
    // corner (a width of 0: all of it). Only for the screen.
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
};

// The video backend: the GL device, or the null device of headless runs.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual bool isNull() const = 0;
    // The graphics context is gone for now: frames wait until it is back.
    virtual bool lost() const { return false; }
    virtual void screenSize(int& width, int& height) const = 0;
    virtual void beginFrame() {}
    // Draws calls (already in order) for one camera.
    virtual void renderView(const ViewSetup& view, const FrameLighting& light,
                            std::span<const DrawCall> calls) {}
    // Draws `source` through `material` into `target` (the material reads the
    // source as "_MainTex"); source and target may be the same texture.
    virtual void blit(const Texture* source, RenderTexture* target, const Material* material) = 0;
    virtual void drawUi(const UiDrawList& list) {}
    // Makes the screen the target of GL drawing done outside the device (the
    // inspector over the game), before endFrame shows it.
    virtual void beginOverlay() {}
    virtual void endFrame() {}
    // A frame is drawn straight to the screen and cannot be read once shown,
    // unless it is kept: every frame from now on (tests that look at the
    // screen), or the next one only (a screenshot).
    virtual void keepScreenReadable(bool always) {}
    virtual void keepNextFrame() {}
    // The last finished frame's screen image, rows bottom first, RGBA8;
    // false for a frame that was not kept.
    virtual bool readScreen(int& width, int& height, std::vector<uint8_t>& rgba) { return false; }
    // A render texture's pixels, rows bottom first.
    virtual bool readTexture(const RenderTexture& texture, std::vector<uint8_t>& rgba) { return false; }
};

// The device of headless runs: draws nothing and remembers the blits it was
// asked for (when `recordBlits` is on), so tests can see what a frame did.
class NullRenderDevice : public RenderDevice {
public:
    struct Blit {
        const Texture* source;
        const RenderTexture* target;
        Material material; // a snapshot of the material at the call
    };
    bool isNull() const override { return true; }
    void screenSize(int& width, int& height) const override {
        width = width_;
        height = height_;
    }
    void setScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    void blit(const Texture* source, RenderTexture* target, const Material* material) override;
    bool recordBlits = false;
    uint64_t blitCount = 0;
    std::vector<Blit> blits;

private:
    int width_ = 960, height_ = 540;
};

// Blits through the engine's device; nothing without one.
namespace graphics {
void blit(Engine& engine, const Texture* source, RenderTexture* target, const Material* material);
RenderDevice* device(Engine& engine);
} // namespace graphics

} // namespace peel
