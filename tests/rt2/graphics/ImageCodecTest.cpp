/*
 * Makes small images in memory, passes their encoded bytes through the codec and compares the
 * pixels that come back. Lossless formats are compared byte for byte, while JPEG output gets a
 * tolerance. The decode calls report width and height through references and return a block that
 * tests false on failure. That block is not asked for its length, so the tests work out the byte
 * count from the pixels they started with. The later tests build on this by decoding what the data
 * URL and file saving functions produce.
 */
#include "rt2/graphics/ImageCodec.h"
#include "rt2/base/Base64.h"
#include "rt2/graphics/ImageEncoding.h"
#include "tests/rt2/graphics/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vorel {
namespace {

using test::bytesOf;
using test::patternPixels;

// Reads n bytes without a check, so n must not exceed what the block holds: width times height
// times channels.
std::vector<uint8_t> asVector(const ImagePixelBlock& block, size_t n)
{
    return std::vector<uint8_t>(block.get(), block.get() + n);
}

// Uses EXPECT_TRUE because a fatal ASSERT can only stand in a function returning void. A failed
// encode is recorded and gives an empty string, which the caller's decode then rejects.
std::string encodePng(const std::vector<uint8_t>& rgba, int w, int h, bool flip = false)
{
    size_t length = 0;
    ImagePixelBlock png = encodePngToMemory(flip, rgba.data(), w, h, length);
    EXPECT_TRUE(png);
    return png ? std::string(reinterpret_cast<const char*>(png.get()), length) : std::string();
}

// The bytes are promoted to int before the subtraction, so 3 - 5 is -2 and counts as a difference
// of 2 instead of wrapping to 254.
int maxDifference(const uint8_t* a, const uint8_t* b, size_t n)
{
    int worst = 0;
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST(ImageCodec, PngRoundTripIsPixelExact)
{
    // Width and height differ, so a decoder that swapped them would be caught. The pattern also
    // varies alpha, which shows that colours are not multiplied by it when that is not requested.
    auto rgba = patternPixels(7, 5, 4);
    std::string png = encodePng(rgba, 7, 5);
    int w = 0, h = 0;
    ImagePixelBlock decoded = decodeImageData(bytesOf(png), png.size(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(7, w);
    EXPECT_EQ(5, h);
    EXPECT_EQ(rgba, asVector(decoded, rgba.size()));

    ImagePixelBlock viaLibpng = decodePngWithLibpng(bytesOf(png), png.size(), w, h, 4);
    ASSERT_TRUE(viaLibpng);
    EXPECT_EQ(rgba, asVector(viaLibpng, rgba.size()));
}

// The encoder writes the last row first and the decoder's final flag flips the rows again, so the
// two cancel out and the original pixels must return. If only one side flipped, the comparison
// would fail.
TEST(ImageCodec, FlippedEncodeWritesRowsBottomUp)
{
    auto rgba = patternPixels(3, 4, 4);
    std::string png = encodePng(rgba, 3, 4, true);
    int w = 0, h = 0;
    ImagePixelBlock decoded = decodeImageData(bytesOf(png), png.size(), w, h, GL_UNSIGNED_BYTE, 4, false, true);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(rgba, asVector(decoded, rgba.size()));
}

TEST(ImageCodec, DecodesJpegBmpAndGifMadeHere)
{
    // A smooth image so that JPEG loss stays small.
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Red runs from 40 to 160 across and green does the same downwards, so neighbouring
            // pixels differ by at most 8 and nothing reaches 0 or 255.
            uint8_t* p = &rgb[static_cast<size_t>((y * 16 + x) * 3)];
            p[0] = static_cast<uint8_t>(x * 8 + 40);
            p[1] = static_cast<uint8_t>(y * 8 + 40);
            p[2] = 128;
        }
    int w = 0, h = 0;
    std::string jpeg = test::stbJpeg(rgb, 16, 16, 3, 95);
    ImagePixelBlock fromJpeg = decodeImageData(bytesOf(jpeg), jpeg.size(), w, h, GL_UNSIGNED_BYTE, 3, false, false);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(16, w);
    // JPEG is lossy even at quality 95, so a channel may be off by up to 12 levels.
    EXPECT_LE(maxDifference(fromJpeg.get(), rgb.data(), rgb.size()), 12);

    auto bmpPixels = patternPixels(5, 3, 3);
    std::string bmp = test::stbBmp(bmpPixels, 5, 3, 3);
    ImagePixelBlock fromBmp = decodeImageData(bytesOf(bmp), bmp.size(), w, h, GL_UNSIGNED_BYTE, 3, false, false);
    ASSERT_TRUE(fromBmp);
    EXPECT_EQ(5, w);
    EXPECT_EQ(3, h);
    EXPECT_EQ(bmpPixels, asVector(fromBmp, bmpPixels.size()));

    const uint8_t palette[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 10, 20, 30 } };
    // Six indices fill the 3 x 2 image and use each of the four palette entries at least once.
    std::vector<uint8_t> indices = { 0, 1, 2, 3, 3, 2 };
    std::string gif = test::paletteGif(3, 2, palette, indices);
    ImagePixelBlock fromGif = decodeImageData(bytesOf(gif), gif.size(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(fromGif);
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
    for (size_t i = 0; i < indices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, memcmp(fromGif.get() + i * 4, palette[indices[i]], 3));
        // The GIF marks no palette entry as transparent, so the added alpha byte must be 255.
        EXPECT_EQ(255, fromGif.get()[i * 4 + 3]);
    }
}

// Both decoders must give identical bytes when the channel count changes, so that it makes no
// difference to a caller which one handled the file. Dropping alpha leaves the colour as it is:
// grey 200 with alpha 0 stays 200 and is not blended. Adding alpha gives 255.
TEST(ImageCodec, LibpngFallbackDeliversTheRequestedChannels)
{
    // Grey-alpha and RGB files converted to each requested count.
    std::vector<uint8_t> greyAlpha = { 10, 255, 200, 0, 90, 128 };
    std::string gaPng = test::stbPng(greyAlpha, 3, 1, 2);
    std::vector<uint8_t> rgb = { 100, 50, 25, 0, 0, 0 };
    std::string rgbPng = test::stbPng(rgb, 2, 1, 3);
    // The grey row uses weights 77, 150 and 29, which add up to 256, so the shift by 8 divides by
    // their sum. For 100, 50, 25 that is 15925 >> 8, or 62.
    struct Row {
        const std::string* png;
        int channels;
        std::vector<uint8_t> expected;
    } rows[] = {
        { &gaPng, 4, { 10, 10, 10, 255, 200, 200, 200, 0, 90, 90, 90, 128 } },
        { &gaPng, 2, greyAlpha },
        { &gaPng, 1, { 10, 200, 90 } },
        { &gaPng, 3, { 10, 10, 10, 200, 200, 200, 90, 90, 90 } },
        { &rgbPng, 4, { 100, 50, 25, 255, 0, 0, 0, 255 } },
        { &rgbPng, 3, rgb },
        { &rgbPng, 1, { static_cast<uint8_t>((100 * 77 + 50 * 150 + 25 * 29) >> 8), 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channels);
        int w = 0, h = 0;
        ImagePixelBlock pixels = decodePngWithLibpng(bytesOf(*row.png), row.png->size(), w, h, row.channels);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(row.expected, asVector(pixels, row.expected.size()));
        // stb_image must agree on the same request.
        ImagePixelBlock viaStb
            = decodeImageData(bytesOf(*row.png), row.png->size(), w, h, GL_UNSIGNED_BYTE, row.channels, false, false);
        ASSERT_TRUE(viaStb);
        EXPECT_EQ(row.expected, asVector(viaStb, row.expected.size()));
    }
}

// Bad bytes, a null pointer, a zero channel count and an unusable path must each end in a false
// block, not in a crash or a half-filled image.
TEST(ImageCodec, BrokenInputGivesNull)
{
    auto rgba = patternPixels(16, 16, 4);
    std::string png = encodePng(rgba, 16, 16);
    // Half the file keeps a valid signature and header, so the failure has to come from the
    // missing pixel data and not from format detection.
    std::string truncated = png.substr(0, png.size() / 2);
    std::string notAnImage = "this is not an image at all";
    int w = -1, h = -1;
    for (const std::string* bytes : { &truncated, &notAnImage }) {
        EXPECT_FALSE(decodeImageData(bytesOf(*bytes), bytes->size(), w, h, GL_UNSIGNED_BYTE, 4, false, false));
        EXPECT_FALSE(decodePngWithLibpng(bytesOf(*bytes), bytes->size(), w, h, 4));
    }
    EXPECT_FALSE(decodeImageData(nullptr, 0, w, h, GL_UNSIGNED_BYTE, 4, false, false));
    // The bytes are a valid PNG here, so only the requested channel count of 0 can cause the
    // refusal.
    EXPECT_FALSE(decodeImageData(bytesOf(png), png.size(), w, h, GL_UNSIGNED_BYTE, 0, false, false));
    EXPECT_FALSE(decodeImageFile(nullptr, w, h, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_FALSE(decodeImageFile("/nonexistent/file.png", w, h, GL_UNSIGNED_BYTE, 4, false, false));
}

TEST(ImageCodec, DecodeFilePremultipliesFlipsAndPacks)
{
    test::TempDir dir;
    // Four pixels in two rows: half transparent and opaque white on top, fully transparent and
    // nearly transparent below.
    std::vector<uint8_t> rgba = { 200, 100, 50, 128, 255, 255, 255, 255, 10, 20, 30, 0, 1, 2, 3, 4 };
    std::string png = encodePng(rgba, 2, 2);
    std::string path = (dir.path() / "a.png").string();
    test::writeFile(path, png);

    int w = 0, h = 0;
    ImagePixelBlock pixels = decodeImageFile(path.c_str(), w, h, GL_UNSIGNED_BYTE, 4, true, true);
    ASSERT_TRUE(pixels);
    // The bottom row comes first after the flip. Alpha 0 clears its pixel, and 3 * 4 / 255 rounds
    // to 0, so the next pixel keeps only its alpha of 4. In the other row 200 * 128 / 255 gives
    // 100.
    std::vector<uint8_t> expected = { 0, 0, 0, 0, 0, 0, 0, 4, 100, 50, 25, 128, 255, 255, 255, 255 };
    EXPECT_EQ(expected, asVector(pixels, 16));

    ImagePixelBlock packed = decodeImageFile(path.c_str(), w, h, GL_UNSIGNED_SHORT_4_4_4_4, 4, false, false);
    ASSERT_TRUE(packed);
    uint16_t first = 0;
    memcpy(&first, packed.get(), 2);
    // Without flip or premultiply the first pixel is 200, 100, 50, 128, or c8 64 32 80 in hex.
    // Keeping the high four bits of each gives c638.
    EXPECT_EQ(0xc638, first);
    // The 5_6_5 layout has no room for alpha, so asking for it with four channels fails.
    EXPECT_FALSE(decodeImageFile(path.c_str(), w, h, GL_UNSIGNED_SHORT_5_6_5, 4, false, false));
}

TEST(ImageCodec, EncodeRefusesAbsurdSizes)
{
    uint8_t pixel[4] = {};
    // Starts at 1 so that the 0 expected at the end must have been written by a refused call.
    size_t length = 1;
    EXPECT_FALSE(encodePngToMemory(false, pixel, 0, 1, length));
    // At four bytes a pixel this would need 2^42 bytes. The size has to be refused before any
    // pixel is read, since the buffer holds just one.
    EXPECT_FALSE(encodePngToMemory(false, pixel, 1 << 20, 1 << 20, length));
    EXPECT_EQ(0u, length);
}

TEST(ImageEncoding, DataUrlResizesOnlyWhenBothSizesDiffer)
{
    std::vector<uint8_t> rgba(100 * 80 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 30;
        rgba[i + 1] = 60;
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    // A resize needs both wanted sizes to be positive and both to differ from the source. 100 x 50
    // keeps 100 x 80 because the width already matches, and -3 x 40 keeps it because of the
    // negative width.
    struct Row {
        int wantedWidth, wantedHeight, width, height;
    } rows[] = { { 0, 0, 100, 80 }, { 100, 50, 100, 80 }, { 50, 40, 50, 40 }, { -3, 40, 100, 80 } };
    const std::string prefix = "data:image/png;base64,";
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.wantedWidth << "x" << row.wantedHeight);
        std::string url = makePngDataURL(rgba.data(), 100, 80, false, row.wantedWidth, row.wantedHeight);
        // rfind with position 0 can only match at the very start, which makes it a prefix test.
        ASSERT_EQ(0u, url.rfind(prefix, 0));
        std::string png = base64DecodeToString(url.data() + prefix.size(), url.size() - prefix.size());
        int w = 0, h = 0;
        ImagePixelBlock pixels = decodeImageData(bytesOf(png), png.size(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(row.width, w);
        EXPECT_EQ(row.height, h);
        // The image is a single flat colour, so its first pixel must survive the resize exactly.
        EXPECT_EQ(0, memcmp(pixels.get(), rgba.data(), 4));
    }
    // With no pixels the URL is just the prefix with an empty payload.
    EXPECT_EQ(prefix, makePngDataURL(nullptr, 100, 80, false, 0, 0));
}

TEST(ImageEncoding, JpegQualityRule)
{
    // Fractions are cut off, so 75.9 gives 75 and 0.5 behaves like 0, which selects 90. Negative
    // values are raised to 1. NAN and 1e300 matter because neither has a defined conversion to
    // int, so they must be dealt with before the cast.
    struct Row {
        double quality;
        int expected;
    } rows[] = { { 0, 90 }, { 150, 100 }, { 0.5, 90 }, { 75.9, 75 }, { -5, 1 }, { NAN, 90 }, { 1e300, 100 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quality);
        EXPECT_EQ(row.expected, jpegQualityFor(row.quality));
    }
}

TEST(ImageEncoding, SavesJpegAndPngFiles)
{
    test::TempDir dir;
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * 8 + x) * 4)];
            // Red alone separates the halves, bright above and dark below, so one sample from the
            // top and one from the bottom reveal the row order.
            p[0] = y < 4 ? 220 : 20;
            p[1] = 120;
            p[2] = 60;
            p[3] = 255;
        }
    std::string jpegPath = (dir.path() / "out.jpg").string();
    savePixelsToFile(jpegPath.c_str(), rgba.data(), 8, 8, true, 8, 8, 4, true, 0);
    int w = 0, h = 0;
    ImagePixelBlock jpeg = decodeImageFile(jpegPath.c_str(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(8, w);
    // Flipped: the dark half is on top now.
    EXPECT_NEAR(20, jpeg.get()[0], 20);
    // 7 * 8 * 4 is the offset of the first pixel in the last of the eight rows.
    EXPECT_NEAR(220, jpeg.get()[7 * 8 * 4], 20);

    std::string pngPath = (dir.path() / "out.png").string();
    savePixelsToFile(pngPath.c_str(), rgba.data(), 8, 8, false, 4, 4, 4, false, 0);
    ImagePixelBlock png = decodeImageFile(pngPath.c_str(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(png);
    EXPECT_EQ(4, w);
    EXPECT_EQ(4, h);
    EXPECT_NEAR(220, png.get()[0], 4); // the resize filter may overshoot at the edge

    std::string refused = (dir.path() / "refused.png").string();
    // The sizes are valid, but the 3 stands where the other saves pass 4, so nothing is written
    // and no empty file is left behind.
    savePixelsToFile(refused.c_str(), rgba.data(), 8, 8, false, 8, 8, 3, false, 0);
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST(ImageEncoding, ResizeKeepsAFlatColour)
{
    std::vector<uint8_t> rgb(6 * 6 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 10;
        rgb[i + 1] = 200;
        rgb[i + 2] = 77;
    }
    // The target is 3 x 2 with three channels, which gives the six pixels checked below. Averaging
    // equal values must not shift them by even one level.
    ImagePixelBlock small = resizeImagePixels(rgb.data(), 6, 6, 3, 2, 3);
    ASSERT_TRUE(small);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, memcmp(small.get() + i * 3, rgb.data(), 3));
    }
    EXPECT_FALSE(resizeImagePixels(rgb.data(), 6, 6, 0, 2, 3));
    // Three bytes for each of 2^40 pixels is beyond what may be allocated, so the result is a
    // false block.
    EXPECT_FALSE(resizeImagePixels(rgb.data(), 6, 6, 1 << 20, 1 << 20, 3));
}

} // namespace
} // namespace vorel
