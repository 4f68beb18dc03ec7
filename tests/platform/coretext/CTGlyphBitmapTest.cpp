// Scaling glyph bitmaps: every output pixel is the average of the source area
// under it, in coverage and in premultiplied colour, with the offsets scaled.
#include "platform/coretext/CTGlyphBitmap.h"

#include <gtest/gtest.h>
#include <limits>

namespace vorel {
namespace {

// Builds a coverage-only bitmap. The offsets come last so that rows that don't test them can leave
// them at 0.
CTGlyphBitmap coverageBitmap(int width, int height, std::vector<uint8_t> coverage, int left = 0, int top = 0)
{
    // The fields start with left and top, while the parameters start with the size. The empty last
    // member is the colour data.
    return { left, top, width, height, std::move(coverage), {} };
}

// Sizes round up, and source area outside the bitmap counts as 0. A width of 4 at one third gives
// 1.33, so 2 columns: the second covers one real column out of three, 255 / 3 = 85. The checker
// gives 510 / 4 = 127.5, rounded to 128. In floats, 109 * (20 / 109) may land just above 20, and
// plain rounding up would then add a 21st, empty column and row.
TEST(CTGlyphBitmap, ScaledCoverageAveragesTheAreaUnderEachPixel)
{
    struct Row {
        const char* name;
        CTGlyphBitmap source;
        float scale;
        CTGlyphBitmap expected;
    };
    const Row rows[] = {
        { "halved: 2 x 2 blocks", coverageBitmap(4, 2, { 255, 255, 0, 0, 255, 255, 0, 0 }, 2, 4), 0.5f,
            coverageBitmap(2, 1, { 255, 0 }, 1, 2) },
        { "halved checker: grey", coverageBitmap(2, 2, { 255, 0, 0, 255 }), 0.5f, coverageBitmap(1, 1, { 128 }) },
        { "a third of an odd size: the last column partly covered", coverageBitmap(4, 3, std::vector<uint8_t>(12, 255)),
            1.0f / 3, coverageBitmap(2, 1, { 255, 85 }) },
        { "a third of one row: partly covered", coverageBitmap(3, 1, { 255, 255, 255 }), 1.0f / 3,
            coverageBitmap(1, 1, { 85 }) },
        { "doubled: each pixel four times", coverageBitmap(2, 1, { 255, 51 }, -1, 3), 2.0f,
            coverageBitmap(4, 2, { 255, 255, 51, 51, 255, 255, 51, 51 }, -2, 6) },
        { "a whole size only off by rounding gains no empty edge",
            coverageBitmap(109, 109, std::vector<uint8_t>(109 * 109, 255)), 20.0f / 109,
            coverageBitmap(20, 20, std::vector<uint8_t>(20 * 20, 255)) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CTGlyphBitmap scaled = scaleGlyphBitmap(row.source, row.scale);
        EXPECT_EQ(row.expected.width, scaled.width);
        EXPECT_EQ(row.expected.height, scaled.height);
        EXPECT_EQ(row.expected.left, scaled.left);
        EXPECT_EQ(row.expected.top, scaled.top);
        EXPECT_EQ(row.expected.coverage, scaled.coverage);
        EXPECT_TRUE(scaled.color.empty());
    }
}

// Red is (255 + 255) / 4 = 127.5, rounded to 128; blue is (128 + 128) / 4 = 64; alpha is (510 +
// 256) / 4 = 191.5, rounded to 192.
TEST(CTGlyphBitmap, ScaledColourAveragesPremultipliedChannels)
{
    // Opaque red beside half-transparent blue (premultiplied), two rows, halved.
    const CTGlyphBitmap source { 0, 0, 2, 2, {}, { 255, 0, 0, 255, 0, 0, 128, 128, 255, 0, 0, 255, 0, 0, 128, 128 } };
    const CTGlyphBitmap scaled = scaleGlyphBitmap(source, 0.5f);
    ASSERT_TRUE(scaled.isColor());
    EXPECT_EQ(1, scaled.width);
    EXPECT_EQ(1, scaled.height);
    EXPECT_EQ((std::vector<uint8_t> { 128, 0, 64, 192 }), scaled.color);
    EXPECT_TRUE(scaled.coverage.empty());
}

TEST(CTGlyphBitmap, IncompleteBitmapsAndBadScalesGiveNoBitmap)
{
    const CTGlyphBitmap good = coverageBitmap(2, 2, { 1, 2, 3, 4 });
    const CTGlyphBitmap shortRows = coverageBitmap(2, 2, { 1, 2, 3 });
    const CTGlyphBitmap shortColour { 0, 0, 1, 1, {}, { 1, 2, 3 } };
    // The size of -2 has the wrong sign but the right number of bytes for 2 x 2.
    const CTGlyphBitmap negative = coverageBitmap(-2, 2, { 1, 2, 3, 4 });
    for (const CTGlyphBitmap* bitmap : { &shortRows, &shortColour, &negative }) {
        EXPECT_FALSE(bitmap->isComplete());
        EXPECT_FALSE(scaleGlyphBitmap(*bitmap, 0.5f).isComplete());
    }
    // NaN compares false with everything, so a check for scale <= 0 alone would let it through.
    for (const float scale :
        { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(scale);
        EXPECT_FALSE(scaleGlyphBitmap(good, scale).isComplete());
    }
    // The same bitmap passes with a usable scale, so the refusals above come from the scale.
    EXPECT_TRUE(scaleGlyphBitmap(good, 0.5f).isComplete());
}

} // namespace
} // namespace vorel
