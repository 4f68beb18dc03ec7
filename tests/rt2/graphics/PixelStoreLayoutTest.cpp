// The sizes checked before GL touches script memory, and the unpacking of
// typed-array pixels into what GL reads.
#include "rt2/graphics/PixelStoreLayout.h"
#include "rt2/graphics/CompressedTextureFormat.h"
#include "rt2/graphics/UnpackedPixels.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vorel {
namespace {

// The rule behind the table is (height - 1) x the padded row + width x bytes per pixel. For 3 x 2
// pixels of 3 bytes, a row is 9 bytes: alignment 2 pads it to 10 and gives 10 + 9 = 19, alignment
// 8 pads it to 16 and gives 16 + 9 = 25.
TEST(PixelStoreLayout, RectangleLengthPadsEveryRowButTheLast)
{
    const int64_t maxInt = std::numeric_limits<int32_t>::max();
    struct {
        int64_t width, height;
        uint64_t bytesPerPixel;
        uint32_t alignment;
        // Zero and nullopt mean different things: an empty rectangle is valid and needs 0 bytes,
        // while a negative side, an alignment of 3 or too large a product is refused. The last
        // row's product, 2^64 - 2, would still fit uint64_t and is refused all the same.
        std::optional<uint64_t> length;
    } cases[] = {
        { 0, 0, 4, 4, 0 },
        { 5, 0, 4, 4, 0 },
        { 0, 5, 3, 8, 0 },
        { 1, 1, 3, 8, 3 },
        { 1, 2, 3, 4, 7 },
        { 1, 2, 3, 1, 6 },
        { 3, 2, 3, 2, 19 },
        { 3, 2, 3, 8, 25 },
        { 2, 2, 4, 8, 16 },
        { 3, 3, 2, 4, 22 },
        { -1, 1, 4, 4, std::nullopt },
        { 1, -1, 4, 4, std::nullopt },
        { 1, 1, 4, 3, std::nullopt },
        // Script sizes whose products pass 32 bits are computed exactly...
        { maxInt, maxInt, 1, 1, uint64_t(maxInt) * uint64_t(maxInt) },
        { 65536, 65536, 4, 4, uint64_t(1) << 34 },
        // ...and ones past 63 bits are refused instead of wrapping.
        { maxInt, maxInt, 16, 8, std::nullopt },
        { int64_t(1) << 40, int64_t(1) << 40, 16, 4, std::nullopt },
        { std::numeric_limits<int64_t>::max(), 1, 2, 1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.width << " x " << c.height << " x " << c.bytesPerPixel << " align " << c.alignment);
        EXPECT_EQ(c.length, pixelRectByteLength(c.width, c.height, c.bytesPerPixel, c.alignment));
    }
}

TEST(PixelStoreLayout, UploadPixelSizes)
{
    struct {
        GLenum format, type;
        // 0 stands for a format and type that do not go together, such as GL_RGBA with plain
        // GL_UNSIGNED_SHORT. The packed types hold a whole pixel in 2 bytes however many channels
        // the format has.
        uint32_t bytes;
    } cases[] = {
        { GL_ALPHA, GL_UNSIGNED_BYTE, 1 },
        { GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2 },
        { GL_RGB, GL_UNSIGNED_BYTE, 3 },
        { GL_RGBA, GL_FLOAT, 16 },
        { GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2 },
        { GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2 },
        { GL_RGBA, GL_UNSIGNED_SHORT, 0 },
        { 0x1234, GL_UNSIGNED_BYTE, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << " " << c.type);
        EXPECT_EQ(c.bytes, uploadBytesPerPixel(c.format, c.type));
    }
}

TEST(CompressedTextureFormat, SizesAndExtensions)
{
    struct {
        GLenum format;
        int64_t width, height;
        // Sizes go by whole blocks. ETC1 takes 8 bytes for each 4 x 4 block, so 5 x 1 rounds up to
        // two blocks, 16 bytes. PVRTC has a minimum of 32 bytes, which is why 4 x 4 costs as much
        // as 8 x 8 at 4 bits per pixel.
        std::optional<uint64_t> bytes;
        // Depends on the format alone: a negative or huge size still reports the extension
        // although its byte length is nullopt.
        std::optional<int32_t> extension;
    } cases[] = {
        { GL_ETC1_RGB8_OES, 4, 4, 8, 20 },
        { GL_ETC1_RGB8_OES, 5, 1, 16, 20 },
        { GL_ETC1_RGB8_OES, 0, 0, 0, 20 },
        { GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 4, 4, 32, 21 },
        { GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 16, 16, 128, 21 },
        { GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 4, 4, 32, 21 },
        { GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 32, 16, 128, 21 },
        { GL_ETC1_RGB8_OES, -4, 4, std::nullopt, 20 },
        { GL_ETC1_RGB8_OES, int64_t(1) << 40, 4, std::nullopt, 20 },
        { 0x1234, 4, 4, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " " << c.width << " x " << c.height);
        EXPECT_EQ(c.bytes, compressedImageByteLength(c.format, c.width, c.height));
        EXPECT_EQ(c.extension, compressedFormatExtension(c.format));
    }
}

// The script's array may stop right after the last row's pixels: the copy
// never reads its padding, and the padding GL reads from the copy is zero.
TEST(UnpackedPixels, ArrayWithoutLastRowPaddingIsFlippedAndPremultiplied)
{
    // Width 1, RGBA, alignment 8: rows of 8 bytes, the last one 4.
    std::vector<uint8_t> source { 255, 128, 0, 128, 9, 9, 9, 9, 10, 20, 30, 255 };
    struct {
        bool premultiply, flipY;
        std::vector<uint8_t> expected; // both padded rows
        // Without a flip or premultiplication the result is the script's own pointer and 12 bytes
        // are expected; a copy has both rows padded, 16 bytes.
        bool inPlace;
    } cases[] = {
        { false, false, { 255, 128, 0, 128, 9, 9, 9, 9, 10, 20, 30, 255 }, true },
        { false, true, { 10, 20, 30, 255, 0, 0, 0, 0, 255, 128, 0, 128, 9, 9, 9, 9 }, false },
        { true, false, { 128, 64, 0, 128, 9, 9, 9, 9, 10, 20, 30, 255, 0, 0, 0, 0 }, false },
        { true, true, { 10, 20, 30, 255, 0, 0, 0, 0, 128, 64, 0, 128, 9, 9, 9, 9 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "premultiply " << c.premultiply << " flip " << c.flipY);
        // Premultiplying turns 255, 128, 0 at alpha 128 into 128, 64, 0 (128 x 128 / 255 = 64.25),
        // while the opaque row stays as it is. The 9s are padding present in the source, so they
        // travel with their row.
        const UnpackedPixels unpacked(source.data(), source.size(), 1, 2, 4, 8, true, c.premultiply, c.flipY);
        ASSERT_TRUE(unpacked.data());
        EXPECT_EQ(c.inPlace, unpacked.data() == source.data());
        const auto* bytes = static_cast<const uint8_t*>(unpacked.data());
        // The length comes from the expected bytes, because reading 16 from the uncopied array
        // would run past its 12.
        EXPECT_EQ(c.expected, std::vector<uint8_t>(bytes, bytes + c.expected.size()));
        EXPECT_EQ(255, source[0]) << "the script's array is untouched";
    }
    // Premultiplication is for 4-byte RGBA only.
    const UnpackedPixels rgb(source.data(), source.size(), 1, 2, 3, 4, false, true, false);
    // Three-byte rows at alignment 4 need 4 + 3 = 7 of the 12 bytes, and the request to
    // premultiply leads to no copy.
    EXPECT_EQ(source.data(), rgb.data());
}

} // namespace
} // namespace vorel
