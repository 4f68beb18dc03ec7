// A store's part cut into patches of one colour and patches to sample: cells
// of one kind merge across and down, clear cells are left out, rarer colours
// beyond the limit are sampled, and whatever the pixels the patches cover
// every pixel that is not clear exactly once, each colour patch holding only
// its colour.
#include "host/StorePatches.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace vorel {

// Found by the checks below through the types' namespace.
static bool operator==(const StorePatch& a, const StorePatch& b)
{
    // All three parts count, so an expected patch that is sampled must also carry colour 0, the
    // value these tests list for one.
    return a.area.left == b.area.left && a.area.top == b.area.top && a.area.right == b.area.right
        && a.area.bottom == b.area.bottom && a.sampled == b.sampled && a.colour == b.colour;
}

static std::ostream& operator<<(std::ostream& out, const StorePatch& patch)
{
    // The horizontal range comes first and then the vertical one, both half-open, while a patch's
    // area is written left, top, right, bottom in the tables below.
    out << "[" << patch.area.left << ", " << patch.area.right << ") x [" << patch.area.top << ", " << patch.area.bottom
        << ") ";
    if (patch.sampled)
        return out << "sampled";
    // std::hex stays set on a stream, so std::dec puts it back for the numbers printed after the
    // patch.
    return out << std::hex << patch.colour << std::dec;
}

namespace {

// Both sides are whole multiples of the 16-pixel cell, giving 4 columns and 3 rows; fillCell
// relies on this, as it writes full cells with no bounds check.
constexpr int width = 64;
constexpr int height = 48;
constexpr int cell = storePatchCell;
constexpr uint32_t cover = 0x80000000; // black at half alpha, premultiplied
constexpr uint32_t white = 0xffffffff;
constexpr uint32_t red = 0xffff0000;

// Pixels lie row after row with no padding, so a row is width * 4 = 256 bytes, the stride handed
// to cutStorePatches. It starts filled with the cover, and a case paints only what differs.
struct Store {
    explicit Store(uint32_t colour = cover)
        : pixels(width * height, colour)
    {
    }
    // The caller keeps x and y in range: an x of 64 would land on the first pixel of the next row.
    void set(int x, int y, uint32_t colour) { pixels[size_t(y * width + x)] = colour; }
    // The cell at (`column`, `row`) in `colour`.
    void fillCell(int column, int row, uint32_t colour)
    {
        // Cell (1, 1) takes x 16 to 31 and y 16 to 31.
        for (int y = row * cell; y < (row + 1) * cell; ++y) {
            for (int x = column * cell; x < (column + 1) * cell; ++x)
                set(x, y, colour);
        }
    }
    // Points into the vector, so it holds only while this store lives and its pixels are not
    // replaced.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
    std::vector<uint32_t> pixels;
};

std::vector<StorePatch> cut(const Store& store, PixelBand part)
{
    std::vector<StorePatch> patches;
    cutStorePatches(store.bytes(), width * 4, part, patches);
    return patches;
}

constexpr PixelBand whole { 0, 0, width, height };

TEST(StorePatchesTest, CellsOfOneKindMergeAcrossAndDown)
{
    // Patches are compared as a list, so their order counts too: by top edge, then from left to
    // right. In "one pixel of another colour", (20, 17) falls in cell (1, 1), which alone is
    // sampled; it splits the middle row, so the full-width rows above and below stay apart.
    struct Case {
        const char* name;
        std::function<void(Store&)> paint;
        PixelBand part;
        std::vector<StorePatch> expected;
    } cases[] = {
        { "one colour", [](Store&) {}, whole, { { whole, false, cover } } },
        { "a part off the cells' grid", [](Store&) {}, { 5, 3, 40, 30 }, { { { 5, 3, 40, 30 }, false, cover } } },
        { "all clear", [](Store& store) { store = Store(0); }, whole, {} },
        { "one pixel of another colour", [](Store& store) { store.set(20, 17, white); }, whole,
            { { { 0, 0, 64, 16 }, false, cover }, { { 0, 16, 16, 32 }, false, cover }, { { 16, 16, 32, 32 }, true, 0 },
                { { 32, 16, 64, 32 }, false, cover }, { { 0, 32, 64, 48 }, false, cover } } },
        { "a column to sample",
            [](Store& store) {
                // Puts one white pixel in each cell of column 1, at (17, 3), (17, 19) and (17,
                // 35). Each row then splits at the same x, 16 and 32, which lets all three spans
                // merge down the full height.
                for (int y = 0; y < height; y += cell)
                    store.set(17, y + 3, white);
            },
            whole,
            { { { 0, 0, 16, 48 }, false, cover }, { { 16, 0, 32, 48 }, true, 0 },
                { { 32, 0, 64, 48 }, false, cover } } },
        { "a card of another colour on the cover, clear cells left out",
            [](Store& store) {
                // The two white cells join across into x 16 to 48. The cover on either side of
                // them has no equal span above or below, so it stays in patches of its own.
                store.fillCell(1, 1, white);
                store.fillCell(2, 1, white);
                // Clears x 48 to 64, y 32 to 48, so the bottom row's cover patch ends at 48 and
                // nothing is listed for the rest.
                store.fillCell(3, 2, 0);
            },
            whole,
            { { { 0, 0, 64, 16 }, false, cover }, { { 0, 16, 16, 32 }, false, cover },
                { { 16, 16, 48, 32 }, false, white }, { { 48, 16, 64, 32 }, false, cover },
                { { 0, 32, 48, 48 }, false, cover } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        c.paint(store);
        EXPECT_EQ(c.expected, cut(store, c.part));
    }
    // An empty part and a null store both give no patches; the null one is passed directly because
    // cut() takes its bytes from a Store.
    EXPECT_TRUE(cut(Store(), {}).empty());
    std::vector<StorePatch> none;
    cutStorePatches(nullptr, width * 4, whole, none);
    EXPECT_TRUE(none.empty());
}

TEST(StorePatchesTest, ColoursBeyondTheLimitAreSampled)
{
    // Twelve cells: the cover in five, colours 0 and 1 in two each, colours
    // 2, 3 and 4 in one each.
    Store store;
    const uint32_t colours[] = { 0xff0000ff, 0xff00ff00, 0xffff0000, 0xff00ffff, 0xffffff00 };
    store.fillCell(0, 0, colours[0]);
    store.fillCell(1, 0, colours[0]);
    store.fillCell(2, 0, colours[1]);
    store.fillCell(3, 0, colours[1]);
    store.fillCell(0, 1, colours[2]);
    store.fillCell(2, 1, colours[3]);
    store.fillCell(3, 1, colours[4]);
    // The expected list holds only for a limit of four, so another limit stops the test here
    // rather than in a confusing mismatch.
    ASSERT_EQ(4, storePatchColours);
    const std::vector<StorePatch> patches = cut(store, whole);
    // Kept: the cover, colours 0 and 1 (more cells), and colour 2 (first
    // seen of the rest); the cells of colours 3 and 4 are sampled.
    const std::vector<StorePatch> expected {
        { { 0, 0, 32, 16 }, false, colours[0] },
        { { 32, 0, 64, 16 }, false, colours[1] },
        { { 0, 16, 16, 32 }, false, colours[2] },
        { { 16, 16, 32, 32 }, false, cover },
        { { 32, 16, 64, 32 }, true, 0 },
        { { 0, 32, 64, 48 }, false, cover },
    };
    EXPECT_EQ(expected, patches);
}

TEST(StorePatchesTest, PatchesCoverEveryPixelThatIsNotClearOnce)
{
    // The fixed seed repeats the same stores on every run of a build, so a failing round can be
    // reproduced by its number.
    std::mt19937 random(52);
    const uint32_t palette[] = { 0, cover, white, red };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Store store;
        // Blocks of palette colours, some cells with a stray pixel.
        for (int row = 0; row < height / cell; ++row) {
            for (int column = 0; column < width / cell; ++column)
                store.fillCell(column, row, palette[random() % 4]);
        }
        // This colour is not in the palette, so a stray mixes the cell it hits, which may be a
        // clear one.
        for (int i = 0; i < 4; ++i)
            store.set(int(random() % width), int(random() % height), 0xff123456);
        // Left and top fall in 0 to 9, right in 55 to 64 and bottom in 39 to 48, so the part is
        // never empty and its edges are mostly off the cells' grid.
        const PixelBand part { int(random() % 10), int(random() % 10), width - int(random() % 10),
            height - int(random() % 10) };
        // Counts, for each pixel of the store, the patches lying over it; a 2 means an overlap.
        std::vector<int> covered(size_t(width * height), 0);
        for (const StorePatch& patch : cut(store, part)) {
            for (int y = patch.area.top; y < patch.area.bottom; ++y) {
                for (int x = patch.area.left; x < patch.area.right; ++x) {
                    ++covered[size_t(y * width + x)];
                    // A sampled patch may hold several colours, so only its place is checked.
                    if (!patch.sampled) {
                        ASSERT_EQ(patch.colour, store.pixels[size_t(y * width + x)]) << patch;
                    }
                }
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                const uint32_t pixel = store.pixels[size_t(y * width + x)];
                // Outside the part nothing may be covered, and a pixel that is not clear needs
                // exactly one patch. A clear pixel may have none, or one when it shares a sampled
                // cell with a stray; a count of 2 there is expected to be 1 and fails.
                const int expected = !inside ? 0 : pixel != 0 ? 1 : covered[size_t(y * width + x)] > 0 ? 1 : 0;
                ASSERT_EQ(expected, covered[size_t(y * width + x)]) << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace vorel
