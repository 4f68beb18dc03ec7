// DejaVu Sans as the tests' font, read through FreeType directly for the
// reference metrics, advances and glyph coverage the text system must match.
#pragma once

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFontManager.h"
#include "platform/coretext/FontHandles.h"

#include FT_ADVANCES_H

#include <gtest/gtest.h>
#include <string>

namespace vorel::test {

inline std::string dejaVuSansPath()
{
    const auto font = CTFontManager::shared().createFont("DejaVu Sans", 16);
    return font && font->primaryFace() ? font->primaryFace()->path() : std::string();
}

// FreeType's own reading of DejaVu Sans at one pixel size, with the light
// hinting text uses.
class FreeTypeReference {
public:
    explicit FreeTypeReference(float pixelSize)
    {
        FT_Library library = nullptr;
        EXPECT_EQ(0, FT_Init_FreeType(&library));
        m_library.reset(library);
        FT_Face face = nullptr;
        EXPECT_EQ(0, FT_New_Face(library, dejaVuSansPath().c_str(), 0, &face));
        m_face.reset(face);
        FT_Set_Char_Size(face, 0, FT_F26Dot6(pixelSize * 64), 72, 72);
    }
    float ascent() const { return float(m_face->size->metrics.ascender) / 64; }
    float descent() const { return float(-m_face->size->metrics.descender) / 64; }
    float advance(char32_t c) const
    {
        FT_Fixed advance = 0;
        FT_Get_Advance(m_face.get(), FT_Get_Char_Index(m_face.get(), c), FT_LOAD_TARGET_LIGHT, &advance);
        return float(advance) / 65536;
    }
    FT_GlyphSlot render(char32_t c) const
    {
        FT_Load_Char(m_face.get(), c, FT_LOAD_TARGET_LIGHT);
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_LIGHT);
        return m_face->glyph;
    }

private:
    FreeTypeLibrary m_library;
    FreeTypeFace m_face;
};

} // namespace vorel::test
