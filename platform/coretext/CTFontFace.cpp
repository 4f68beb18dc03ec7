// One FreeType face at one size, with the HarfBuzz font over it. Glyphs are
// loaded with light hinting: it sharpens stems vertically only, so advances
// stay those of the unhinted outline and text measured at one scale lines up
// with text drawn at another.
#include "platform/coretext/CTFontFace.h"

#include "rt2/base/Log.h"

#include <algorithm>
#include <hb-ft.h>

namespace vorel {

namespace {

constexpr FT_Int32 loadFlags = FT_LOAD_TARGET_LIGHT;
constexpr float fixedPointScale = 64.0f;

// Pixel sizes past these are no text a label can show, and FreeType's 26.6
// sizes overflow long before the upper bound's square does.
constexpr float minimumPixelSize = 1;
constexpr float maximumPixelSize = 2048;

} // namespace

std::unique_ptr<CTFontFace> CTFontFace::create(FT_Library library, const std::string& path, int index, float pixelSize)
{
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
    if (FT_IS_SCALABLE(face)) {
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size * fixedPointScale), 72, 72))
            return nullptr;
    } else if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0)) {
        return nullptr;
    }
    return std::unique_ptr<CTFontFace>(new CTFontFace(std::move(owned), path, size));
}

CTFontFace::CTFontFace(FreeTypeFace face, std::string path, float pixelSize)
    : m_face(std::move(face))
    , m_font(hb_ft_font_create_referenced(m_face.get()))
    , m_path(std::move(path))
    , m_pixelSize(pixelSize)
{
    hb_ft_font_set_load_flags(m_font.get(), loadFlags);
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    m_ascent = float(metrics.ascender) / fixedPointScale;
    m_descent = float(-metrics.descender) / fixedPointScale;
    m_leading = std::max(0.0f, float(metrics.height) / fixedPointScale - m_ascent - m_descent);
}

std::string CTFontFace::familyName() const
{
    return m_face->family_name ? m_face->family_name : "";
}

uint32_t CTFontFace::glyphForCharacter(char32_t c) const
{
    return FT_Get_Char_Index(m_face.get(), FT_ULong(c));
}

CTGlyphBitmap CTFontFace::rasterizeGlyph(uint32_t glyph) const
{
    CTGlyphBitmap bitmap;
    if (FT_Load_Glyph(m_face.get(), glyph, loadFlags | FT_LOAD_RENDER))
        return bitmap;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& source = slot->bitmap;
    const bool gray = source.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = source.pixel_mode == FT_PIXEL_MODE_MONO;
    // FreeType's renderers write rows top-down (a positive pitch); anything
    // else comes from a bitmap font format we do not draw.
    if ((!gray && !mono) || !source.width || !source.rows || source.pitch <= 0)
        return bitmap;
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    bitmap.width = int(source.width);
    bitmap.height = int(source.rows);
    bitmap.coverage.resize(size_t(bitmap.width) * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const unsigned char* row = source.buffer + ptrdiff_t(y) * source.pitch;
        uint8_t* out = bitmap.coverage.data() + size_t(y) * size_t(bitmap.width);
        for (int x = 0; x < bitmap.width; ++x)
            out[x] = gray ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    }
    return bitmap;
}

} // namespace vorel
