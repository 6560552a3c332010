#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace peel {

// A rectangle of a UiImage, in pixels from its top-left corner.
struct UiImageRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A CPU-side image the UI draws from (the glyph atlas, sprites): RGBA8, or
// one channel of coverage drawn as white with that alpha. The renderer sends
// it whole when `version` changes; what is drawn into it in place afterwards
// is announced with changed() and sent alone.
struct UiImage {
    int width = 0;
    int height = 0;
    int channels = 4;            // 4: RGBA; 1: coverage
    std::vector<uint8_t> pixels; // rows from the top, `channels` bytes a pixel
    uint64_t version = 1;
    // Zeros but for the rectangles in `changes` (the glyph atlas): a renderer
    // makes it empty and sends only those.
    bool emptyButItsChanges = false;
    // The rectangles changed in place, the latest last: changeCount in all,
    // of which the last changes.size() are listed (older ones went with the
    // pixels they changed, and nothing draws from those any more).
    std::vector<UiImageRect> changes;
    uint64_t changeCount = 0;

    void changed(const UiImageRect& r) {
        changes.push_back(r);
        ++changeCount;
    }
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
    // The glyph atlas and the middle of its white patch: plain quads (no
    // image) are drawn from there, so text and rectangles share one texture.
    // None: plain quads are drawn from a white texture of their own.
    std::shared_ptr<const UiImage> atlas;
    Vec2 whiteUv{0};
    void clear() { quads.clear(); }
};

} // namespace peel
