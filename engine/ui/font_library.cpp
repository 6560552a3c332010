#include "engine/ui/font_library.h"

#include <algorithm>
#include <cmath>
#include "engine/core/log.h"
#include "engine/scene/regular_file.h"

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
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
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

FontLibrary::FontLibrary(std::string directory, int atlasSize) {
    for (int i = 0; i < 4; ++i) {
        auto face = std::make_unique<Face>();
        std::string path = directory + "/" + faceFile(FontFace(i));
        std::string why;
        if (auto bytes = readRegularFile(path, why)) {
            face->data.assign(bytes->begin(), bytes->end());
            int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
            face->ok = offset >= 0 && stbtt_InitFont(&face->info, face->data.data(), offset) != 0;
        }
        if (!face->ok && i == 0) logError(cat("UI: cannot read the font ", path, "; text will not be drawn"));
        faces_.push_back(std::move(face));
    }
    atlas_ = std::make_shared<UiImage>();
    atlas_->width = atlas_->height = std::max(64, atlasSize);
    atlas_->rgba.assign(size_t(atlas_->width) * size_t(atlas_->height) * 4, 0);
    // White everywhere: glyph coverage goes into alpha, so the quad's colour tints it.
    for (size_t i = 0; i < atlas_->rgba.size(); i += 4)
        atlas_->rgba[i] = atlas_->rgba[i + 1] = atlas_->rgba[i + 2] = 255;
}

FontLibrary::~FontLibrary() = default;

bool FontLibrary::available() const {
    return faces_[0]->ok;
}

FontLibrary::Face* FontLibrary::face(FontFace f) {
    Face* wanted = faces_[size_t(f)].get();
    if (wanted->ok) return wanted;
    if (f == FontFace::BoldItalic && faces_[size_t(FontFace::Bold)]->ok)
        return faces_[size_t(FontFace::Bold)].get();
    return faces_[0]->ok ? faces_[0].get() : nullptr;
}

void FontLibrary::reset() {
    glyphs_.clear();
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
    if (w > 0 && h > 0 && w + 2 < W && h + 2 < H) {
        if (penX_ + w + 1 > W) {
            penX_ = 1;
            penY_ += shelf_ + 1;
            shelf_ = 0;
        }
        if (penY_ + h + 1 > H) {
            // Full: start a fresh atlas; text laid out before is laid out again.
            reset();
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
