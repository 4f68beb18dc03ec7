// Text records drawn by the vector backend on Mesa: placement for every align
// and baseline against DejaVu's metrics read through FreeType, several texts
// in one frame, the drawing scale, where a text's opacity comes from, and
// emoji in their own colours.
#include "FontTestSupport.h"
#include "TextGLFixture.h"

#include "rt2/render2d/FontFace.h"

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int size = textTargetSize;
constexpr VectorTransform identity { 1, 0, 0, 1, 0, 0 };

class TextGLTest : public TextGLFixture { };

TEST_F(TextGLTest, QuadIsPlacedForEveryAlignAndBaseline)
{
    const float fontSize = 32;
    const FreeTypeReference reference(fontSize);
    const float ascent = reference.ascent(), descent = reference.descent(), advance = reference.advance(U'H');
    const FT_GlyphSlot glyph = reference.render(U'H');
    const int bearing = glyph->bitmap_left;
    const int glyphWidth = int(glyph->bitmap.width);
    const int capHeight = glyph->bitmap_top;
    const float x = 64, y = 64;
    // Where the baseline falls, per textBaseline; where the text's left edge
    // falls, per textAlign (the bitmap is the advance rounded up).
    const float baselines[6] = { y, y + ascent, y + ascent, y + (ascent - descent) / 2, y - descent, y - descent };
    const float lefts[3] = { x, x - std::ceil(advance) / 2, x - std::ceil(advance) };
    for (int align = 0; align < 3; ++align)
        for (int baseline = 0; baseline < 6; ++baseline) {
            SCOPED_TRACE(testing::Message() << "align " << align << ", baseline " << baseline);
            draw(0xffffffff, [&](VectorRenderer& renderer) {
                renderer.drawText(
                    font.makeFillText("H", 0xffffffff, false, false, baseline, align, identity, x, y, fontSize, 1));
            });
            const InkBox box = ink();
            ASSERT_FALSE(box.empty());
            const float baselineY = baselines[baseline];
            EXPECT_NEAR(baselineY - 1, box.bottom, 1.5) << "H stands on the baseline";
            EXPECT_NEAR(baselineY - float(capHeight), box.top, 1.5);
            EXPECT_NEAR(lefts[align] + float(bearing), box.left, 1.5);
            EXPECT_NEAR(lefts[align] + float(bearing + glyphWidth - 1), box.right, 1.5);
        }
}

TEST_F(TextGLTest, TwoTextsInOneFrameBothDraw)
{
    draw(0xffffffff, [&](VectorRenderer& renderer) {
        renderer.drawText(font.makeFillText("A", 0xff0000ff, false, false, 0, 0, identity, 10, 60, 40, 1));
        renderer.drawText(font.makeFillText("B", 0x00ff00ff, false, false, 0, 0, identity, 74, 60, 40, 1));
    });
    const InkBox left = ink(100, 0, 64), right = ink(100, 64, size);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_EQ((std::array<int, 4> { 255, 0, 0, 255 }), strongest(left));
    EXPECT_EQ((std::array<int, 4> { 0, 255, 0, 255 }), strongest(right));
}

TEST_F(TextGLTest, EnlargingTransformRasterisesAtTheDrawingScale)
{
    auto record = font.makeFillText("Hg", 0xffffffff, false, false, 0, 0, { 2, 0, 0, 2, 0, 0 }, 20, 40, 16, 1.5f);
    EXPECT_FLOAT_EQ(2, record->scale);
    EXPECT_FLOAT_EQ(32, record->face->size());
    EXPECT_FLOAT_EQ(3, record->face->strokeWidth());
    draw(0xffffffff, [&](VectorRenderer& renderer) { renderer.drawText(std::move(record)); });
    const InkBox scaled = ink();
    draw(0xffffffff, [&](VectorRenderer& renderer) {
        renderer.drawText(font.makeFillText("Hg", 0xffffffff, false, false, 0, 0, identity, 40, 80, 32, 1));
    });
    const InkBox direct = ink();
    ASSERT_FALSE(direct.empty());
    EXPECT_NEAR(direct.left, scaled.left, 1);
    EXPECT_NEAR(direct.right, scaled.right, 1);
    EXPECT_NEAR(direct.top, scaled.top, 1);
    EXPECT_NEAR(direct.bottom, scaled.bottom, 1);
    // A shrinking transform keeps the font size.
    EXPECT_FLOAT_EQ(
        16, font.makeFillText("H", 0, false, false, 0, 0, { 0.5f, 0, 0, 0.5f, 0, 0 }, 0, 0, 16, 1)->face->size());
}

TEST_F(TextGLTest, OpacityComesFromTheFillPaintNotTheTextColour)
{
    // The record's colour has alpha 0x80 (a half-transparent strokeStyle):
    // dropped. The fill paint's alpha is what fades the text.
    draw(0xffffffff, [&](VectorRenderer& renderer) {
        renderer.drawText(font.makeStrokeText("H", 0x0000ff80, false, false, 0, 0, identity, 20, 80, 64, 4));
    });
    ASSERT_FALSE(ink().empty());
    EXPECT_EQ((std::array<int, 4> { 0, 0, 255, 255 }), strongest(ink())) << "opaque";
    draw(0xffffff80, [&](VectorRenderer& renderer) {
        renderer.drawText(font.makeFillText("H", 0x0000ffff, false, false, 0, 0, identity, 20, 80, 64, 1));
    });
    const InkBox box = ink(10);
    ASSERT_FALSE(box.empty());
    const std::array<int, 4> faded = strongest(box);
    EXPECT_NEAR(128, faded[3], 2);
    EXPECT_NEAR(128, faded[2], 2);
}

TEST_F(TextGLTest, EmojiDrawInTheirOwnColoursBesideTextInTheFillColour)
{
    // DejaVu Sans has an outline glyph for U+1F600; as in a browser, the
    // colour emoji font draws it. The fill paint's alpha still fades it.
    for (const uint32_t paint : { 0xffffffffu, 0xffffff80u }) {
        SCOPED_TRACE(paint);
        const int alpha = int(paint & 0xff);
        draw(paint, [&](VectorRenderer& renderer) {
            renderer.drawText(font.makeFillText("H\U0001F600", 0x0000ffff, false, false, 0, 0, identity, 4, 80, 48, 1));
        });
        const int letterEnd = 4 + int(std::ceil(FreeTypeReference(48).advance(U'H')));
        int blue = 0, otherInLetter = 0, yellow = 0, brown = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::array<int, 4> p = target->pixel(x, y);
                if (p[3] < 8)
                    continue;
                if (x < letterEnd) {
                    (p[0] == 0 && p[1] == 0 ? blue : otherInLetter)++;
                    continue;
                }
                // Premultiplied read-back: the colours scale with the alpha.
                yellow += p[3] > alpha - 4 && p[0] > 200 * alpha / 255 && p[1] > 140 * alpha / 255
                    && p[2] < 100 * alpha / 255;
                brown += p[3] > alpha - 4 && p[0] > p[1] + 10 && p[1] > p[2] && p[0] < 140 * alpha / 255;
            }
        EXPECT_GT(blue, 100) << "the letter in the fill colour";
        EXPECT_EQ(0, otherInLetter);
        EXPECT_GT(yellow, 500) << "the face, about 60 pixels wide";
        EXPECT_GT(brown, 20) << "eyes and mouth";
    }
}

} // namespace
