/*
 * Bakes glyphs with stb_truetype into one single-channel atlas and measures text from the same
 * faces. Metrics, kerning and baking first resolve a face, which reads its file on first use and
 * falls back to another when that fails. A baked glyph is cached by face, size and code point; new
 * ones fill the atlas in shelves, left to right, each shelf as tall as its tallest glyph. When no
 * shelf fits, cache and atlas are emptied together and the generation rises, because coordinates
 * handed out earlier no longer match the pixels.
 */
#include "engine/ui/font_library.h"

#include "engine/core/log.h"
#include "engine/scene/regular_file.h"
#include <algorithm>
#include <cmath>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace peel {

// stb_truetype keeps a pointer into data instead of copying it, so data must stay unchanged once
// info is set up. The unique_ptr around each Face keeps it at one address.
struct FontLibrary::Face {
    std::string data; // the whole file, as read
    stbtt_fontinfo info{};
    bool tried = false, ok = false;
};

namespace {
// The side of the white patch, in pixels.
constexpr int WhitePatch = 4;

const char* faceFile(FontFace f) {
    switch (f) {
    case FontFace::Regular:
        return "DejaVuSans.ttf";
    case FontFace::Bold:
        return "DejaVuSans-Bold.ttf";
    case FontFace::Italic:
        return "DejaVuSans-Oblique.ttf";
    case FontFace::BoldItalic:
        return "DejaVuSans-BoldOblique.ttf";
    }
    return "DejaVuSans.ttf";
}
} // namespace

FontLibrary::FontLibrary(std::string directory, int atlasSize) : directory_(std::move(directory)) {
    // One slot per FontFace value, which load() uses as an index without a check: a new enumerator
    // needs another slot.
    for (int i = 0; i < 4; ++i)
        faces_.push_back(std::make_unique<Face>());
    // The regular face is read now (it says whether text can be drawn at all);
    // the others when text first asks for them.
    load(FontFace::Regular);
    atlas_ = std::make_shared<UiImage>();
    const int size = std::max(64, atlasSize);
    atlas_->width = atlas_->height = size;
    atlas_->channels = 1;
    atlas_->emptyButItsChanges = true;
    atlas_->pixels.assign(size_t(size) * size_t(size), 0);
    placeWhitePatch();
}

void FontLibrary::placeWhitePatch() {
    // Its middle stays white under linear filtering; glyphs start beside it.
    const size_t W = size_t(atlas_->width);
    for (int y = 1; y <= WhitePatch; ++y)
        std::memset(atlas_->pixels.data() + size_t(y) * W + 1, 255, WhitePatch);
    atlas_->changed({0, 0, WhitePatch + 2, WhitePatch + 2});
    // The patch covers pixels 1 to 4 both ways, so starting at 6 leaves column 5 clear.
    penX_ = WhitePatch + 2;
    penY_ = 1;
    shelf_ = WhitePatch;
}

Vec2 FontLibrary::whiteUv() const {
    // The patch spans 1 to 5 in pixel edges, so its middle is 3, or 3/1024 in an atlas 1024 wide.
    const float middle = 1 + WhitePatch / 2.0f;
    return {middle / float(atlas_->width), middle / float(atlas_->height)};
}

// Defined here because destroying the unique_ptrs needs the complete Face.
FontLibrary::~FontLibrary() = default;

bool FontLibrary::available() const {
    return faces_[0]->ok;
}

FontLibrary::Face* FontLibrary::load(FontFace f) {
    Face& face = *faces_[size_t(f)];
    if (face.tried) return &face;
    // Set before reading, so a missing or bad file is tried, and logged, only once.
    face.tried = true;
    std::string path = directory_ + "/" + faceFile(f);
    std::string why;
    if (auto bytes = readRegularFile(path, why)) {
        face.data = std::move(*bytes);
        auto* font = reinterpret_cast<const unsigned char*>(face.data.data());
        int offset = stbtt_GetFontOffsetForIndex(font, 0);
        face.ok = offset >= 0 && stbtt_InitFont(&face.info, font, offset) != 0;
    }
    if (!face.ok && f == FontFace::Regular)
        logError(cat("UI: cannot read the font ", path, "; text will not be drawn"));
    return &face;
}

// BoldItalic falls back to Bold, then Regular; the others go straight to Regular. Null means that
// Regular failed too, and callers must check for it.
FontLibrary::Face* FontLibrary::face(FontFace f) {
    Face* wanted = load(f);
    if (wanted->ok) return wanted;
    if (f == FontFace::BoldItalic && load(FontFace::Bold)->ok) return faces_[size_t(FontFace::Bold)].get();
    return faces_[0]->ok ? faces_[0].get() : nullptr;
}

// References returned by glyph() into the cache die here. The patch is placed last, since the
// steps before it would wipe its pixels and its announced change.
void FontLibrary::reset() {
    glyphs_.clear();
    std::fill(atlas_->pixels.begin(), atlas_->pixels.end(), uint8_t(0));
    atlas_->changes.clear(); // the glyphs they brought are gone
    placeWhitePatch();
    ++generation_;
}

FontMetrics FontLibrary::metrics(FontFace f, int px) {
    FontMetrics m;
    Face* fc = face(f);
    if (!fc) return m;
    float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&fc->info, &ascent, &descent, &gap);
    m.ascent = float(ascent) * scale;
    // stb_truetype gives the descent as a negative number below the baseline.
    m.descent = -float(descent) * scale;
    m.lineGap = float(gap) * scale;
    return m;
}

float FontLibrary::kerning(FontFace f, int px, uint32_t left, uint32_t right) {
    Face* fc = face(f);
    if (!fc) return 0;
    float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, float(px));
    return float(stbtt_GetCodepointKernAdvance(&fc->info, int(left), int(right))) * scale;
}

const Glyph& FontLibrary::glyph(FontFace f, int px, uint32_t cp) {
    px = std::clamp(px, 1, 512);
    // The code point takes the low 24 bits, the size starts at bit 24 and the face at bit 40; the
    // clamp above keeps the size within its field. Bold, 16 pixels, 'A' gives 0x10010000041.
    uint64_t key = (uint64_t(f) << 40) | (uint64_t(px) << 24) | (cp & 0xFFFFFF);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Face* fc = face(f);
    if (!fc) return empty_;
    float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, float(px));
    int index = stbtt_FindGlyphIndex(&fc->info, int(cp));
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&fc->info, index, &advance, &bearing);
    g.advance = float(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&fc->info, index, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    const int W = atlas_->width, H = atlas_->height;
    // (A glyph taller than an atlas holding only the patch is not drawn.)
    if (w > 0 && h > 0 && w + 2 < W && h + WhitePatch + 3 <= H) {
        // Each glyph keeps one clear pixel around it. With W = 64, a 14-pixel glyph at column 50
        // needs 65, so it opens a new shelf.
        if (penX_ + w + 1 > W) {
            penX_ = 1;
            penY_ += shelf_ + 1;
            shelf_ = 0;
        }
        if (penY_ + h + 1 > H) {
            // Full: it starts again, and text laid out before is laid out again.
            reset();
            // This recurses once at most: on a fresh atlas the lowest start is row 6, and the size
            // test above already ensured that h + 7 fits.
            return glyph(f, px, cp);
        }
        stbtt_MakeGlyphBitmap(&fc->info, atlas_->pixels.data() + size_t(penY_) * size_t(W) + size_t(penX_), w,
                              h, W, scale, scale, index);
        // Sent with its clear border, which linear filtering reads.
        atlas_->changed({penX_ - 1, penY_ - 1, w + 2, h + 2});
        // Row 0 of the atlas is the top of the bitmap; the quad's bottom takes the last row.
        g.uvMin = {float(penX_) / W, float(penY_ + h) / H};
        g.uvMax = {float(penX_ + w) / W, float(penY_) / H};
        // The bitmap box has y pointing down, so its bottom edge y1 is negated: a descender
        // reaching 3 pixels below the baseline gives -3.
        g.offset = {float(x0), -float(y1)};
        g.size = {float(w), float(h)};
        g.visible = true;
        penX_ += w + 1;
        shelf_ = std::max(shelf_, h);
    }
    // Glyphs without pixels, such as a space, are cached as well, invisible but with their
    // advance. Rehashing leaves references to map elements valid.
    return glyphs_.emplace(key, g).first->second;
}

} // namespace peel
