// Fonts and text without GL: the family map, font paths, the face cache and
// game font files, measuring and cutting against FreeType read directly, and
// the text bitmap against glyphs FreeType renders itself.
#include "FontTestSupport.h"

#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/FontFamilyMap.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/TextMeasure.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

using namespace vorel;
using namespace vorel::test;

namespace {

// Fetches DejaVu Sans through getFontFace, so two calls with equal arguments are answered from the
// shared face cache. The stroke width comes last here but second in the key, which runs size,
// stroke width, family, bold, italic.
std::shared_ptr<const FontFace> dejaVu(float size, bool bold = false, bool italic = false, float strokeWidth = 0)
{
    return getFontFace({ size, strokeWidth, "DejaVu Sans", bold, italic });
}

// The smallest rectangle holding a bitmap's inked pixels. Both edges are inclusive, so ink in
// column 5 alone has width 5 - 5 + 1 = 1, and a left edge of -1 means no ink and width 0.
struct InkBox {
    int left { -1 }, top { -1 }, right { -1 }, bottom { -1 }; // inclusive
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

InkBox inkBox(const TextBitmap& bitmap)
{
    InkBox box;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            // The pixels are packed four bytes each with no padding between rows, and byte 3 is
            // alpha. A pixel with any alpha above zero counts as ink, faint edges included.
            if (!bitmap.pixels[(size_t(y) * size_t(bitmap.width) + size_t(x)) * 4 + 3])
                continue;
            // The first inked pixel sets all four edges. Taking the minimum with the initial -1
            // instead would leave left and top stuck at -1.
            if (box.left < 0) {
                box = { x, y, x, y };
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

class FontTextTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a machine without the font
    // reports this message rather than a string of unrelated mismatches.
    void SetUp() override { ASSERT_FALSE(dejaVuSansPath().empty()) << "DejaVu Sans is not installed"; }
    // Faces and registered font files outlive a single test, so they are dropped here to keep one
    // test's cache entries out of the next one.
    void TearDown() override { clearFontCaches(); }
};

TEST_F(FontTextTest, FamilyMapNamesThePlatformFamilies)
{
    struct Row {
        const char* given;
        const char* expected;
    };
    // The lookup ignores case for SimSun and takes the native spelling as well as backslash
    // escapes. It does not trim: the name with a trailing space comes back unchanged, as does the
    // empty name.
    const Row rows[] = {
        { "SimSun", "Songti SC" },
        { "simsun", "Songti SC" },
        { "SIMSUN", "Songti SC" },
        { "宋体", "Songti SC" },
        { "\\5B8B\\4F53", "Songti SC" },
        { "黑体", "PingFang SC" },
        { "微软雅黑", "PingFang SC" },
        { "Microsoft YaHei", "Microsoft YaHei" },
        { "微軟正黑體", "PingFang TC" },
        { "Microsoft JhengHei", "PingFang TC" },
        { "微軟新細明體", "Songti TC" },
        { "MS MingLiU", "Songti TC" },
        { "SimSun ", "SimSun " },
        { "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(row.expected, mapFontFamily(row.given));
    }
}

TEST_F(FontTextTest, MappedFamiliesResolveToAChineseFace)
{
    // The family is mapped before it goes into the key, so the face is looked up as "Songti SC"
    // and the platform's alias has to lead from there to an installed font.
    const auto face = getFontFace({ 20, 0, mapFontFamily("simsun"), false, false });
    ASSERT_NE(nullptr, face->font());
    const std::string family = face->familyName();
    // Either family passes because the alias ends at whichever of the two the machine has. A
    // machine with only some other Chinese font fails here.
    EXPECT_TRUE(family == "Noto Serif CJK SC" || family == "WenQuanYi Micro Hei")
        << "Songti SC is an alias of the installed CJK family, got " << family;
}

TEST_F(FontTextTest, FontPathOfAnExistingFileBecomesTheFamily)
{
    TempDir dir;
    const std::string file = (dir.path() / "game.ttf").string();
    // The copy gives the font a path of its own, so a family equal to this path can only come from
    // setFontPath and not from the installed font.
    std::filesystem::copy_file(dejaVuSansPath(), file);
    CanvasFont font;
    EXPECT_EQ("", font.family());
    font.setFontPath(file);
    EXPECT_EQ(file, font.family());
    EXPECT_EQ(file, font.fontPath());
    const std::string missing = (dir.path() / "missing.ttf").string();
    font.setFontPath(missing);
    EXPECT_EQ(missing, font.family()) << "a missing file stays a family name";
    font.setFontPath("DejaVu Sans");
    EXPECT_EQ("DejaVu Sans", font.family());
    // The file draws like the installed font it is a copy of.
    font.setFontPath(file);
    // The font path wins over the family argument, which is why a meaningless "ignored" still
    // gives DejaVu's height, the ascent plus the descent at 20 pixels.
    EXPECT_FLOAT_EQ(
        FreeTypeReference(20).ascent() + FreeTypeReference(20).descent(), font.fontHeight("ignored", false, false, 20));
}

TEST_F(FontTextTest, MetricsAndWidthsMatchFreeType)
{
    for (float size : { 12.0f, 20.0f, 48.0f }) {
        SCOPED_TRACE(size);
        const FreeTypeReference reference(size);
        const auto face = dejaVu(size);
        EXPECT_FLOAT_EQ(reference.ascent(), face->ascent());
        EXPECT_FLOAT_EQ(reference.descent(), face->descent());
        EXPECT_FLOAT_EQ(reference.ascent() + reference.descent(), face->height());
        // No kerning pairs between these: the width is the sum of advances.
        // HarfBuzz positions glyphs in 1/64 pixels.
        EXPECT_NEAR(3 * reference.advance(U'H'), measureString(*face, "HHH"), 3.0 / 64);
        // The tolerance allows one step of 1/64 pixel for each glyph, so two glyphs may differ by
        // 2/64, or about 0.03 pixels.
        EXPECT_NEAR(reference.advance(U'H') + reference.advance(U' '), measureString(*face, "H "), 2.0 / 64)
            << "trailing space counts";
        EXPECT_EQ(0, measureString(*face, ""));
        CanvasFont font;
        font.setFontPath("DejaVu Sans");
        // Compared exactly, not within a tolerance: CanvasFont has to give the very width that
        // measureString gives for the same face.
        EXPECT_EQ(measureString(*face, "HHH"), font.measureWidth("HHH", false, false, size));
    }
    // Line breaks measure as spaces, and Chinese finds its fallback face.
    const auto face = dejaVu(20);
    EXPECT_FLOAT_EQ(measureString(*face, "a b"), measureString(*face, "a\nb"));
    // Full-width ideographs advance by about their font size, so two of them come to roughly 40
    // pixels at size 20. The bound of 30 leaves room for different fallback fonts.
    EXPECT_GT(measureString(*face, "汉字"), 30);
}

// cutText returns a UTF-8 byte offset, or -1 when the whole text fits. In "ab汉字" the letters take
// one byte each and the ideographs three, so a cut can fall at 0, 1, 2 or 5.
TEST_F(FontTextTest, CutTextFindsTheLongestFittingPrefix)
{
    const auto face = dejaVu(20);
    // The prefixes are measured with the same function the cut is checked against, so the limits
    // below sit exactly on, or between, real boundaries.
    const float ab = measureString(*face, "ab");
    const float abHan = measureString(*face, "ab汉");
    const float all = measureString(*face, "ab汉字");
    // The row that uses the midpoint of these two widths needs the last ideograph to add some
    // width, otherwise there would be no gap to aim at.
    ASSERT_LT(abHan, all);
    struct Row {
        const char* text;
        float width;
        int32_t expected;
    };
    // A limit equal to a prefix's width still admits that prefix: abHan gives 5. Empty text fits
    // even in width 0 and gives -1, while a negative or NaN limit admits nothing and gives 0.
    const Row rows[] = {
        { "ab汉字", all, -1 },
        { "ab汉字", all + 50, -1 },
        { "", 0, -1 },
        { "W", measureString(*face, "W") - 1, 0 },
        { "ab汉字", (abHan + all) / 2, 5 },
        { "ab汉字", abHan, 5 },
        { "ab汉字", ab + 0.5f, 2 },
        { "ab汉字", 0, 0 },
        { "ab汉字", -5, 0 },
        { "ab汉字", std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " in " << row.width);
        EXPECT_EQ(row.expected, cutText(*face, row.text, row.width));
    }
    CanvasFont font;
    font.setFontPath("DejaVu Sans");
    // The same cut through CanvasFont, whose arguments run text, bold, italic, width, size.
    // Swapping the last two would compile without complaint.
    EXPECT_EQ(5, font.cutTextToWidth("ab汉字", false, false, abHan, 20));
}

TEST_F(FontTextTest, CutsNeverSplitComposedSequences)
{
    const auto face = dejaVu(20);
    // The literals in the rows are broken after each escape because a hex escape swallows every
    // hex digit that follows: written in one piece, \x81 and the letter e would be read as a
    // single escape.
    struct Row {
        std::string text;
        std::vector<int32_t> boundaries; // UTF-8 offsets a cut may return
    };
    // e + combining acute (3 bytes each), and an emoji outside the BMP
    // (a surrogate pair in UTF-16) between letters.
    const Row rows[] = {
        { "e\xCC\x81"
          "e\xCC\x81"
          "e\xCC\x81"
          "e\xCC\x81",
            { 0, 3, 6, 9 } },
        { "a\xF0\x9F\x98\x80"
          "b\xF0\x9F\x98\x80"
          "c",
            { 0, 1, 5, 6, 10 } },
    };
    for (const Row& row : rows) {
        const float width = measureString(*face, row.text);
        // The limit stays below the full width, so the text never fits whole and -1 is not an
        // allowed answer. For the same reason the total lengths, 12 and 11 bytes, are absent from
        // the boundaries.
        for (float limit = 0; limit < width; limit += 0.5f) {
            SCOPED_TRACE(testing::Message() << row.text << " in " << limit);
            const int32_t cut = cutText(*face, row.text, limit);
            EXPECT_NE(row.boundaries.end(), std::find(row.boundaries.begin(), row.boundaries.end(), cut)) << cut;
            // The check above does not stop the test, so a wrong -1 could reach this point. The
            // guard keeps it from turning into a huge size_t and measuring the whole text.
            if (cut > 0) {
                EXPECT_LE(measureString(*face, row.text.substr(0, size_t(cut))), limit);
            }
        }
    }
}

// Comparing the shared pointers compares identity, not content. The first face stays held
// throughout, so a new face cannot turn up at its address and pass for it.
TEST_F(FontTextTest, FaceCacheSharesFacesPerKey)
{
    const auto face = dejaVu(20);
    EXPECT_EQ(face, dejaVu(20));
    EXPECT_NE(face, dejaVu(20, true));
    EXPECT_NE(face, dejaVu(20, false, true));
    EXPECT_NE(face, dejaVu(20, false, false, 2));
    EXPECT_NE(face, dejaVu(21));
    // The two zeros compare equal as floats but differ in their bits, so a key hashed or compared
    // by its bits would make two faces here.
    EXPECT_EQ(dejaVu(0), dejaVu(-0.0f)) << "equal keys share a face";
    // Past 4,295 px the old float bucket overflowed its integer conversion.
    const auto huge = dejaVu(5000);
    EXPECT_EQ(huge, dejaVu(5000));
    EXPECT_NE(huge, dejaVu(5001));
    // A size that is no number is one key, not a new face per call.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so a key compared as a plain float would miss on every lookup and
    // add another face each time. Infinity is folded into the same key below.
    EXPECT_EQ(dejaVu(nan), dejaVu(nan));
    EXPECT_EQ(dejaVu(std::numeric_limits<float>::infinity()), dejaVu(nan));
    clearFontCaches();
    EXPECT_NE(face, dejaVu(20)) << "a cleared cache makes the face again";
}

TEST_F(FontTextTest, GameFontFilesRegisterUnderTheirPostScriptNames)
{
    TempDir dir;
    const std::string file = (dir.path() / "game.ttf").string();
    std::filesystem::copy_file(dejaVuSansPath(), file);
    // The name ends in .ttf although the content is plain text, so registration has to reject it
    // by what it holds and not by its extension.
    writeFile(dir.path() / "notes.ttf", "not a font");
    struct Row {
        std::string path;
        const char* expected;
    };
    // Registering the same file twice gives the same name. Anything that is not a readable font, a
    // directory and an empty path included, gives an empty name.
    const Row rows[] = {
        { file, "DejaVuSans" },
        { file, "DejaVuSans" },
        { (dir.path() / "notes.ttf").string(), "" },
        { (dir.path() / "missing.ttf").string(), "" },
        { dir.path().string(), "" },
        { "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.expected, registerFontFile(row.path));
    }
    // The cast selects the const char* overload, where null has to count as no file and give an
    // empty name.
    EXPECT_EQ("", registerFontFile(static_cast<const char*>(nullptr)));
    EXPECT_EQ("DejaVuSans", registerFontFile(file.c_str()));
    EXPECT_EQ(nullptr, findFontFileRecord((dir.path() / "notes.ttf").string())) << "no record for a text file";

    // A face of the file holds the record; the family falls back to a name
    // for a file that is no font.
    const auto fromFile = getFontFace({ 20, 0, file, false, false });
    ASSERT_NE(nullptr, fromFile->file());
    // The face points at the very record in the file map, not at a copy of it.
    EXPECT_EQ(findFontFileRecord(file), fromFile->file());
    const auto fromText = getFontFace({ 20, 0, (dir.path() / "notes.ttf").string(), false, false });
    EXPECT_EQ(nullptr, fromText->file());
    EXPECT_NE(nullptr, fromText->font()) << "the platform's default font";

    clearFontCaches();
    EXPECT_EQ(nullptr, findFontFileRecord(file)) << "the reset empties the file map";
    // The map and the face share ownership of the record, so emptying the map ends the lookups but
    // not the life of a record that a face still uses.
    EXPECT_NE(nullptr, fromFile->file()) << "a face still held keeps its record";
}

TEST_F(FontTextTest, RasterisedTextMatchesFreeTypeAtTheBaseline)
{
    const float size = 32;
    const auto face = dejaVu(size);
    TextBitmap bitmap;
    rasterizeText(*face, "H", 0x3366cc, false, bitmap);
    const FreeTypeReference reference(size);
    // Fatal checks, because the pixel loop below places the glyph on the assumption that both
    // sizes agree. Fractions round up so that the last partly covered column and row are kept.
    ASSERT_EQ(int(std::ceil(reference.advance(U'H'))), bitmap.width);
    ASSERT_EQ(int(std::ceil(reference.ascent() + reference.descent())), bitmap.height);
    EXPECT_TRUE(bitmap.baselineKnown);
    EXPECT_FLOAT_EQ(reference.ascent(), bitmap.baseline);

    // The glyph slot belongs to the reference's face, so the reference must stay alive, and no
    // other glyph may be loaded through it, until the loop is done.
    const FT_GlyphSlot glyph = reference.render(U'H');
    const int left = glyph->bitmap_left;
    // FreeType gives bitmap_top as the distance up from the baseline to the glyph's first row.
    // Taking it from the rounded ascent turns it into a row counted from the top of the bitmap.
    const int top = int(std::lround(reference.ascent())) - glyph->bitmap_top;
    int mismatches = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const int gx = x - left, gy = y - top;
            const bool inside = gx >= 0 && gy >= 0 && gx < int(glyph->bitmap.width) && gy < int(glyph->bitmap.rows);
            const int coverage = inside ? glyph->bitmap.buffer[gy * glyph->bitmap.pitch + gx] : 0;
            const uint8_t* p = &bitmap.pixels[(size_t(y) * size_t(bitmap.width) + size_t(x)) * 4];
            // Colours are expected premultiplied by coverage and rounded to nearest. At coverage
            // 128 the red byte is (51 * 128 + 127) / 255 = 26, and alpha is 128 itself.
            const int expected[4] = { (0x33 * coverage + 127) / 255, (0x66 * coverage + 127) / 255,
                (0xcc * coverage + 127) / 255, coverage };
            // A difference of one is accepted as rounding. The counter is reached only for larger
            // differences, so all of them are counted but just the first five are printed.
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(p[c]) - expected[c]) > 1 && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(p[c]) << " vs "
                                  << expected[c];
        }
    EXPECT_EQ(0, mismatches);
}

TEST_F(FontTextTest, ItalicBoldAndStrokeWidenTheInk)
{
    TextBitmap bitmap;
    rasterizeText(*dejaVu(32), "l", 0xffffff, false, bitmap);
    const InkBox regular = inkBox(bitmap);
    // Without this an empty first drawing would have width 0, and any ink at all in the rows below
    // would pass as wider.
    ASSERT_GT(regular.width(), 0);
    struct Row {
        const char* name;
        std::shared_ptr<const FontFace> face;
        bool stroke;
    };
    // Stroking takes two settings that go together: the width is part of the face, and the flag
    // passed to rasterizeText asks for the outline.
    const Row rows[] = {
        { "italic", dejaVu(32, false, true), false },
        { "bold", dejaVu(32, true, false), false },
        { "stroke", dejaVu(32, false, false, 4), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rasterizeText(*row.face, "l", 0xffffff, row.stroke, bitmap);
        // The extra pixel of margin keeps a mere shift in edge rounding from counting as wider
        // ink.
        EXPECT_GT(inkBox(bitmap).width(), regular.width() + 1);
    }
    // A stroke outlines: the middle of the stem stays empty at width 1.
    rasterizeText(*dejaVu(64, false, false, 1), "l", 0xffffff, true, bitmap);
    const InkBox outline = inkBox(bitmap);
    // The edges are inclusive, so their mean lands on the central pixel of the stem. Size 64 makes
    // the stem wide enough for a thin outline to leave that pixel empty.
    const int middleRow = (outline.top + outline.bottom) / 2;
    const int middleColumn = (outline.left + outline.right) / 2;
    EXPECT_EQ(0, bitmap.pixels[(size_t(middleRow) * size_t(bitmap.width) + size_t(middleColumn)) * 4 + 3]);
}

TEST_F(FontTextTest, BitmapIsCutAtTheMaximumTextureSize)
{
    const auto face = dejaVu(48);
    TextBitmap bitmap;
    // The limit is a field of the bitmap and has to be set before drawing, as rasterizeText sizes
    // the bitmap itself.
    bitmap.maxDimension = 64;
    rasterizeText(*face, "A long line of text", 0xffffff, false, bitmap);
    EXPECT_EQ(64, bitmap.width);
    EXPECT_EQ(int(std::ceil(face->height())), bitmap.height) << "the height fits";
    EXPECT_GE(bitmap.capacity, size_t(bitmap.width) * size_t(bitmap.height) * 4);
    // The product of the two sides would be 2 to the power 80, far beyond 64 bits, so each side
    // has to be cut to 64 before any size in bytes is worked out.
    EXPECT_TRUE(bitmap.resize(int64_t(1) << 40, int64_t(1) << 40)) << "cut, never overflowing";
    EXPECT_EQ(64, bitmap.width);
    EXPECT_EQ(64, bitmap.height);
    // The bitmap still measures 64 by 64 from the call before, so this also shows that empty text
    // resets the size rather than leaving the old one.
    rasterizeText(*face, "", 0xffffff, false, bitmap);
    EXPECT_EQ(0, bitmap.width);
    EXPECT_EQ(0, bitmap.height);
}

} // namespace
