/*
 * Reads font files on demand and bakes glyphs into one shared atlas image. glyph() is the centre:
 * it looks in glyphs_, and on a miss gets a face, packs the bitmap from left to right on shelves
 * stacked from row 0 on, and stores the result. penX_, penY_ and shelf_ mark the next free place
 * and must agree with the pixels and with glyphs_. The image's version tells that pixels changed,
 * generation_ that texture coordinates handed out earlier no longer hold.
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

struct FontLibrary::Face {
    // info keeps a pointer into these bytes and copies nothing, so they must stay unchanged and in
    // place as long as info is used.
    std::string data; // the whole file, as read
    stbtt_fontinfo info{};
    bool tried = false, ok = false;
};

namespace {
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
    for (int i = 0; i < 4; ++i)
        faces_.push_back(std::make_unique<Face>());
    // The regular face is read now (it says whether text can be drawn at all);
    // the others when text first asks for them.
    load(FontFace::Regular);
    atlas_ = std::make_shared<UiImage>();
    maxAtlas_ = std::max(64, atlasSize);
    // With 1024 the atlas goes 256, 512, 1024. With 300 it stays at 256, since doubling would pass
    // the limit.
    clearAtlas(std::min(maxAtlas_, FirstAtlas));
}

void FontLibrary::clearAtlas(int size) {
    atlas_->width = atlas_->height = size;
    // White everywhere: glyph coverage goes into alpha, so the quad's colour tints it.
    // One clear pixel, then the filled part copied onto the rest, doubling each time.
    std::vector<uint8_t>& px = atlas_->rgba;
    const size_t n = size_t(size) * size_t(size) * 4;
    px.resize(n);
    const uint8_t clear[4] = {255, 255, 255, 0};
    std::memcpy(px.data(), clear, sizeof clear);
    for (size_t done = sizeof clear; done < n; done *= 2)
        std::memcpy(px.data() + done, px.data(), std::min(done, n - done));
}

bool FontLibrary::growAtlas() {
    const int old = atlas_->width;
    if (old * 2 > maxAtlas_) return false;
    std::vector<uint8_t> before = std::move(atlas_->rgba);
    atlas_->rgba = {};
    clearAtlas(old * 2);
    const size_t row = size_t(old) * 4;
    // A new row is twice as long, hence the doubled step in the target. The old pixels land in the
    // corner at row 0, so penX_, penY_ and shelf_ still hold and packing goes on from there.
    for (size_t y = 0; y < size_t(old); ++y)
        std::memcpy(atlas_->rgba.data() + y * row * 2, before.data() + y * row, row);
    // The glyphs keep their pixels; in an atlas twice as wide they span half the texture coordinates.
    for (auto& [key, g] : glyphs_) {
        g.uvMin *= 0.5f;
        g.uvMax *= 0.5f;
    }
    ++generation_;
    ++atlas_->version;
    return true;
}

// Defined here, where Face is complete, as the unique_ptrs in faces_ need that to delete it.
FontLibrary::~FontLibrary() = default;

bool FontLibrary::available() const {
    return faces_[0]->ok;
}

FontLibrary::Face* FontLibrary::load(FontFace f) {
    Face& face = *faces_[size_t(f)];
    if (face.tried) return &face;
    face.tried = true;
    std::string path = directory_ + "/" + faceFile(f);
    std::string why;
    if (auto bytes = readRegularFile(path, why)) {
        face.data = std::move(*bytes);
        // Taken after the move, since moving a string can change where its bytes lie.
        auto* font = reinterpret_cast<const unsigned char*>(face.data.data());
        int offset = stbtt_GetFontOffsetForIndex(font, 0);
        face.ok = offset >= 0 && stbtt_InitFont(&face.info, font, offset) != 0;
    }
    if (!face.ok && f == FontFace::Regular)
        logError(cat("UI: cannot read the font ", path, "; text will not be drawn"));
    return &face;
}

// A missing bold italic falls back to bold and then to regular, the others straight to regular;
// null when that is missing too.
FontLibrary::Face* FontLibrary::face(FontFace f) {
    Face* wanted = load(f);
    if (wanted->ok) return wanted;
    if (f == FontFace::BoldItalic && load(FontFace::Bold)->ok) return faces_[size_t(FontFace::Bold)].get();
    return faces_[0]->ok ? faces_[0].get() : nullptr;
}

void FontLibrary::reset() {
    glyphs_.clear();
    // The colour bytes stay white from clearAtlas, so clearing the alpha of each pixel is enough.
    for (size_t i = 3; i < atlas_->rgba.size(); i += 4)
        atlas_->rgba[i] = 0;
    penX_ = penY_ = 1;
    shelf_ = 0;
    ++generation_;
    ++atlas_->version;
}

FontMetrics FontLibrary::metrics(FontFace f, int px) {
    FontMetrics m;
    Face* fc = face(f);
    if (!fc) return m;
    float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&fc->info, &ascent, &descent, &gap);
    m.ascent = float(ascent) * scale;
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
    // The codepoint takes bits 0 to 23, the size starts at 24 and the face at 40. The size is at
    // most 512 and needs 10 bits, so it cannot reach the face.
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
    // An empty box, as for a space, skips the baking and caches just the advance. The size check
    // also ends the retry below: on an empty atlas, a glyph that passes it fits at pen 1, 1.
    if (w > 0 && h > 0 && w + 2 < W && h + 2 < H) {
        // With W 256, penX_ 250 and w 10 the sum is 261, so a new shelf begins past the tallest
        // glyph of this one. The extra 1 keeps a clear pixel between glyphs.
        if (penX_ + w + 1 > W) {
            penX_ = 1;
            penY_ += shelf_ + 1;
            shelf_ = 0;
        }
        if (penY_ + h + 1 > H) {
            // Full: a larger atlas while it may grow, else a fresh one; text
            // laid out before is laid out again either way.
            if (!growAtlas()) reset();
            return glyph(f, px, cp);
        }
        std::vector<unsigned char> bitmap(size_t(w) * size_t(h));
        stbtt_MakeGlyphBitmap(&fc->info, bitmap.data(), w, h, w, scale, scale, index);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                atlas_->rgba[(size_t(penY_ + y) * W + size_t(penX_ + x)) * 4 + 3] = bitmap[size_t(y) * w + x];
        // Row 0 of the atlas is the top of the bitmap; the quad's bottom takes the last row.
        g.uvMin = {float(penX_) / W, float(penY_ + h) / H};
        g.uvMax = {float(penX_ + w) / W, float(penY_) / H};
        // y1 counts downwards from the baseline: a bitmap reaching 3 pixels below it has y1 = 3
        // and an offset of -3.
        g.offset = {float(x0), -float(y1)};
        g.size = {float(w), float(h)};
        g.visible = true;
        penX_ += w + 1;
        shelf_ = std::max(shelf_, h);
        ++atlas_->version;
    }
    return glyphs_.emplace(key, g).first->second;
}

} // namespace peel
