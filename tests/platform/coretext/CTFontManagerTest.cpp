// Font lookup by family with fallback for Chinese text, registration of font
// files, and glyph rasterisation, on the fonts the system has installed
// (DejaVu and WenQuanYi Micro Hei, which the setup script installs).
#include "platform/coretext/CTFontManager.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorel {
namespace {

// Font objects are checked from the family name down to the pixels. Each test builds its own
// manager, asks it for a font, and from there reaches a face, either the primary one or the one
// picked for a character. The face turns a character into a glyph index, with 0 for a character it
// lacks, and the index into a bitmap. The expected family names and sizes are those of the
// installed fonts, so the tests need these fonts present. ASSERT is used where later lines
// dereference or index the result, EXPECT where the test can go on.
TEST(CTFontManager, FindsFamiliesByNameAndWeight)
{
    CTFontManager manager;
    struct Row {
        const char* family;
        bool bold;
        const char* expectedFamily;
    };
    const Row rows[] = {
        { "DejaVu Sans", false, "DejaVu Sans" },
        { "DejaVu Sans", true, "DejaVu Sans" },
        { "DejaVu Serif", false, "DejaVu Serif" },
        { "DejaVu Sans Mono", false, "DejaVu Sans Mono" },
        { "WenQuanYi Micro Hei", false, "WenQuanYi Micro Hei" },
        { "sans-serif", false, "DejaVu Sans" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.family << (row.bold ? " bold" : ""));
        const auto font = manager.createFont(row.family, 16, row.bold);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(row.expectedFamily, font->familyName());
        EXPECT_FLOAT_EQ(16, font->size());
        // The metric bounds are loose on purpose: an ascent over half the size of 16 and a line
        // height under twice the size hold for every family in the table.
        EXPECT_GT(font->ascent(), 8);
        EXPECT_GT(font->descent(), 1);
        EXPECT_LT(font->lineHeight(), 32);
    }
    const auto regular = manager.createFont("DejaVu Sans", 16, false);
    const auto bold = manager.createFont("DejaVu Sans", 16, true);
    // Both fonts report the family "DejaVu Sans", so the file path is what tells the two faces
    // apart.
    EXPECT_NE(regular->primaryFace()->path(), bold->primaryFace()->path()) << "bold is its own face";
    EXPECT_EQ(regular, manager.createFont("DejaVu Sans", 16, false)) << "the same request shares the font";
}

TEST(CTFontManager, UnknownFamilyFallsBackToADefaultFace)
{
    CTFontManager manager;
    const auto font = manager.createFont("No Such Family 1f3a", 12);
    ASSERT_NE(nullptr, font);
    // Which family stands in depends on the system, so only its having a name and drawing Latin
    // text is checked.
    EXPECT_FALSE(font->familyName().empty());
    EXPECT_TRUE(font->hasGlyphsForText("FPS: 60"));
}

TEST(CTFontManager, ChineseTextFindsACJKFaceBehindALatinFamily)
{
    CTFontManager manager;
    const auto font = manager.createFont("DejaVu Sans", 16);
    ASSERT_NE(nullptr, font);
    CTFontFace* latin = font->primaryFace();
    for (const char32_t c : { U'帧', U'率' }) {
        SCOPED_TRACE(uint32_t(c));
        EXPECT_EQ(0u, latin->glyphForCharacter(c)) << "DejaVu has no CJK; the test would prove nothing";
        CTFontFace* face = font->faceForCharacter(c);
        ASSERT_NE(nullptr, face);
        EXPECT_NE(latin, face);
        EXPECT_NE(0u, face->glyphForCharacter(c)) << face->familyName() << " draws a box";
    }
    EXPECT_EQ(latin, font->faceForCharacter(U'F')) << "Latin stays in the requested family";
    // The line break at the end must not count as a missing glyph, though nothing is drawn for it.
    EXPECT_TRUE(font->hasGlyphsForText("帧率: 60\n"));
    // A noncharacter no font maps, and a malformed byte sequence.
    EXPECT_FALSE(font->hasGlyphsForText("60 \xf4\x8f\xbf\xbe"));
    // The four bytes above decode to U+10FFFE. Here \xc3 announces a two-byte character and the
    // text ends before its second byte.
    EXPECT_FALSE(font->hasGlyphsForText("60 \xc3"));
}

TEST(CTFontManager, RegistersAFontFileAndNamesItsFamily)
{
    test::TempDir dir;
    CTFontManager manager;
    const auto system = manager.createFont("DejaVu Serif", 12);
    ASSERT_NE(nullptr, system);
    const std::filesystem::path copy = dir.path() / "game-font.ttf";
    std::filesystem::copy_file(system->primaryFace()->path(), copy);
    test::writeFile(dir.path() / "not-a-font.ttf", "these bytes are no font at all");

    struct Row {
        std::filesystem::path path;
        const char* family;
    };
    // Only the first row is a font. Wrong content, a missing file and a directory must each give
    // an empty family name.
    const Row rows[] = {
        { copy, "DejaVu Serif" },
        { dir.path() / "not-a-font.ttf", "" },
        { dir.path() / "missing.ttf", "" },
        { dir.path(), "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.string());
        EXPECT_EQ(row.family, manager.registerFontsForURL(row.path));
    }
    // The family now has two files, the system's and the registered copy, and three registrations
    // have failed since. The lookup must still succeed; which file serves it is left open.
    const auto font = manager.createFont("DejaVu Serif", 12);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("DejaVu Serif", font->familyName());
}

TEST(CTFontManager, RasterisedGlyphsHaveInkInsideTheirBox)
{
    CTFontManager manager;
    const auto font = manager.createFont("DejaVu Sans", 32);
    ASSERT_NE(nullptr, font);
    struct Row {
        char32_t character;
        bool below; // whether the ink goes under the baseline
    };
    // Ideographs sit a little below the Latin baseline.
    const Row rows[] = { { U'H', false }, { U'g', true }, { U'帧', true }, { U'.', false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(uint32_t(row.character));
        CTFontFace* face = font->faceForCharacter(row.character);
        ASSERT_NE(nullptr, face);
        const CTGlyphBitmap bitmap = face->rasterizeGlyph(face->glyphForCharacter(row.character));
        ASSERT_GT(bitmap.width, 0);
        ASSERT_GT(bitmap.height, 0);
        // One coverage byte per pixel with no padding between rows: the index in inkAt below
        // relies on this, and max_element needs the non-empty buffer.
        ASSERT_EQ(size_t(bitmap.width) * size_t(bitmap.height), bitmap.coverage.size());
        // The box: from the pen to one em right, from the ascent down to the descent.
        EXPECT_GE(bitmap.left, -1);
        EXPECT_LE(bitmap.left + bitmap.width, 33);
        EXPECT_LE(bitmap.top, int(std::ceil(face->ascent())));
        EXPECT_GE(bitmap.top - bitmap.height, -int(std::ceil(face->descent())));
        // The top counts upwards from the baseline, so top minus height is the bottom edge: top 18
        // and height 25 give -7, seven pixels under. An edge at -1 still counts as resting on the
        // baseline.
        EXPECT_EQ(row.below, bitmap.top - bitmap.height < -1);
        EXPECT_EQ(255, *std::max_element(bitmap.coverage.begin(), bitmap.coverage.end())) << "solid stems";
        // Every edge row and column of the bitmap has some ink (FreeType crops to it).
        auto inkAt = [&](int x, int y) { return bitmap.coverage[size_t(y) * size_t(bitmap.width) + size_t(x)] > 0; };
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < bitmap.width; ++x) {
            top = top || inkAt(x, 0);
            bottom = bottom || inkAt(x, bitmap.height - 1);
        }
        for (int y = 0; y < bitmap.height; ++y) {
            left = left || inkAt(0, y);
            right = right || inkAt(bitmap.width - 1, y);
        }
        EXPECT_TRUE(top && bottom && left && right);
    }
    CTFontFace* latin = font->primaryFace();
    // Kept out of the table, since the loop demands a width and height above zero.
    EXPECT_TRUE(latin->rasterizeGlyph(latin->glyphForCharacter(U' ')).coverage.empty()) << "a space has no ink";
}

// An emoji comes from the colour emoji font even behind a family with a
// glyph of its own for it (DejaVu Sans draws U+1F600 in outline), in the
// emoji's own colours at the size asked for.
TEST(CTFontManager, EmojiComeFromTheColourFontInTheirOwnColours)
{
    CTFontManager manager;
    const auto font = manager.createFont("DejaVu Sans", 32);
    ASSERT_NE(nullptr, font);
    const char32_t grin = U'\U0001F600';
    EXPECT_EQ("DejaVu Sans", font->faceForCharacter(grin)->familyName()) << "as text, the family's own glyph";
    // With true as the second argument the colour font is preferred; without it, the same
    // character stayed in the text family above.
    CTFontFace* face = font->faceForCharacter(grin, true);
    ASSERT_NE(nullptr, face);
    ASSERT_EQ("Noto Color Emoji", face->familyName());
    EXPECT_EQ(font->primaryFace(), font->faceForCharacter(U'H', true)) << "no emoji in the colour font: the text face";

    const CTGlyphBitmap& bitmap = face->rasterizeGlyph(face->glyphForCharacter(grin));
    ASSERT_TRUE(bitmap.isColor());
    EXPECT_TRUE(bitmap.coverage.empty());
    ASSERT_TRUE(bitmap.isComplete());
    // Scaled from the font's one bitmap size (136 x 128 at 109 pixels per em).
    EXPECT_NEAR(32 * 136 / 109.0, bitmap.width, 1.5);
    // At size 32 the expected box is about 39.9 by 37.6 pixels, so widths of 39 to 41 and heights
    // of 37 to 39 pass.
    EXPECT_NEAR(32 * 128 / 109.0, bitmap.height, 1.5);
    EXPECT_LE(bitmap.top, int(std::ceil(face->ascent())) + 1);
    EXPECT_GE(bitmap.top - bitmap.height, -int(std::ceil(face->descent())) - 1);

    int yellow = 0, dark = 0, premultiplied = 0;
    // Pixels are four bytes in the order red, green, blue, alpha.
    for (size_t i = 0; i < bitmap.color.size(); i += 4) {
        const uint8_t r = bitmap.color[i], g = bitmap.color[i + 1], b = bitmap.color[i + 2], a = bitmap.color[i + 3];
        // Premultiplied channels never exceed their alpha: full red at alpha 128 is stored as 128,
        // where a straight 255 would fail. Each true comparison adds 1.
        premultiplied += r <= a && g <= a && b <= a;
        // Only opaque pixels are classed by colour, because there premultiplying leaves the
        // channels unchanged.
        yellow += a == 255 && r > 200 && g > 140 && b < 100;
        dark += a == 255 && r < 140 && g < 100 && b < 80;
    }
    EXPECT_EQ(int(bitmap.color.size() / 4), premultiplied);
    EXPECT_GT(yellow, bitmap.width * bitmap.height / 4) << "the face";
    EXPECT_GT(dark, 10) << "eyes and mouth";
    EXPECT_EQ(bitmap.color, face->rasterizeGlyph(face->glyphForCharacter(grin), 2).color)
        << "a colour glyph has no outline to stroke: stroked, it draws as filled";
}

} // namespace
} // namespace vorel
