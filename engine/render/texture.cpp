/*
 * Keeps RGBA8 images in main memory and fills them from PNG files, flat colours or small generated
 * patterns. Pixels lie row by row, four bytes each, and the generators size a texture through the
 * constructor, then paint it with setPixel(). resize() and setPixel() end in touch(), which marks
 * the pixels as changed. Render textures share the size fields but are given no pixel bytes here.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/render_texture.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WRITE
#include <stb_image.h>

namespace peel {

// Clamping comes first because converting an out-of-range float to uint8_t is undefined. The added
// half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
static uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Texture::Texture(int width, int height, Color fill) {
    resize(width, height, fill);
}

// Negative sizes become 0, which leaves an empty image. The old picture is not kept: each pixel is
// overwritten with the fill colour.
void Texture::resize(int width, int height, Color fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = toByte(fill.r);
        pixels_[i + 1] = toByte(fill.g);
        pixels_[i + 2] = toByte(fill.b);
        pixels_[i + 3] = toByte(fill.a);
    }
    touch();
}

void Texture::setPixel(int x, int y, Color c) {
    // Writes outside the image are ignored. The check for empty pixels matters for a
    // RenderTexture, whose width and height are set while pixels_ holds nothing to index.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    // Widened before multiplying so that a large image cannot overflow int. In an image 4 wide,
    // pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    pixels_[i] = toByte(c.r);
    pixels_[i + 1] = toByte(c.g);
    pixels_[i + 2] = toByte(c.b);
    pixels_[i + 3] = toByte(c.a);
    touch();
}

Color Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return Color::clear();
    size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

std::shared_ptr<Texture> Texture::loadPng(const std::string& file) {
    std::string error;
    auto t = loadPng(file, error);
    if (!t) logError(error);
    return t;
}

std::shared_ptr<Texture> Texture::loadPng(const std::string& file, std::string& error) {
    int w = 0, h = 0, n = 0;
    std::string why;
    auto bytes = readRegularFile(file, why);
    if (!bytes) {
        error = fileProblem(displayPath(file), "", why);
        return nullptr;
    }
    // PNG rows come top first while pixels_ starts with the bottom row. This is a global stb_image
    // setting, so it is set before the decode that relies on it.
    stbi_set_flip_vertically_on_load(1);
    // The last argument asks for four channels whatever the file has, which is why w * h * 4 bytes
    // can be copied below; n only receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                int(bytes->size()), &w, &h, &n, 4);
    if (!data) {
        error = fileProblem(
            displayPath(file), "",
            cat("cannot read PNG (", stbi_failure_reason() ? stbi_failure_reason() : "unknown", ")"));
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width_ = w;
    t->height_ = h;
    t->pixels_.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    t->name = file;
    return t;
}

std::shared_ptr<Texture> Texture::solid(Color c) {
    auto t = std::make_shared<Texture>(1, 1, c);
    t->name = "solid";
    return t;
}

std::shared_ptr<Texture> Texture::checker(int size, int cells, Color a, Color b) {
    auto t = std::make_shared<Texture>(size, size, a);
    // Both max calls prevent a division by zero, here and in the loop. Integer division can give
    // more squares than asked: size 10 with 4 cells makes squares of 2 pixels, so 5 across.
    int cell = std::max(1, size / std::max(cells, 1));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (((x / cell) + (y / cell)) % 2) t->setPixel(x, y, b);
    t->name = "checker";
    return t;
}

std::shared_ptr<Texture> Texture::strip(int frames, int frameSize) {
    frames = std::max(frames, 1);
    auto t = std::make_shared<Texture>(frameSize, frameSize * frames, Color::black());
    static const Color palette[] = {{0.9f, 0.2f, 0.2f},  {0.95f, 0.75f, 0.1f}, {0.2f, 0.8f, 0.3f},
                                    {0.2f, 0.5f, 0.95f}, {0.7f, 0.3f, 0.9f},   {0.1f, 0.85f, 0.85f}};
    for (int f = 0; f < frames; ++f) {
        Color c = palette[f % 6];
        // With frameSize 64, frame 0 turns white at x 32 to 55, and frame 1 at 16 to 31 and 48 to
        // 55. The margins cut the bars off at the sides and keep them to rows 13 to 50.
        for (int y = 0; y < frameSize; ++y)
            for (int x = 0; x < frameSize; ++x) {
                // f + 1 white bars across each band tell the frames apart.
                bool bar = (y > frameSize / 5 && y < frameSize * 4 / 5) &&
                           (x * (f + 1) * 2 / frameSize) % 2 == 1 && x > frameSize / 8 &&
                           x < frameSize * 7 / 8;
                t->setPixel(x, f * frameSize + y, bar ? Color::white() : c);
            }
    }
    t->name = "strip";
    // Point filtering keeps the colours of neighbouring bands from blending where they meet.
    t->filterMode = FilterMode::Point;
    return t;
}

std::shared_ptr<Texture> Texture::dot(int size) {
    auto t = std::make_shared<Texture>(size, size, Color::clear());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres keeps the dot symmetric: with size 4, the first and last
            // columns land on -0.75 and 0.75.
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Squaring softens the falloff: halfway to the rim a is 0.5 and the alpha 0.25. Beyond
            // the rim the clamp has made it 0.
            t->setPixel(x, y, Color(1, 1, 1, a * a));
        }
    t->name = "dot";
    t->wrapMode = WrapMode::Clamp;
    return t;
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
    // At least one pixel each way, unlike a plain Texture, which may be empty.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    wrapMode = WrapMode::Clamp;
}

// Allocates nothing itself: it sets the flag and calls touch(), and so it has no failure to
// report.
bool RenderTexture::create() {
    created_ = true;
    touch();
    return true;
}

void RenderTexture::release() {
    created_ = false;
    touch();
}

PEEL_REFLECT(Texture, "Texture") {
    type.doc("A 2D RGBA8 image. Pixels are stored bottom row first (as the device wants them).");
    type.property("width", &Texture::width)
        .doc("Width in pixels.")
        .property("height", &Texture::height)
        .doc("Height in pixels.");
}
PEEL_REFLECT(RenderTexture, "RenderTexture") {
    type.doc("A texture a camera draws into.");
    type.base<Texture>()
        .property("depth", &RenderTexture::depth)
        .doc("Bits of its depth buffer.")
        .property("isCreated", &RenderTexture::isCreated)
        .doc("Whether its GPU storage exists.");
}

} // namespace peel
