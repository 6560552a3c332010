#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace peel {

// What a renderer hands the video backend for one frame.
struct RenderSource {
    const Mesh* mesh = nullptr;
    Mat4 model{1};
    // Bone matrices (bone world matrix times bind pose); model is then identity.
    const std::vector<Mat4>* skin = nullptr;
};

// Base of everything drawn: its material list and its own material instances.
// `sharedMaterials` are the assets as set in the scene; `material()` and
// `materials()` give this renderer its own copies, named "<name> (Instance)",
// so that changing them does not change other renderers.
class Renderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> m);
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> list);
    // The renderer's own instance of slot 0 (made at the first call).
    std::shared_ptr<Material> material();
    // Instances of every slot.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The instance of one slot; null when the slot does not exist.
    std::shared_ptr<Material> materialAt(int slot);
    bool isInstance(int slot) const;

    // World-space box around what is drawn.
    virtual Bounds bounds() const;
    bool isVisible() const { return isActiveAndEnabled() && !forceRenderingOff; }
    bool forceRenderingOff = false;
    int sortingOrder = 0;
    // The engine frame in which a camera last drew it (0: none has): what
    // keeps up maps and effects that only matter while they are seen.
    uint64_t lastDrawnFrame() const { return drawnFrame_; }
    bool drawnLastFrame(uint64_t frameNow) const { return drawnFrame_ != 0 && drawnFrame_ + 1 >= frameNow; }
    void markDrawn(uint64_t frame) { drawnFrame_ = frame; }

    // Called once per frame by the render stage before drawing.
    virtual void prepare() {}
    virtual RenderSource source() const = 0;

    void onEnable() override;
    void onDisable() override;

    // Enabled renderers of the running engine's scene.
    static std::vector<Renderer*> all(const Scene& scene);
    static void all(const Scene& scene, std::vector<Renderer*>& out);

private:
    std::vector<bool> instanced_;
    uint64_t drawnFrame_ = 0;
};

} // namespace peel
