#pragma once
#include <memory>

#include "engine/ui/graphic.h"

namespace peel {

// A rectangle filled with its colour, or with a texture tinted by it.
class Image final : public Graphic {
public:
    // Set by code (sprites, render results); none: a plain colour.
    std::shared_ptr<const UiImage> texture;
    Vec2 uvMin{0};
    Vec2 uvMax{1};

    void draw(const UiBox& box, UiDrawContext& context) override;
};

} // namespace peel
