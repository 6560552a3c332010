/*
 * Turns a list of UI quads into OpenGL draws, touching the GPU only where something differs from
 * what was last sent. draw() builds the vertices, compares them with the previous ones, then walks
 * the quads in list order, asking texture() for each run's image; texture() calls send() when the
 * GPU copy is behind. Cached GL state (program, screen size, coverage, vertex data, index
 * capacity) decides which calls are skipped, so it must be reset whenever the objects behind it
 * change. Textures are keyed by image address and held beside a weak pointer, which tells when an
 * image has died.
 */
#include "engine/render/gl_ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/gl_api.h"
#include "engine/ui/draw_list.h"

namespace peel {

namespace {

// Clamps before scaling, so 1.5 gives 255 and 0.5 rounds to 128.
uint8_t unitByte(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

bool usable(const UiImage& image) {
    // The product is taken in size_t, so large dimensions do not overflow int; a pixel buffer
    // longer than needed is accepted.
    return image.width > 0 && image.height > 0 && (image.channels == 1 || image.channels == 4) &&
           image.pixels.size() >= size_t(image.width) * size_t(image.height) * size_t(image.channels);
}

} // namespace

// Needs the context current if any objects exist; after forgetObjects() there is nothing left to
// delete.
GlUiPainter::~GlUiPainter() {
    for (auto& [key, t] : textures_)
        glDeleteTextures(1, &t.tex);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Deletes nothing, because the names died with their context. Zeroing vao_ makes the next draw()
// call makeObjects(), and clearing sent_ and indexedQuads_ forces both buffers to be filled again.
// The counts carry on.
void GlUiPainter::forgetObjects() {
    textures_.clear();
    vao_ = vbo_ = ibo_ = 0;
    indexedQuads_ = 0;
    sent_.clear();
    program_ = 0;
}

void GlUiPainter::makeObjects() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    program_ = 0; // the attributes are set up on the new vertex array
}

// Expects the image's texture to be bound to the active unit already.
void GlUiPainter::send(Texture& t, const UiImage& image) {
    const GLenum format = image.channels == 1 ? GL_RED : GL_RGBA;
    // Number of the oldest change still listed: with changeCount 10 and 4 listed changes it is 6,
    // so changes 6 to 9 sit at indices 0 to 3. The min keeps the unsigned subtraction from
    // wrapping.
    const size_t listedFrom = image.changeCount - std::min<uint64_t>(image.changeCount, image.changes.size());
    // Rows are packed tightly. With GL's default alignment of 4, a one-channel image 5 pixels wide
    // would be read as 8 bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.version != image.version) {
        // Made (again) at its size. An image that is empty but for its listed
        // changes (the glyph atlas) is made empty and gets only those.
        const GLint internal = image.channels == 1 ? GL_R8 : GL_RGBA8;
        const bool whole = !image.emptyButItsChanges;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                     whole ? image.pixels.data() : nullptr);
        if (whole) {
            counts_.textureBytes += uint64_t(image.width) * uint64_t(image.height) * uint64_t(image.channels);
            ++counts_.wholeImageUploads;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = image.version;
        // A whole upload already contains the listed changes, so the loop below has nothing to do;
        // otherwise it replays them from the oldest.
        t.changesSent = whole ? image.changeCount : listedFrom;
    }
    // Changes no longer listed went with the pixels they changed (an atlas
    // that started again): nothing draws from them.
    for (uint64_t k = std::max<uint64_t>(t.changesSent, listedFrom); k < image.changeCount; ++k) {
        UiImageRect r = image.changes[size_t(k - listedFrom)];
        // Clipped to the image: x -2 with width 5 becomes columns 0 to 2.
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.width, image.width), y1 = std::min(r.y + r.height, image.height);
        if (x1 <= x0 || y1 <= y0) continue;
        const size_t ch = size_t(image.channels), row = size_t(x1 - x0) * ch;
        // glTexSubImage2D reads consecutive rows here, so the rectangle is first gathered out of
        // the wider image.
        scratch_.resize(row * size_t(y1 - y0));
        for (int y = y0; y < y1; ++y)
            std::memcpy(scratch_.data() + size_t(y - y0) * row,
                        image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x0)) * ch, row);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, format, GL_UNSIGNED_BYTE,
                        scratch_.data());
        counts_.textureBytes += scratch_.size();
    }
    t.changesSent = image.changeCount;
}

unsigned GlUiPainter::texture(const std::shared_ptr<const UiImage>& image, unsigned& bound) {
    if (!usable(*image)) return 0;
    Texture& t = textures_[image.get()];
    // An expired entry means a new image was allocated at a dead one's address; the GL name is
    // reused but its contents are not.
    if (!t.tex || t.image.expired()) {
        if (!t.tex) glGenTextures(1, &t.tex);
        t.image = image;
        // Any value unequal to the image's version makes send() allocate the texture afresh.
        t.version = image->version + 1; // not made yet
    }
    const bool changed = t.version != image->version || t.changesSent != image->changeCount;
    if (changed) {
        // Recorded in bound so that draw() does not bind the same texture again.
        if (bound != t.tex) glBindTexture(GL_TEXTURE_2D, t.tex);
        bound = t.tex;
        send(t, *image);
    }
    return t.tex;
}

void GlUiPainter::draw(const UiDrawList& list, const Program& p, unsigned white, Vec2 screen) {
    if (list.quads.empty() || !p.id) return;
    if (!vao_) makeObjects();
    glUseProgram(p.id);
    glBindVertexArray(vao_);
    if (program_ != p.id) {
        // A new program (or vertex array): its attributes and sampler once.
        program_ = p.id;
        // Values no real screen size or coverage takes, so both uniforms are set again on this
        // program.
        screen_ = Vec2(-1);
        coverage_ = -1;
        if (p.texture >= 0) glUniform1i(p.texture, 0);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The vertex array remembers this binding, which is why the index upload below needs no
        // bind of its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        struct Attribute {
            const char* name;
            GLint size;
            GLenum type;
            GLboolean normalised;
            size_t offset;
        };
        for (const Attribute& a : {Attribute{"a_position", 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x)},
                                   Attribute{"a_uv", 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u)},
                                   Attribute{"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, r)}}) {
            const GLint at = glGetAttribLocation(p.id, a.name);
            if (at < 0) continue;
            glEnableVertexAttribArray(GLuint(at));
            glVertexAttribPointer(GLuint(at), a.size, a.type, a.normalised, sizeof(Vertex),
                                  reinterpret_cast<const void*>(a.offset));
        }
    }
    if (screen != screen_) {
        screen_ = screen;
        if (p.screen >= 0) glUniform2f(p.screen, screen.x, screen.y);
    }

    // The frame's vertices; plain quads read the atlas's white patch.
    const bool atlas = list.atlas && usable(*list.atlas);
    vertices_.clear();
    for (const UiQuad& q : list.quads) {
        const auto corners = q.corners();
        const auto uvs = q.uvs();
        // All four corners get the same white texel, so the quad shows its plain colour and can
        // share a draw with text.
        const bool plain = !q.image && atlas;
        const uint8_t r = unitByte(q.color.r), g = unitByte(q.color.g), b = unitByte(q.color.b),
                      a = unitByte(q.color.a);
        for (int k = 0; k < 4; ++k) {
            const Vec2 uv = plain ? list.whiteUv : uvs[size_t(k)];
            vertices_.push_back({corners[size_t(k)].x, corners[size_t(k)].y, uv.x, uv.y, r, g, b, a});
        }
    }
    const size_t quads = list.quads.size();
    if (quads > indexedQuads_) {
        // Capacity starts at 256 and doubles: 300 quads give 512. The indices depend only on quad
        // number, so they are rewritten only on growth.
        indexedQuads_ = std::max<size_t>(256, indexedQuads_);
        while (indexedQuads_ < quads)
            indexedQuads_ *= 2;
        std::vector<uint32_t> indices;
        indices.reserve(indexedQuads_ * 6);
        for (uint32_t i = 0; i < uint32_t(indexedQuads_); ++i)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(i * 4 + k);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        counts_.vertexBytes += indices.size() * sizeof(uint32_t);
    }
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // Sizes are compared first, so memcmp stays inside both vectors.
    if (sent_.size() != vertices_.size() || std::memcmp(sent_.data(), vertices_.data(), bytes) != 0) {
        // A UI standing still sends nothing.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices_.data(), GL_DYNAMIC_DRAW);
        sent_ = vertices_;
        counts_.vertexBytes += bytes;
    }

    // One draw per run of quads that read the same texture.
    auto source = [&](const UiQuad& q) -> const std::shared_ptr<const UiImage>& {
        // Both branches are existing shared pointers, so a reference is returned and no count is
        // touched.
        return q.image || !atlas ? q.image : list.atlas;
    };
    glActiveTexture(GL_TEXTURE0);
    GLuint bound = 0; // what the scene left bound is not known
    // Runs keep list order, so later quads still cover earlier ones. Text, plain, sprite, text
    // makes three draws, starting at quads 0, 2 and 3; the second begins at byte 2 * 6 * 4 = 48.
    for (size_t i = 0, j = 0; i < quads; i = j) {
        const std::shared_ptr<const UiImage>& image = source(list.quads[i]);
        for (j = i + 1; j < quads && source(list.quads[j]).get() == image.get();)
            ++j;
        GLuint tex = image ? texture(image, bound) : 0;
        // Stays 0 when the image was unusable and the white texture stands in.
        const float coverage = tex && image->channels == 1 ? 1.0f : 0.0f;
        if (!tex) tex = white;
        if (bound != tex) glBindTexture(GL_TEXTURE_2D, tex);
        bound = tex;
        if (coverage != coverage_) {
            coverage_ = coverage;
            if (p.coverage >= 0) glUniform1f(p.coverage, coverage);
        }
        glDrawElements(GL_TRIANGLES, GLsizei((j - i) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(i * 6 * sizeof(uint32_t)));
        ++counts_.draws;
    }
    // Unbound so that later element buffer bindings elsewhere do not alter this vertex array.
    glBindVertexArray(0);
    dropTexturesOfImagesGone();
}

void GlUiPainter::dropTexturesOfImagesGone() {
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.tex);
            // erase() returns the next entry, so the iterator advances only in the other branch.
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

} // namespace peel
