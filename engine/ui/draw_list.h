#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace peel {

// A CPU-side RGBA8 image the UI draws from (glyph atlases, sprites). The
// renderer uploads it again whenever `version` changes.
struct UiImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
};

// One textured, tinted rectangle in screen pixels, origin bottom-left.
struct UiQuad {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 uvMin{0};
    Vec2 uvMax{1};
    Color color{1, 1, 1, 1};
    std::shared_ptr<const UiImage> image; // none: a plain colour
    // A turned element (a steering wheel): the quad is drawn turned by
    // `angle` degrees counter-clockwise on the screen about `pivot` (pixels).
    float angle = 0;
    Vec2 pivot{0};
};

// What the UI wants drawn over the 3D frame, in order (later on top). The UI
// layer fills it each frame; the renderer draws it after the scene. Found as
// a service: engine.find<UiDrawList>().
struct UiDrawList {
    Vec2 screenSize{0};
    std::vector<UiQuad> quads;
    void clear() { quads.clear(); }
};

} // namespace peel
