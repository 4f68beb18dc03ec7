// Texts drawn from their flush's atlas on Mesa. The oracle is the same scene
// drawn one step per flush with the atlas limit so low that no text fits it:
// each text then comes from a texture of its own, sampled with its edges
// clamped. Against it: many texts interleaved with fills, in several colours
// and alphas, rotated, scaled and mirrored, at fractional positions; texts
// too big for the atlas; several flushes in one frame. Also which texts share
// one call and one texture.
#include "TextGLFixture.h"

#include "rt2/render2d/TextAtlas.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/TextQuads.h"
#include "rt2/render2d/TextTexture.h"
#include "rt2/render2d/VectorGLBackend.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int size = textTargetSize;
constexpr VectorTransform identity { 1, 0, 0, 1, 0, 0 };
constexpr std::array<int, 4> red { 255, 0, 0, 255 };
constexpr std::array<int, 4> white { 255, 255, 255, 255 };
// A texture coordinate that falls on a step of the sampler's fixed-point
// weights in one texture and beside it in another moves a channel by one.
constexpr int rounding = 1;

using Step = std::function<void(VectorRenderer&)>;

class TextAtlasGLTest : public TextGLFixture {
protected:
    // A text step: the paint's alpha set, then the text in `color` (0xRRGGBBAA).
    Step text(std::string line, uint32_t color, float x, float y, float fontSize, float alpha = 1,
        VectorTransform transform = identity)
    {
        return [=, this](VectorRenderer& renderer) {
            renderer.setFillColor(0xffffffff);
            renderer.setGlobalAlpha(alpha);
            renderer.drawText(font.makeFillText(line, color, false, false, 0, 0, transform, x, y, fontSize, 1));
        };
    }
    static Step fill(uint32_t color, float x, float y, float width, float height)
    {
        return [=](VectorRenderer& renderer) {
            renderer.setGlobalAlpha(1);
            renderer.setFillColor(color);
            renderer.fillRect(x, y, width, height);
        };
    }

    // Draws `steps` on a clear target in one frame, the backend flushing
    // after each step whose index is in `flushAfter`.
    std::vector<uint8_t> drawInOneFrame(const std::vector<Step>& steps, const std::vector<size_t>& flushAfter = {})
    {
        target->clear(0, 0, 0, 0);
        target->frame([&](VectorRenderer& renderer) {
            for (size_t i = 0; i < steps.size(); ++i) {
                steps[i](renderer);
                if (std::find(flushAfter.begin(), flushAfter.end(), i) != flushAfter.end())
                    renderer.context().backend().flush(false);
            }
        });
        target->readBack();
        return target->pixels();
    }
    // The oracle: every step a frame (and a flush) of its own, every text in
    // a texture of its own. Leaves the atlas limit as it found it.
    std::vector<uint8_t> drawOnePerFlush(const std::vector<Step>& steps)
    {
        const int32_t limit = textAtlas().maxSize();
        textAtlas().setMaxSize(1);
        target->clear(0, 0, 0, 0);
        for (const Step& step : steps)
            target->frame(step);
        target->readBack();
        textAtlas().setMaxSize(limit);
        return target->pixels();
    }

    // Many texts over a translucent background, fills over and under some.
    std::vector<Step> manyTexts()
    {
        const uint32_t colors[5] = { 0xffffffff, 0xff2020ff, 0x20c040ff, 0x3050ffff, 0xf0d000ff };
        std::vector<Step> steps { fill(0x203040a0, 0, 0, size, size), fill(0x00ff00ff, 60, 100, 60, 28) };
        for (int k = 0; k < 30; ++k) {
            const float x = 3.3f + float(k % 5) * 24.7f, y = 13.6f + float(k / 5) * 15.4f;
            const float alpha = k % 3 ? 1.0f : 0.6f;
            VectorTransform transform = identity;
            if (k == 12) { // rotated about its anchor
                const float c = std::cos(0.5f), s = std::sin(0.5f);
                transform = { c, s, -s, c, x - c * x + s * y, y - s * x - c * y };
            } else if (k == 15) { // enlarged: rasterised at twice the size
                transform = { 2, 0, 0, 1.5f, -x, -y * 0.5f };
            } else if (k == 24) { // mirrored: the quad turns over
                transform = { -1, 0, 0, 1, 2 * x + 20, 0 };
            }
            steps.push_back(
                text("Ag" + std::to_string(k), colors[k % 5], x, y, 11.5f + float(k % 3) * 2, alpha, transform));
            if (k == 7)
                steps.push_back(fill(0xff0000ff, x + 4, y - 9, 8, 8)); // over text 7
        }
        // White over the green fill that was drawn first; blue at 0.6 over the background.
        steps.push_back(text("HH", 0xffffffff, 64, 124, 24));
        steps.push_back(text("HH", 0x3050ffff, 2, 124, 24, 0.6f));
        return steps;
    }
};

// Each channel of `got` within `tolerance` of `want`; names the first pixels that are not.
::testing::AssertionResult samePixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes differ";
    size_t differing = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (size_t k = 0; k < got.size(); ++k) {
        if (std::abs(int(got[k]) - int(want[k])) <= tolerance)
            continue;
        if (differing++ == 0)
            result = ::testing::AssertionFailure();
        if (differing <= 5)
            result << "pixel " << (k / 4) % size << "," << (k / 4) / size << " channel " << k % 4 << ": " << int(got[k])
                   << " against " << int(want[k]) << "; ";
    }
    if (differing)
        result << differing << " channels differ";
    return result;
}

std::array<int, 4> pixelOf(const std::vector<uint8_t>& pixels, int x, int y)
{
    const size_t at = (size_t(y) * size + size_t(x)) * 4;
    return { pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3] };
}

TEST_F(TextAtlasGLTest, ManyTextsInOneFlushHaveThePixelsOfEachTextAlone)
{
    const std::vector<Step> steps = manyTexts();
    const std::vector<uint8_t> alone = drawOnePerFlush(steps);
    const std::vector<uint8_t> batched = drawInOneFrame(steps);
    EXPECT_TRUE(samePixels(batched, alone, rounding));

    // The fill drawn after text 7 covers it.
    for (int y = 21; y < 27; ++y)
        for (int x = 58; x < 64; ++x)
            ASSERT_EQ(red, pixelOf(batched, x, y)) << x << "," << y;
    // The green fill drawn first is under the white text: its stems are
    // white, and every pixel stays green where the ink is light.
    int whiteStems = 0;
    for (int y = 105; y < 124; ++y)
        for (int x = 64; x < 100; ++x) {
            const std::array<int, 4> p = pixelOf(batched, x, y);
            ASSERT_EQ(255, p[1]) << x << "," << y;
            whiteStems += p == white;
        }
    EXPECT_GT(whiteStems, 20);
    // Text 1 (red, opaque) and the blue text faded to 0.6 over the
    // background: their strongest pixels are the text colours.
    auto strongestIn = [&](int left, int top, int right, int bottom) {
        std::array<int, 4> best {};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (pixelOf(batched, x, y)[0] + pixelOf(batched, x, y)[2] > best[0] + best[2])
                    best = pixelOf(batched, x, y);
        return best;
    };
    const std::array<int, 4> red1 = strongestIn(28, 3, 50, 15);
    EXPECT_NEAR(255, red1[0], 1);
    EXPECT_NEAR(32, red1[1], 1);
    EXPECT_EQ(255, red1[3]);
    // 0.6 of (48, 80, 255) over 0.4 of the background, (32, 48, 64) at alpha 160.
    const std::array<int, 4> blue = strongestIn(0, 100, 58, 127);
    EXPECT_NEAR(0.6 * 48 + 0.4 * 32 * 160 / 255, blue[0], 2);
    EXPECT_NEAR(0.6 * 80 + 0.4 * 48 * 160 / 255, blue[1], 2);
    EXPECT_NEAR(0.6 * 255 + 0.4 * 64 * 160 / 255, blue[2], 2);
    EXPECT_NEAR(0.6 * 255 + 0.4 * 160, blue[3], 2);
}

TEST_F(TextAtlasGLTest, TextsTooBigForTheAtlasDrawWhole)
{
    // A 40-texel atlas: a few small texts per page, so the flush fills
    // several; the long line and the tall letter fit no page.
    textAtlas().setMaxSize(40);
    std::vector<Step> steps;
    for (int k = 0; k < 24; ++k)
        steps.push_back(text(
            std::string(1, char('a' + k)), 0xffffffff, 4.25f + float(k % 12) * 10, 100.5f + float(k / 12) * 14, 12));
    steps.insert(steps.begin() + 9, text("Wide words", 0xffc080ff, 2.5f, 40, 22));
    steps.insert(steps.begin() + 15, text("W", 0x80c0ffff, 90, 90, 48, 0.8f));
    steps.push_back(fill(0xff0000ff, 60, 20, 6, 30));
    const std::vector<uint8_t> batched = drawInOneFrame(steps);
    EXPECT_TRUE(samePixels(batched, drawOnePerFlush(steps), rounding));

    // Not cut at the atlas's 40 texels: the line's ink reaches its end.
    const float width = font.measureWidth("Wide words", false, false, 22);
    ASSERT_GT(width, 100);
    int lastInked = -1;
    for (int y = 20; y < 46; ++y)
        for (int x = 0; x < size; ++x)
            if (pixelOf(batched, x, y)[3] > 100)
                lastInked = std::max(lastInked, x);
    EXPECT_NEAR(2.5 + width, lastInked, 4);
}

TEST_F(TextAtlasGLTest, SeveralFlushesInOneFrameKeepEachFlushsTexts)
{
    // The first flush's texts come from textures the second flush replaces.
    const std::vector<Step> steps = manyTexts();
    const std::vector<uint8_t> alone = drawOnePerFlush(steps);
    EXPECT_TRUE(samePixels(drawInOneFrame(steps, { 5, 20 }), alone, rounding));
    // And when the atlas fills up within each flush.
    textAtlas().setMaxSize(48);
    EXPECT_TRUE(samePixels(drawInOneFrame(steps, { 12 }), alone, rounding));
}

TEST_F(TextAtlasGLTest, ConsecutiveTextsWithOneAlphaShareOneCall)
{
    // Calls recorded for steps drawn in one frame; colours are in the
    // texts' bitmaps, so they do not part texts.
    struct Case {
        std::string name;
        std::vector<Step> steps;
        size_t calls;
    };
    const Case cases[] = {
        { "five colours",
            { text("a", 0xff0000ff, 1, 20, 12), text("b", 0x00ff00ff, 11, 20, 12), text("c", 0x0000ffff, 21, 20, 12),
                text("d", 0xffffffff, 31, 20, 12), text("e", 0x808080ff, 41, 20, 12) },
            1 },
        { "another alpha",
            { text("a", 0xff0000ff, 1, 20, 12), text("b", 0xff0000ff, 11, 20, 12, 0.5f),
                text("c", 0xff0000ff, 21, 20, 12, 0.5f) },
            2 },
        { "a fill between",
            { text("a", 0xff0000ff, 1, 20, 12), fill(0xff0000ff, 0, 0, 4, 4), text("c", 0xff0000ff, 21, 20, 12) }, 3 },
        { "another composite operation",
            { text("a", 0xff0000ff, 1, 20, 12),
                [&](VectorRenderer& renderer) {
                    renderer.setCompositeOperation(8); // lighter
                    renderer.drawText(font.makeFillText("b", 0xff0000ff, false, false, 0, 0, identity, 11, 20, 12, 1));
                    renderer.setCompositeOperation(0);
                } },
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t calls = 0;
        target->frame([&](VectorRenderer& renderer) {
            for (const Step& step : c.steps)
                step(renderer);
            calls = static_cast<VectorGLBackend&>(renderer.context().backend()).callCount();
        });
        EXPECT_EQ(c.calls, calls);
    }
}

// A record that renders a `width` x `height` bitmap of one colour, or nothing
// when its width is 0.
struct BlockText final : TextCmd {
    BlockText(int32_t width, int32_t height)
        : width(width)
        , height(height)
    {
    }
    bool render(TextBitmap& bitmap, TextQuad& quad) const override
    {
        if (!width || !bitmap.resize(width, height))
            return false;
        std::fill_n(bitmap.pixels.get(), size_t(width) * size_t(height) * 4, uint8_t(200));
        quad = { 0, float(height), 0, 0, float(width), float(height), float(width), 0 };
        return true;
    }
    int32_t width, height;
};

TEST_F(TextAtlasGLTest, TextsShareOneTextureUntilTheAtlasIsFull)
{
    std::vector<std::unique_ptr<TextCmd>> records;
    for (int i = 0; i < 50; ++i)
        records.push_back(std::make_unique<BlockText>(10 + i % 7, 8 + i % 5));
    records.push_back(std::make_unique<BlockText>(0, 0));
    TextQuads quads;
    quads.prepare(records);
    ASSERT_NE(0u, quads.texture(0));
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(quads.texture(0), quads.texture(i)) << i;
    EXPECT_EQ(0u, quads.texture(50)) << "a text with nothing to draw";

    // A 40-texel atlas holds 9 texts of 10 x 10 (three shelves of three); a
    // text of 50 texels fits none and goes up alone, between pages' texts.
    textAtlas().setMaxSize(40);
    records.clear();
    for (int i = 0; i < 20; ++i)
        records.push_back(std::make_unique<BlockText>(10, 10));
    records.insert(records.begin() + 4, std::make_unique<BlockText>(50, 5));
    quads.prepare(records);
    const GLuint first = quads.texture(0), alone = quads.texture(4), second = quads.texture(10),
                 third = quads.texture(19);
    EXPECT_TRUE(first && alone && second && third);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(alone, first);
    EXPECT_NE(alone, second);
    for (size_t i : { 0, 1, 2, 3, 5, 6, 7, 8, 9 })
        EXPECT_EQ(first, quads.texture(i)) << i;
    for (size_t i = 11; i < 19; ++i)
        EXPECT_EQ(second, quads.texture(i)) << i;
    EXPECT_EQ(third, quads.texture(20));
    // Its texture coordinates: the whole of its own texture; the page's
    // texts their rectangles in a page trimmed to 3 x 12 texels wide.
    const std::vector<Vertex>& vertices = quads.vertices();
    EXPECT_FLOAT_EQ(0, vertices[4 * 4 + 1].u);
    EXPECT_FLOAT_EQ(0, vertices[4 * 4 + 1].v);
    EXPECT_FLOAT_EQ(1, vertices[4 * 4 + 2].u);
    EXPECT_FLOAT_EQ(1, vertices[4 * 4 + 2].v);
    EXPECT_FLOAT_EQ(13.0f / 36, vertices[1 * 4 + 1].u) << "the second text, left-top";
    EXPECT_FLOAT_EQ(1.0f / 36, vertices[1 * 4 + 1].v);
    EXPECT_FLOAT_EQ(23.0f / 36, vertices[1 * 4 + 2].u) << "right-bottom";
    EXPECT_FLOAT_EQ(11.0f / 36, vertices[1 * 4 + 2].v);
    EXPECT_FLOAT_EQ(50, vertices[4 * 4 + 2].x) << "corners as the record placed them";
    EXPECT_FLOAT_EQ(5, vertices[4 * 4 + 2].y);
}

// A block text that counts how often it is rendered.
struct CountedText final : TextCmd {
    explicit CountedText(int& renders)
        : renders(renders)
    {
    }
    bool render(TextBitmap& bitmap, TextQuad& quad) const override
    {
        ++renders;
        return BlockText(12, 6).render(bitmap, quad);
    }
    int& renders;
};

TEST_F(TextAtlasGLTest, TextsUnderAClearOfTheWholeFrameAreNotRasterised)
{
    int covered = 0;
    int shown = 0;
    target->clear(0, 0, 0, 0);
    target->frame([&](VectorRenderer& renderer) {
        for (int i = 0; i < 3; ++i)
            renderer.drawText(std::make_unique<CountedText>(covered));
        renderer.setFillColor(0x000000ff);
        renderer.fillRect(0, 0, size, size);
        renderer.drawText(std::make_unique<CountedText>(shown));
    });
    target->readBack();
    EXPECT_EQ(0, covered);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(200, target->pixel(2, 2)[1]) << "the text after the clear is drawn over it";
    EXPECT_EQ(255, target->pixel(40, 40)[3]);
    EXPECT_EQ(0, target->pixel(40, 40)[1]);
}

} // namespace
