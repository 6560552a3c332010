#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/render/gpu_resource.h"

namespace peel {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

// A 2D RGBA8 image. Pixels are stored bottom row first (as the device wants them).
class Texture : public Asset, public GpuResource {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::white());

    int width() const { return width_; }
    int height() const { return height_; }
    virtual bool isRenderTexture() const { return false; }

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& editPixels() {
        touch();
        return pixels_;
    }
    void resize(int width, int height, Color fill = Color::white());
    void setPixel(int x, int y, Color c);
    Color getPixel(int x, int y) const;
    // Marks the pixels as changed after edits through editPixels().
    void apply() { touch(); }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    // A PNG under assets/ (a path relative to it, or absolute for tools). Null
    // and an error naming the file when it cannot be read.
    static std::shared_ptr<Texture> loadPng(const std::string& file);
    static std::shared_ptr<Texture> loadPng(const std::string& file, std::string& error);
    // Generated images.
    static std::shared_ptr<Texture> solid(Color c);
    static std::shared_ptr<Texture> checker(int size, int cells, Color a, Color b);
    // A vertical strip of `frames` coloured bands (frame 0 at the bottom) with a
    // digit-like bar pattern, for texture animation.
    static std::shared_ptr<Texture> strip(int frames, int frameSize);
    // Soft round dot for particles.
    static std::shared_ptr<Texture> dot(int size);

protected:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace peel
