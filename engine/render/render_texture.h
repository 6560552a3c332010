#pragma once
#include "engine/render/texture.h"

namespace peel {

enum class RenderTextureFormat { ARGB32, ARGBHalf, Depth };

// A texture the device draws into: colour of `format` and an optional depth
// buffer of `depth` bits (0, 16 or 24). Its pixels live on the device only.
class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

    bool isRenderTexture() const override { return true; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    // Makes the texture on the device (the backend does so at first use anyway).
    bool create();
    bool isCreated() const { return created_; }
    void release();

private:
    int depth_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::ARGB32;
    bool created_ = false;
};

} // namespace peel
