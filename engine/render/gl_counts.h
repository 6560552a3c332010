#pragma once
#include <cstdint>

namespace peel {

// What the GL device has asked of the driver since the process started. Every
// GL call the device makes goes through gl_api.h, which counts it here by
// kind; a frame's figures are the difference of two readings.
struct GlCounts {
    uint64_t calls = 0;          // every GL call
    uint64_t draws = 0;          // glDraw*
    uint64_t uniforms = 0;       // glUniform*
    uint64_t bufferUploads = 0;  // glBufferData, glBufferSubData
    uint64_t textureUploads = 0; // glTexImage2D, glTexSubImage2D
    // Passes that touch every pixel of their target outside the scene: a
    // full-screen triangle (the sky, a blit) or a framebuffer copy.
    uint64_t fullscreenPasses = 0;

    GlCounts operator-(const GlCounts& o) const {
        return {calls - o.calls,
                draws - o.draws,
                uniforms - o.uniforms,
                bufferUploads - o.bufferUploads,
                textureUploads - o.textureUploads,
                fullscreenPasses - o.fullscreenPasses};
    }
};

enum class GlCallKind { Other, Draw, Uniform, Buffer, Texture };

inline GlCounts glCountsNow; // main thread only, as GL itself

inline void glCounted(GlCallKind kind) {
    GlCounts& c = glCountsNow;
    ++c.calls;
    switch (kind) {
    case GlCallKind::Draw:
        ++c.draws;
        break;
    case GlCallKind::Uniform:
        ++c.uniforms;
        break;
    case GlCallKind::Buffer:
        ++c.bufferUploads;
        break;
    case GlCallKind::Texture:
        ++c.textureUploads;
        break;
    case GlCallKind::Other:
        break;
    }
}

inline const GlCounts& glCounts() {
    return glCountsNow;
}

} // namespace peel
