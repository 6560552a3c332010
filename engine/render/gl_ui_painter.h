#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace peel {

struct UiDrawList;
struct UiImage;

// Draws the UI's draw list over the frame: every quad of a frame in one
// vertex buffer, sent only when it differs from the last frame's, and one draw
// for each run of quads that read the same texture. Text and plain rectangles
// both read the glyph atlas (plain ones its white patch), so a UI of text and
// rectangles is one draw; only an image with a texture of its own (a sprite
// set by code) needs draws of its own. Images are sent whole when new or
// replaced, and otherwise only the rectangles changed in them.
class GlUiPainter {
public:
    // What drawing the UI has cost so far.
    struct Counts {
        uint64_t draws = 0;
        uint64_t textureBytes = 0;      // image pixels sent
        uint64_t vertexBytes = 0;       // vertices and indices sent
        uint64_t wholeImageUploads = 0; // images sent whole (new or replaced)
    };
    // The UI shader as linked, with the locations of its uniforms.
    // (GL names and locations: GLuint and GLint.)
    struct Program {
        unsigned id = 0;
        int screen = -1;   // vec2: the screen size in pixels
        int coverage = -1; // float: 1 when the texture holds coverage only
        int texture = -1;  // sampler: unit 0
    };

    GlUiPainter() = default;
    ~GlUiPainter();
    GlUiPainter(const GlUiPainter&) = delete;
    GlUiPainter& operator=(const GlUiPainter&) = delete;

    // Draws `list` over what is bound, `screen` pixels in size. `white`: the
    // texture plain quads read when the list carries no atlas.
    void draw(const UiDrawList& list, const Program& program, unsigned white, Vec2 screen);
    // The context is gone with every name it gave: they are made again when next drawn.
    void forgetObjects();
    const Counts& counts() const { return counts_; }

private:
    struct Texture {
        std::weak_ptr<const UiImage> image;
        unsigned tex = 0;
        uint64_t version = 0;     // of the image as made on the GPU
        uint64_t changesSent = 0; // of the image's changes, how many are on the GPU
    };
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    // The image's texture, made or brought up to date (bound while sending;
    // `bound` follows); 0 for an image that cannot be drawn.
    unsigned texture(const std::shared_ptr<const UiImage>& image, unsigned& bound);
    void send(Texture& t, const UiImage& image);
    void makeObjects();
    void dropTexturesOfImagesGone();

    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexedQuads_ = 0; // quads the index buffer holds
    std::vector<Vertex> vertices_, sent_;
    std::vector<uint8_t> scratch_;
    std::unordered_map<const UiImage*, Texture> textures_;
    // The uniforms as last set, on the program last used.
    unsigned program_ = 0;
    Vec2 screen_{-1};
    float coverage_ = -1;
    Counts counts_;
};

} // namespace peel
