// CTFontFace: one face of a font file opened at one size in pixels per em: its
// vertical metrics, which characters it has glyphs for, the HarfBuzz font that
// shapes with it, and the bitmaps of its glyphs: coverage, or the glyph's own
// colours for a colour font (emoji). A face may be drawn slanted (the italic
// text matrix) or synthetically emboldened, as the platform does for a family
// without an italic or bold face. A face whose glyphs are bitmaps of fixed
// sizes (the colour emoji font) is drawn from its nearest size, scaled.
// REQUIRES: main thread only (FreeType faces are not shared between threads).
#pragma once

#include "platform/coretext/CTGlyphBitmap.h"
#include "platform/coretext/FontHandles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vorel {

// How a face is drawn beyond its outlines.
struct CTFontSynthesis {
    bool oblique { false }; // slanted by the italic text matrix
    bool embolden { false }; // outlines widened (fontconfig's FC_EMBOLDEN)
};

class CTFontFace {
public:
    // The italic text matrix's shear: tan 10 degrees.
    static constexpr float obliqueShear = 0.17632698f;

    // Opens face `index` of the file at `path` at `pixelSize` pixels per em;
    // null when FreeType cannot read it. `library` must outlive the face.
    static std::unique_ptr<CTFontFace> create(
        FT_Library library, const std::string& path, int index, float pixelSize, CTFontSynthesis synthesis = {});
    ~CTFontFace();

    const std::string& path() const { return m_path; }
    std::string familyName() const;
    // The PostScript name; empty when the font has none.
    std::string postScriptName() const;
    float pixelSize() const { return m_pixelSize; }
    const CTFontSynthesis& synthesis() const { return m_synthesis; }
    // Distances from the baseline up to the top of the tallest glyphs and down
    // to the bottom of the lowest (both positive), and the gap between lines.
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float leading() const { return m_leading; }
    // What emboldening adds to every glyph's advance (0 when not emboldened).
    float syntheticAdvance() const { return m_emboldenStrength; }

    // The glyph for the character `c`; 0 when the face has none.
    uint32_t glyphForCharacter(char32_t c) const;
    // The shaping font; owned by the face.
    hb_font_t* harfBuzzFont() const { return m_font.get(); }
    // The glyph's bitmap, in colour in a colour font; empty for a glyph
    // without ink (a space) or one FreeType cannot render. With
    // `strokeWidth` > 0 the coverage of the outline stroked that wide (round
    // caps and joins) instead of filled; a colour or bitmap glyph has no
    // outline and is drawn as it is. Bitmaps are kept per glyph and stroke
    // width while the face lives.
    const CTGlyphBitmap& rasterizeGlyph(uint32_t glyph, float strokeWidth = 0) const;

private:
    CTFontFace(FreeTypeFace face, HarfBuzzFont font, std::string path, float pixelSize, float bitmapScale,
        CTFontSynthesis synthesis);
    CTGlyphBitmap renderGlyph(uint32_t glyph, float strokeWidth) const;

    FreeTypeFace m_face;
    HarfBuzzFont m_font;
    std::string m_path;
    float m_pixelSize;
    CTFontSynthesis m_synthesis;
    // Glyph bitmaps of a fixed-size face are drawn this many times their size.
    float m_bitmapScale;
    float m_emboldenStrength { 0 };
    float m_ascent { 0 };
    float m_descent { 0 };
    float m_leading { 0 };
    mutable std::unordered_map<uint64_t, CTGlyphBitmap> m_glyphs;
};

} // namespace vorel
