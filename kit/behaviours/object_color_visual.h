#pragma once
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"

namespace peel {

// Keeps the renderer's own material (at MaterialSlot) in step with the
// colour fields every frame, or a line renderer's two colours.
class ObjectColorVisual : public Component {
public:
    int MaterialSlot = 0;
    Color AlbedoColor{1, 1, 1, 1};
    Color EmissionColor{1, 1, 1, 1};
    float EmissionPower = 0; // 0..1, scales all four channels of EmissionColor

    void start() override;
    void update() override;

private:
    Ref<Renderer> renderer;
    Ref<LineRenderer> lineRenderer;
};

} // namespace peel
