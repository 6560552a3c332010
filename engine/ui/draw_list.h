#pragma once
#include <array>
#include <cmath>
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

// v turned by `degrees` counter-clockwise on the screen (y up).
inline Vec2 turnOnScreen(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * math::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// One textured, tinted rectangle in screen pixels, origin bottom-left.
struct UiQuad {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 uvMin{0};
    Vec2 uvMax{1};
    Color color{1, 1, 1, 1};
    std::shared_ptr<const UiImage> image{}; // none: a plain colour
    // A turned element (a steering wheel): the quad is drawn turned by
    // `angle` degrees counter-clockwise on the screen about `pivot` (pixels).
    float angle = 0;
    Vec2 pivot{0};

    // The corners as drawn, counter-clockwise from the bottom-left (turned
    // with the quad); uvs()[i] belongs to corners()[i].
    std::array<Vec2, 4> corners() const {
        std::array<Vec2, 4> c{min, Vec2(max.x, min.y), max, Vec2(min.x, max.y)};
        if (angle != 0)
            for (Vec2& p : c)
                p = turnOnScreen(p - pivot, angle) + pivot;
        return c;
    }
    std::array<Vec2, 4> uvs() const { return {uvMin, Vec2(uvMax.x, uvMin.y), uvMax, Vec2(uvMin.x, uvMax.y)}; }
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
