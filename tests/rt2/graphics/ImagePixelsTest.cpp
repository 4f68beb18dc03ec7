/*
 * Checks the raw pixel helpers on tiny buffers whose results can be worked out by hand.
 * Premultiply and flip write into memory the caller supplies and may work in place, while packing
 * and allocation return a new block that is false when refused. The size check underlies
 * allocation: it answers 0 for any size it will not accept, so a caller needs just one test.
 */
#include "rt2/graphics/ImagePixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace vorel {
namespace {

TEST(ImagePixels, PremultiplyTable)
{
    // Each colour becomes colour * alpha / 255: 200 at alpha 128 gives 100, and 255 at alpha 1
    // gives 1. Alpha itself is unchanged, 255 keeps the pixel as it is and 0 clears it.
    struct Row {
        uint8_t in[4];
        uint8_t out[4];
    } rows[] = {
        { { 200, 100, 50, 0 }, { 0, 0, 0, 0 } },
        { { 255, 128, 1, 255 }, { 255, 128, 1, 255 } },
        { { 200, 100, 50, 128 }, { 100, 50, 25, 128 } },
        { { 255, 255, 255, 1 }, { 1, 1, 1, 1 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.in[3]));
        // 2 x 2 of the same pixel, processed in place.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), row.in, row.in + 4);
        premultiplyAlpha(pixels.data(), pixels.data(), 2, 2, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0, memcmp(pixels.data() + i * 4, row.out, 4));
    }
}

// The last argument is an alignment and not a row length: a 4-byte row aligned to 8 takes 8 bytes.
// Padding is 9 in the source and 7 in the destination, so the remaining 7s prove it was neither
// copied nor cleared.
TEST(ImagePixels, PremultiplyLeavesRowPaddingAlone)
{
    // One pixel per row, rows padded to 8 bytes.
    std::vector<uint8_t> source = { 200, 100, 50, 128, 9, 9, 9, 9, 10, 20, 30, 0, 9, 9, 9, 9 };
    std::vector<uint8_t> destination(source.size(), 7);
    premultiplyAlpha(source.data(), destination.data(), 1, 2, 8);
    std::vector<uint8_t> expected = { 100, 50, 25, 128, 7, 7, 7, 7, 0, 0, 0, 0, 7, 7, 7, 7 };
    EXPECT_EQ(expected, destination);
}

TEST(ImagePixels, FlipInPlaceAndBetweenBlocks)
{
    // Covers short and long rows, a single row, an even count, and an odd count whose middle row
    // must stay put.
    for (size_t rowBytes : { size_t { 3 }, size_t { 9000 } }) {
        for (size_t rows : { size_t { 1 }, size_t { 4 }, size_t { 5 } }) {
            SCOPED_TRACE(testing::Message() << rowBytes << " x " << rows);
            std::vector<uint8_t> source(rowBytes * rows);
            for (size_t r = 0; r < rows; ++r)
                memset(source.data() + r * rowBytes, static_cast<int>(r + 1), rowBytes);
            std::vector<uint8_t> copy(source.size());
            // The copy has to come first, since the in-place flip overwrites the source.
            flipRowsVertically(copy.data(), source.data(), rowBytes, rows);
            flipRowsVertically(source.data(), source.data(), rowBytes, rows);
            EXPECT_EQ(copy, source);
            for (size_t r = 0; r < rows; ++r) {
                // Row r was filled with r + 1, so after the flip it holds rows - r: with four rows
                // the first now reads 4. Checking both ends of the row catches one that moved only
                // in part.
                EXPECT_EQ(rows - r, source[r * rowBytes]);
                EXPECT_EQ(rows - r, source[r * rowBytes + rowBytes - 1]);
            }
        }
    }
}

TEST(ImagePixels, PackedConversions)
{
    const uint8_t rgba[4] = { 0xff, 0x80, 0x10, 0x00 };
    const uint8_t rgb[3] = { 0xff, 0x80, 0x10 };
    // Channels keep their high bits, red uppermost. For 5_6_5, ff gives 31, 80 gives 32 and 10
    // gives 2, which pack to f800 + 0400 + 2 = fc02.
    struct Row {
        GLenum type;
        const uint8_t* pixel;
        int channels;
        uint16_t word;
    } rows[] = {
        { GL_UNSIGNED_SHORT_4_4_4_4, rgba, 4, 0xf810 },
        { GL_UNSIGNED_SHORT_5_5_5_1, rgba, 4, 0xfc04 },
        { GL_UNSIGNED_SHORT_5_6_5, rgb, 3, 0xfc02 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        ImagePixelBlock out = convert_pixels(row.pixel, 1, 1, row.channels, row.type);
        ASSERT_TRUE(out);
        uint16_t word = 0;
        memcpy(&word, out.get(), 2);
        EXPECT_EQ(row.word, word);
        // The channel count must match the layout, so three channels are refused where alpha is
        // needed and four where it is not.
        EXPECT_FALSE(convert_pixels(rgba, 1, 1, row.channels == 4 ? 3 : 4, row.type));
    }
    // An alpha of 1 is enough to set the single alpha bit; keeping just the top bit of the byte
    // would give 0.
    const uint8_t opaque[4] = { 0, 0, 0, 1 };
    ImagePixelBlock out = convert_pixels(opaque, 1, 1, 4, GL_UNSIGNED_SHORT_5_5_5_1);
    ASSERT_TRUE(out);
    EXPECT_EQ(1, out.get()[0]);
    EXPECT_FALSE(convert_pixels(rgba, 1, 1, 4, GL_FLOAT));
}

TEST(ImagePixels, BytesPerPixelForFormat)
{
    // A format outside the colour formats listed gives 0.
    struct Row {
        GLenum format;
        int32_t bytes;
    } rows[] = { { GL_ALPHA, 1 }, { GL_RGB, 3 }, { GL_RGBA, 4 }, { GL_LUMINANCE, 1 }, { GL_LUMINANCE_ALPHA, 2 },
        { GL_DEPTH_COMPONENT, 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(row.bytes, bytesPerPixelForFormat(row.format));
    }
}

TEST(ImagePixels, ByteCountRefusesOverflowAndAbsurdSizes)
{
    constexpr int64_t maxInt = std::numeric_limits<int64_t>::max();
    // -2 x -3 multiplies to a positive number, so signs must be checked one by one. The maxInt row
    // would overflow 64 bits, while 2^42 bytes fits but is still too large. 16384 x 16384 x 4, or
    // 1 GiB, is accepted.
    struct Row {
        int64_t width, height, bytesPerPixel;
        size_t expected;
    } rows[] = {
        { 2, 3, 4, 24 },
        { 0, 3, 4, 0 },
        { -2, -3, 4, 0 },
        { maxInt, 2, 1, 0 },
        { 1 << 20, 1 << 20, 4, 0 },
        { 16384, 16384, 4, size_t { 16384 } * 16384 * 4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        EXPECT_EQ(row.expected, checkedImageByteCount(row.width, row.height, row.bytesPerPixel));
    }
    // 2^16 x 2^16 would wrap to 0 in 32-bit arithmetic; at four bytes a pixel the true size is 16
    // GiB, so no block is returned.
    EXPECT_FALSE(allocateImagePixels(1 << 16, 1 << 16, 4));
}

} // namespace
} // namespace vorel
