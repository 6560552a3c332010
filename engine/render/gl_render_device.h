#pragma once
#include <functional>
#include <memory>

#include "engine/render/gl_ui_painter.h"
#include "engine/render/render_device.h"

namespace peel {

// The OpenGL 3.3 core / OpenGL ES 3.0 device. Needs a current context. The
// scene is drawn straight into the window, except in a frame that is to be
// read back (a screenshot): that one is drawn off-screen and copied in, so
// the screenshot reads exactly what was shown.
class GlRenderDevice : public RenderDevice {
public:
    GlRenderDevice(bool gles, std::function<void(int&, int&)> drawableSize, std::function<void()> swap);
    ~GlRenderDevice() override;

    bool isNull() const override { return false; }
    void screenSize(int& width, int& height) const override;
    void beginFrame() override;
    void renderView(const ViewSetup& view, const FrameLighting& light,
                    std::span<const DrawCall> calls) override;
    void blit(const Texture* source, RenderTexture* target, const Material* material) override;
    void drawUi(const UiDrawList& list) override;
    void beginOverlay() override;
    void endFrame() override;
    bool readScreen(int& width, int& height, std::vector<uint8_t>& rgba) override;
    bool readTexture(const RenderTexture& texture, std::vector<uint8_t>& rgba) override;
    // The context was taken away (a phone short of memory, a page in the
    // background): nothing is drawn. Once it is back, every GPU object is
    // made again from the engine's meshes, textures and shaders.
    void contextLost();
    void contextRestored();
    bool lost() const override;
    void keepScreenReadable(bool always) override;
    void keepNextFrame() override;
    // Bytes of mesh data sent to the device so far.
    uint64_t meshBytesUploaded() const;
    // What drawing the UI has cost so far: draws, and bytes sent for its
    // textures and vertices.
    using UiCounts = GlUiPainter::Counts;
    const UiCounts& uiCounts() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace peel
