#pragma once
#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace peel {

// Steps "_MainTex" of the renderer's own material through the frames of a
// strip, one frame every Framerate seconds of real time, while enabled.
class MaterialOffsetAnimator : public Component {
public:
    enum class OffsetAxis { X = 0, Y = 1 };

    int Frames = 5;
    float Framerate = 0.1f;
    OffsetAxis Axis = OffsetAxis::Y;

    int frame() const { return currentFrame; }

    void onEnable() override;
    void onDisable() override;

private:
    Routine animate();
    Ref<Renderer> renderer;
    int currentFrame = 0;
};

} // namespace peel
