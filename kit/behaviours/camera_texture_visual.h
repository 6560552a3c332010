#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace peel {

// Renders the camera on its object into a texture of Resolution pixels and
// shows it as the main texture of TargetRenderer's own material.
class CameraTextureVisual : public Component {
public:
    Ref<Renderer> TargetRenderer;
    Vec2 Resolution{256, 256};

    const std::shared_ptr<RenderTexture>& renderTexture() const { return texture; }
    void start() override;

private:
    std::shared_ptr<RenderTexture> texture;
};

} // namespace peel
