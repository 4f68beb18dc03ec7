// The colour that fills a store but for a box: found over an area, and grown
// by a changed band.
#include "host/StoreFill.h"

#include <gtest/gtest.h>
#include <vector>

namespace vorel {

// Found by the checks below through the band's namespace.
static bool operator==(PixelBand a, PixelBand b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, PixelBand band)
{
    return out << "[" << band.left << ", " << band.right << ") x [" << band.top << ", " << band.bottom << ")";
}

namespace {

constexpr int width = 8;
constexpr int height = 6;
constexpr uint32_t cover = 0x80000000; // black at half alpha, premultiplied
constexpr uint32_t card = 0xffffffff;

struct Store {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(width * height, cover);
    void set(int x, int y, uint32_t colour) { pixels[size_t(y * width + x)] = colour; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
};

TEST(StoreFillTest, TheBoxHoldsEveryPixelOfAnotherColour)
{
    const PixelBand whole { 0, 0, width, height };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cardPixels;
        PixelBand area;
        uint32_t colour;
        PixelBand box;
    } cases[] = {
        { "one colour", {}, whole, cover, {} },
        { "a card in the middle", { { 2, 1 }, { 5, 3 } }, whole, cover, { 2, 1, 6, 4 } },
        { "a pixel outside the area is not counted", { { 0, 5 }, { 7, 0 } }, { 1, 0, 8, 6 }, cover, { 7, 0, 8, 1 } },
        { "the top-left pixel names the colour", { { 0, 0 } }, whole, card, { 0, 0, 8, 6 } },
        { "only the area is searched", { { 0, 0 }, { 7, 5 } }, { 1, 1, 7, 5 }, cover, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        for (auto [x, y] : c.cardPixels)
            store.set(x, y, card);
        const StoreFill fill = findStoreFill(store.bytes(), width * 4, c.area);
        EXPECT_EQ(c.area, fill.area);
        EXPECT_EQ(c.colour, fill.colour);
        EXPECT_EQ(c.box, fill.box);
    }
    EXPECT_TRUE(findStoreFill(nullptr, width * 4, whole).area.isEmpty());
    EXPECT_TRUE(findStoreFill(Store().bytes(), width * 4, {}).area.isEmpty());
}

TEST(StoreFillTest, AChangedBandGrowsTheBoxOnlyByItsOwnPixels)
{
    Store store;
    store.set(3, 2, card);
    StoreFill fill = findStoreFill(store.bytes(), width * 4, { 0, 0, width, height });
    ASSERT_EQ((PixelBand { 3, 2, 4, 3 }), fill.box);
    // A pixel changed outside the band searched is not seen: the caller
    // hands the band that changed.
    store.set(6, 4, card);
    store.set(1, 0, card);
    growStoreFill(fill, store.bytes(), width * 4, { 0, 3, width, 5 });
    EXPECT_EQ((PixelBand { 3, 2, 7, 5 }), fill.box);
    growStoreFill(fill, store.bytes(), width * 4, { 0, 0, width, 1 });
    EXPECT_EQ((PixelBand { 1, 0, 7, 5 }), fill.box);
    // A band reaching past the area is searched only inside it.
    fill.area = { 0, 0, width, 5 };
    store.set(0, 5, card);
    growStoreFill(fill, store.bytes(), width * 4, { 0, 4, width, height });
    EXPECT_EQ((PixelBand { 1, 0, 7, 5 }), fill.box);
}

} // namespace
} // namespace vorel
