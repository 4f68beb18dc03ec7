// CTFontFace: one face of a font file opened at one size in pixels per em: its
// vertical metrics, which characters it has glyphs for, the HarfBuzz font that
// shapes with it, and the coverage bitmaps of its glyphs.
// REQUIRES: main thread only (FreeType faces are not shared between threads).
#pragma once

#include "platform/coretext/FontHandles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

// A glyph's ink as 8-bit coverage, rows top-down. The bitmap's top-left pixel
// is `left` pixels right of the pen and `top` pixels above the baseline.
struct CTGlyphBitmap {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> coverage;
};

class CTFontFace {
public:
    // Opens face `index` of the file at `path` at `pixelSize` pixels per em;
    // null when FreeType cannot read it. `library` must outlive the face.
    static std::unique_ptr<CTFontFace> create(FT_Library library, const std::string& path, int index, float pixelSize);

    const std::string& path() const { return m_path; }
    std::string familyName() const;
    float pixelSize() const { return m_pixelSize; }
    // Distances from the baseline up to the top of the tallest glyphs and down
    // to the bottom of the lowest (both positive), and the gap between lines.
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float leading() const { return m_leading; }

    // The glyph for the character `c`; 0 when the face has none.
    uint32_t glyphForCharacter(char32_t c) const;
    // The shaping font; owned by the face.
    hb_font_t* harfBuzzFont() const { return m_font.get(); }
    // The glyph's coverage; empty for a glyph without ink (a space) or one
    // FreeType cannot render.
    CTGlyphBitmap rasterizeGlyph(uint32_t glyph) const;

private:
    CTFontFace(FreeTypeFace face, std::string path, float pixelSize);

    FreeTypeFace m_face;
    HarfBuzzFont m_font;
    std::string m_path;
    float m_pixelSize;
    float m_ascent { 0 };
    float m_descent { 0 };
    float m_leading { 0 };
};

} // namespace vorel
