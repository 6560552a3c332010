#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace peel {

enum class FontFace { Regular, Bold, Italic, BoldItalic };

// One glyph baked into the atlas at one pixel size. offset: from the pen
// position on the baseline to the bitmap's bottom-left corner, y up.
struct Glyph {
    Vec2 uvMin{0}; // at the bitmap's bottom-left
    Vec2 uvMax{0}; // at its top-right
    Vec2 offset{0};
    Vec2 size{0};
    float advance = 0;
    bool visible = false;
};

struct FontMetrics {
    float ascent = 0;  // above the baseline, pixels
    float descent = 0; // below it, pixels (positive)
    float lineGap = 0;
    float lineHeight() const { return ascent + descent + lineGap; }
};

// The DejaVu faces, read with stb_truetype, and one atlas of coverage (one
// channel, the size asked for) into which glyphs are baked in place on first
// use, at the pixel size they are drawn at: each new glyph is announced as a
// changed rectangle (with its clear border), so a renderer sends that alone.
// A white patch in its corner is what plain rectangles are drawn from.
// Full, the atlas starts again empty (but for the patch) and generation()
// changes, so laid-out text is laid out again.
class FontLibrary {
public:
    static constexpr const char* DefaultDirectory = "/usr/share/fonts/truetype/dejavu";
    explicit FontLibrary(std::string directory = DefaultDirectory, int atlasSize = 1024);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when not even the regular face could be read (text then draws nothing).
    bool available() const;
    const Glyph& glyph(FontFace face, int pixelSize, uint32_t codepoint);
    float kerning(FontFace face, int pixelSize, uint32_t left, uint32_t right);
    FontMetrics metrics(FontFace face, int pixelSize);
    const std::shared_ptr<UiImage>& atlas() const { return atlas_; }
    // Texture coordinates of the middle of the white patch.
    Vec2 whiteUv() const;
    uint64_t generation() const { return generation_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    struct Face;
    Face* face(FontFace f); // the face, or the nearest one there is
    Face* load(FontFace f); // reads a face's file the first time it is asked for
    void reset();
    void placeWhitePatch();

    std::string directory_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::shared_ptr<UiImage> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, shelf_ = 0;
    uint64_t generation_ = 1;
    Glyph empty_;
};

} // namespace peel
