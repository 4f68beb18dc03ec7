// The text atlas on its own: every text placed keeps its texels, framed by
// copies of its edge texels, through widening and trimming; shelves fill the
// atlas before it reports it is full; its memory is kept between flushes.
#include "rt2/render2d/TextAtlas.h"
#include "rt2/render2d/TextBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace vorel;

namespace {

// A text bitmap of `width` x `height` whose texels all differ from their
// neighbours' (and, by `seed`, from other texts').
TextBitmap makeText(int32_t width, int32_t height, uint32_t seed)
{
    TextBitmap text;
    EXPECT_TRUE(text.resize(width, height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* texel = text.pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            texel[0] = uint8_t(x * 7 + seed);
            texel[1] = uint8_t(y * 13 + seed * 3);
            texel[2] = uint8_t(seed * 101 + x * y);
            texel[3] = uint8_t(255 - seed);
        }
    return text;
}

struct Placed {
    TextBitmap text;
    TextAtlasRect rect;
};

// Every placed text's texels at its rectangle, and around it (one texel out,
// corners included) the nearest of its edge texels, as CLAMP_TO_EDGE reads.
::testing::AssertionResult holdsFramed(const TextAtlas& atlas, const std::vector<Placed>& placed)
{
    for (size_t i = 0; i < placed.size(); ++i) {
        const TextBitmap& text = placed[i].text;
        const TextAtlasRect& rect = placed[i].rect;
        if (rect.width != text.width || rect.height != text.height || rect.x < 1 || rect.y < 1
            || rect.x + rect.width + 1 > atlas.width() || rect.y + rect.height + 1 > atlas.height())
            return ::testing::AssertionFailure() << "text " << i << " lies outside the atlas";
        for (int32_t y = -1; y <= text.height; ++y)
            for (int32_t x = -1; x <= text.width; ++x) {
                const int32_t sx = std::clamp(x, 0, text.width - 1), sy = std::clamp(y, 0, text.height - 1);
                const uint8_t* want = text.pixels.get() + (size_t(sy) * size_t(text.width) + size_t(sx)) * 4;
                const uint8_t* got
                    = atlas.pixels() + (size_t(rect.y + y) * size_t(atlas.width()) + size_t(rect.x + x)) * 4;
                if (!std::equal(want, want + 4, got))
                    return ::testing::AssertionFailure() << "text " << i << " at " << x << "," << y;
            }
    }
    return ::testing::AssertionSuccess();
}

TEST(TextAtlasTest, EveryTextKeepsItsTexelsFramedByItsEdges)
{
    // Texts added in turn until the atlas is full (or the list ends), checked
    // after each one and after the trim.
    struct Case {
        std::string name;
        int32_t maxSize;
        std::vector<std::pair<int32_t, int32_t>> sizes; // empty: random sizes up to 40 x 40
    };
    std::vector<std::pair<int32_t, int32_t>> wideningSizes(20, { 30, 12 });
    wideningSizes.push_back({ 1500, 10 }); // wider than the first width: the rows move apart
    wideningSizes.insert(wideningSizes.end(), 10, { 25, 20 });
    wideningSizes.push_back({ 3000, 4 });
    const Case cases[] = {
        { "random texts fill a small atlas", 300, {} },
        { "a wide text widens the atlas", 4096, wideningSizes },
        { "one texel texts, 5 x 5 of them in 16 x 16", 16, std::vector<std::pair<int32_t, int32_t>>(25, { 1, 1 }) },
        { "as big as the limit lets a text be", 64, { { 62, 62 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextAtlas atlas;
        atlas.setMaxSize(c.maxSize);
        std::vector<Placed> placed;
        std::mt19937 random(7);
        int64_t cellArea = 0;
        for (size_t i = 0;; ++i) {
            std::pair<int32_t, int32_t> size;
            if (c.sizes.empty())
                size = { int32_t(random() % 40 + 1), int32_t(random() % 40 + 1) };
            else if (i < c.sizes.size())
                size = c.sizes[i];
            else
                break;
            TextBitmap text = makeText(size.first, size.second, uint32_t(i));
            const std::optional<TextAtlasRect> rect = atlas.add(text);
            if (!rect) {
                ASSERT_TRUE(c.sizes.empty()) << "text " << i << " found no room";
                // Shelves of random heights waste some room, not most of it.
                EXPECT_GT(double(cellArea), 0.45 * c.maxSize * c.maxSize);
                break;
            }
            cellArea += int64_t(size.first + 2) * (size.second + 2);
            placed.push_back({ std::move(text), *rect });
            ASSERT_TRUE(holdsFramed(atlas, placed)) << "after text " << i;
            ASSERT_LE(atlas.width(), c.maxSize);
            ASSERT_LE(atlas.height(), c.maxSize);
        }
        const int32_t widthBefore = atlas.width();
        atlas.trim();
        EXPECT_TRUE(holdsFramed(atlas, placed)) << "after the trim";
        int32_t rightmost = 0;
        for (const Placed& p : placed)
            rightmost = std::max(rightmost, p.rect.x + p.rect.width + 1);
        EXPECT_EQ(rightmost, atlas.width()) << "trimmed to the texts (from " << widthBefore << ")";
    }
}

TEST(TextAtlasTest, ShelvesRunLeftToRightThenDown)
{
    TextAtlas atlas;
    atlas.setMaxSize(32);
    // 10 + 2 and 12 + 2 texels fit one 32-wide shelf; the next 8 + 2 does not.
    const TextBitmap a = makeText(10, 5, 1), b = makeText(12, 3, 2), c = makeText(8, 6, 3);
    const std::optional<TextAtlasRect> ra = atlas.add(a), rb = atlas.add(b), rc = atlas.add(c);
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(1, ra->x);
    EXPECT_EQ(1, ra->y);
    EXPECT_EQ(13, rb->x);
    EXPECT_EQ(1, rb->y);
    EXPECT_EQ(1, rc->x);
    EXPECT_EQ(8, rc->y) << "below the first shelf, as tall as its tallest text with the gutter";
    EXPECT_EQ(15, atlas.height());
    // The last shelf (from row 7) grows down to row 32 at most.
    EXPECT_FALSE(atlas.add(makeText(4, 24, 4)));
    const std::optional<TextAtlasRect> rd = atlas.add(makeText(4, 23, 5));
    ASSERT_TRUE(rd) << "the last shelf grows down to the limit";
    EXPECT_EQ(11, rd->x);
    EXPECT_EQ(8, rd->y);
    EXPECT_EQ(32, atlas.height());
}

TEST(TextAtlasTest, RefusesWhatCanNeverFit)
{
    TextAtlas atlas;
    atlas.setMaxSize(20);
    struct Case {
        int32_t width, height;
        bool fits;
    } cases[] = { { 18, 18, true }, { 19, 1, false }, { 1, 19, false }, { 0, 5, false }, { 5, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(c.fits, atlas.canHold(c.width, c.height));
    }
    EXPECT_FALSE(atlas.add(makeText(19, 2, 1)));
    EXPECT_FALSE(atlas.add(TextBitmap {})) << "an empty text";
    EXPECT_TRUE(atlas.isEmpty());
    EXPECT_TRUE(atlas.add(makeText(18, 18, 1)));
    // The limit never passes largestSize, whatever GL allows.
    atlas.setMaxSize(1 << 20);
    EXPECT_EQ(TextAtlas::largestSize, atlas.maxSize());
    atlas.release();
    EXPECT_EQ(TextAtlas::largestSize, atlas.maxSize()) << "a release lifts a lowered limit";
    EXPECT_TRUE(atlas.isEmpty());
}

TEST(TextAtlasTest, KeepsItsMemoryFromOneFlushToTheNext)
{
    TextAtlas atlas;
    std::vector<TextBitmap> texts;
    for (uint32_t i = 0; i < 60; ++i)
        texts.push_back(makeText(int32_t(20 + i % 50), int32_t(10 + i % 17), i));
    const uint8_t* firstFlush = nullptr;
    for (int flush = 0; flush < 3; ++flush) {
        SCOPED_TRACE(flush);
        atlas.clear();
        std::vector<Placed> placed;
        for (uint32_t i = 0; i < texts.size(); ++i) {
            const std::optional<TextAtlasRect> rect = atlas.add(texts[i]);
            ASSERT_TRUE(rect);
            placed.push_back({ makeText(texts[i].width, texts[i].height, i), *rect });
        }
        atlas.trim();
        EXPECT_TRUE(holdsFramed(atlas, placed));
        if (flush == 0)
            firstFlush = atlas.pixels();
        else
            EXPECT_EQ(firstFlush, atlas.pixels()) << "the same texts again: no new memory";
    }
}

} // namespace
