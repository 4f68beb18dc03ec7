// One FreeType face at one size, with the HarfBuzz font over it. Glyphs are
// loaded with light hinting: it sharpens stems vertically only, so advances
// stay those of the unhinted outline and text measured at one scale lines up
// with text drawn at another. Colour fonts are loaded with their colours
// (FreeType's colour bitmaps and layers); a face of fixed-size bitmaps is
// opened at its nearest size and its metrics and bitmaps scaled from there.
#include "platform/coretext/CTFontFace.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <hb-ft.h>
#include <hb-ot.h>
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

namespace vorel {

namespace {

constexpr FT_Int32 loadFlags = FT_LOAD_TARGET_LIGHT;
constexpr float fixedPointScale = 64.0f;

// Pixel sizes past these are no text a label can show, and FreeType's 26.6
// sizes overflow long before the upper bound's square does.
constexpr float minimumPixelSize = 1;
constexpr float maximumPixelSize = 2048;
// A stroke wider than a few ems is no outline any more; it also bounds the
// stroked bitmap.
constexpr float maximumStrokeEms = 4;
// Glyph bitmaps kept per face; a face showing more distinct glyphs than this
// (a long CJK text) starts over rather than grow.
constexpr size_t maximumCachedGlyphs = 2048;

struct GlyphDeleter {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
using OwnedGlyph = std::unique_ptr<FT_GlyphRec_, GlyphDeleter>;

struct StrokerDeleter {
    void operator()(FT_Stroker stroker) const { FT_Stroker_Done(stroker); }
};
using OwnedStroker = std::unique_ptr<FT_StrokerRec_, StrokerDeleter>;

CTGlyphBitmap copyBitmap(const FT_Bitmap& source, int left, int top)
{
    CTGlyphBitmap bitmap;
    const bool gray = source.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = source.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool color = source.pixel_mode == FT_PIXEL_MODE_BGRA;
    // FreeType's renderers write rows top-down (a positive pitch); anything
    // else comes from a bitmap font format we do not draw.
    if ((!gray && !mono && !color) || !source.width || !source.rows || source.pitch <= 0)
        return bitmap;
    bitmap.left = left;
    bitmap.top = top;
    bitmap.width = int(source.width);
    bitmap.height = int(source.rows);
    if (color) {
        // Premultiplied BGRA from FreeType, kept as premultiplied RGBA.
        bitmap.color.resize(size_t(bitmap.width) * size_t(bitmap.height) * 4);
        for (int y = 0; y < bitmap.height; ++y) {
            const unsigned char* row = source.buffer + ptrdiff_t(y) * source.pitch;
            uint8_t* out = bitmap.color.data() + size_t(y) * size_t(bitmap.width) * 4;
            for (int x = 0; x < bitmap.width; ++x, row += 4, out += 4) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
                out[3] = row[3];
            }
        }
        return bitmap;
    }
    bitmap.coverage.resize(size_t(bitmap.width) * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const unsigned char* row = source.buffer + ptrdiff_t(y) * source.pitch;
        uint8_t* out = bitmap.coverage.data() + size_t(y) * size_t(bitmap.width);
        for (int x = 0; x < bitmap.width; ++x)
            out[x] = gray ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    }
    return bitmap;
}

// The fixed size a bitmap face draws `pixelSize` from: the smallest at
// least that large, so that glyphs are scaled down, else the largest.
int nearestFixedSize(FT_Face face, float pixelSize)
{
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Pos ppem = face->available_sizes[i].y_ppem;
        if (ppem <= 0)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const FT_Pos bestPpem = face->available_sizes[best].y_ppem;
        const bool fits = float(ppem) >= pixelSize * fixedPointScale;
        const bool bestFits = float(bestPpem) >= pixelSize * fixedPointScale;
        if (fits ? !bestFits || ppem < bestPpem : !bestFits && ppem > bestPpem)
            best = i;
    }
    return best;
}

// The HarfBuzz font that shapes with `face`. A scalable face's goes through
// FreeType, at the size set on it. A bitmap face has no units per em for
// FreeType and its advances there are those of the fixed size, so HarfBuzz
// reads the font's own tables (the file mapped, not copied) at `pixelSize`.
HarfBuzzFont shapingFont(FT_Face face, const std::string& path, int index, float pixelSize, FT_Int32 flags)
{
    if (FT_IS_SCALABLE(face)) {
        HarfBuzzFont font(hb_ft_font_create_referenced(face));
        hb_ft_font_set_load_flags(font.get(), flags);
        return font;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob)
        return {};
    hb_face_t* shapingFace = hb_face_create(blob, unsigned(index));
    hb_blob_destroy(blob);
    const bool usable = hb_face_get_upem(shapingFace) && hb_face_get_glyph_count(shapingFace);
    HarfBuzzFont font(usable ? hb_font_create(shapingFace) : nullptr);
    hb_face_destroy(shapingFace);
    if (!font)
        return {};
    const int scale = int(std::lround(pixelSize * fixedPointScale));
    hb_font_set_scale(font.get(), scale, scale);
    return font;
}

FT_Int32 glyphLoadFlags(FT_Face face)
{
    return FT_HAS_COLOR(face) ? loadFlags | FT_LOAD_COLOR : loadFlags;
}

} // namespace

std::unique_ptr<CTFontFace> CTFontFace::create(
    FT_Library library, const std::string& path, int index, float pixelSize, CTFontSynthesis synthesis)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!library)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face)) {
        vorel::log(LogLevel::Error, "Font: cannot open face %d of %s", index, path.c_str());
        return nullptr;
    }
    FreeTypeFace owned(face);
    // NaN fails the comparison and takes the smallest size.
    const float size = pixelSize >= minimumPixelSize ? std::min(pixelSize, maximumPixelSize) : minimumPixelSize;
    float bitmapScale = 1;
    if (FT_IS_SCALABLE(face)) {
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size * fixedPointScale), 72, 72))
            return nullptr;
    } else {
        const int fixedSize = nearestFixedSize(face, size);
        if (fixedSize < 0 || FT_Select_Size(face, fixedSize))
            return nullptr;
        bitmapScale = size * fixedPointScale / float(face->available_sizes[fixedSize].y_ppem);
    }
    if (synthesis.oblique) {
        FT_Matrix shear { 0x10000, FT_Fixed(obliqueShear * 0x10000), 0, 0x10000 };
        FT_Set_Transform(face, &shear, nullptr);
    }
    HarfBuzzFont font = shapingFont(face, path, index, size, glyphLoadFlags(face));
    if (!font) {
        vorel::log(LogLevel::Error, "Font: cannot shape with face %d of %s", index, path.c_str());
        return nullptr;
    }
    return std::unique_ptr<CTFontFace>(
        new CTFontFace(std::move(owned), std::move(font), path, size, bitmapScale, synthesis));
}

CTFontFace::CTFontFace(FreeTypeFace face, HarfBuzzFont font, std::string path, float pixelSize, float bitmapScale,
    CTFontSynthesis synthesis)
    : m_face(std::move(face))
    , m_font(std::move(font))
    , m_path(std::move(path))
    , m_pixelSize(pixelSize)
    , m_synthesis(synthesis)
    , m_bitmapScale(bitmapScale)
{
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    m_ascent = float(metrics.ascender) / fixedPointScale * m_bitmapScale;
    m_descent = float(-metrics.descender) / fixedPointScale * m_bitmapScale;
    m_leading = std::max(0.0f, float(metrics.height) / fixedPointScale * m_bitmapScale - m_ascent - m_descent);
    // FreeType's own synthetic bold strength (FT_GlyphSlot_Embolden): 1/24 em.
    if (synthesis.embolden && FT_IS_SCALABLE(m_face.get()))
        m_emboldenStrength = std::round(float(FT_MulFix(m_face->units_per_EM, metrics.y_scale)) / 24) / fixedPointScale;
}

CTFontFace::~CTFontFace() = default;

std::string CTFontFace::familyName() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_face->family_name ? m_face->family_name : "";
}

std::string CTFontFace::postScriptName() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const char* name = FT_Get_Postscript_Name(m_face.get());
    return name ? name : "";
}

uint32_t CTFontFace::glyphForCharacter(char32_t c) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return FT_Get_Char_Index(m_face.get(), FT_ULong(c));
}

const CTGlyphBitmap& CTFontFace::rasterizeGlyph(uint32_t glyph, float strokeWidth) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const float stroke
        = std::isfinite(strokeWidth) && strokeWidth > 0 ? std::min(strokeWidth, m_pixelSize * maximumStrokeEms) : 0;
    const uint64_t key = uint64_t(glyph) << 32 | std::bit_cast<uint32_t>(stroke);
    if (auto found = m_glyphs.find(key); found != m_glyphs.end())
        return found->second;
    if (m_glyphs.size() >= maximumCachedGlyphs)
        m_glyphs.clear();
    return m_glyphs.emplace(key, renderGlyph(glyph, stroke)).first->second;
}

CTGlyphBitmap CTFontFace::renderGlyph(uint32_t glyph, float strokeWidth) const
{
    FT_Face face = m_face.get();
    if (FT_Load_Glyph(face, glyph, glyphLoadFlags(face)))
        return {};
    FT_GlyphSlot slot = face->glyph;
    if (m_emboldenStrength > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Pos strength = FT_Pos(m_emboldenStrength * fixedPointScale);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    }
    if (strokeWidth <= 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT))
            return {};
        CTGlyphBitmap bitmap = copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
        return m_bitmapScale == 1 ? bitmap : scaleGlyphBitmap(bitmap, m_bitmapScale);
    }
    FT_Stroker rawStroker = nullptr;
    if (FT_Stroker_New(slot->library, &rawStroker))
        return {};
    OwnedStroker stroker(rawStroker);
    FT_Stroker_Set(stroker.get(), FT_Fixed(strokeWidth / 2 * fixedPointScale), FT_STROKER_LINECAP_ROUND,
        FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph rawGlyph = nullptr;
    if (FT_Get_Glyph(slot, &rawGlyph))
        return {};
    // FT_Glyph_Stroke and FT_Glyph_To_Bitmap replace the glyph they are given,
    // freeing the old one; on failure it is left as it was.
    if (FT_Glyph_Stroke(&rawGlyph, stroker.get(), 1)
        || FT_Glyph_To_Bitmap(&rawGlyph, FT_RENDER_MODE_LIGHT, nullptr, 1)) {
        FT_Done_Glyph(rawGlyph);
        return {};
    }
    OwnedGlyph owned(rawGlyph);
    const auto* bitmapGlyph = reinterpret_cast<const FT_BitmapGlyphRec*>(owned.get());
    return copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top);
}

} // namespace vorel
