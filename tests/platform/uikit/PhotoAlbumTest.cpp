// The photo album stand-in: every saved image is a new PNG in the album's
// folder, whatever format it came in, decoded images too; what is no image
// (or pixels short of their size) leaves no file.
#include "platform/uikit/PhotoAlbum.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <stb_image.h>
#include <stb_image_write.h>
#include <vector>

using namespace vorel;
using vorel::test::TempDir;

namespace {

// stb's write callback, where context is the vector that encodedQuad passes in. The encoder may
// hand over one image in several pieces, so each piece is appended and nothing already there is
// replaced.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A 2 x 2 image: red, green / blue, white.
const uint8_t quad[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };

// The trailing 100 is the JPEG quality, while the trailing 8 is the PNG row stride: 2 pixels of 4
// bytes each.
std::vector<uint8_t> encodedQuad(bool jpeg)
{
    std::vector<uint8_t> bytes;
    if (jpeg)
        stbi_write_jpg_to_func(appendBytes, &bytes, 2, 2, 4, quad, 100);
    else
        stbi_write_png_to_func(appendBytes, &bytes, 2, 2, 4, quad, 8);
    return bytes;
}

// Asks stb for 4 channels whatever the file holds, so the result is RGBA and can be compared byte
// by byte with quad. A file that can't be decoded gives an empty vector.
std::vector<uint8_t> readPixels(const std::filesystem::path& path, int& width, int& height)
{
    int channels = 0;
    // The pixels belong to stb and need stbi_image_free, so the deleter releases them after the
    // range has been copied into the returned vector.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &width, &height, &channels, 4), stbi_image_free);
    if (!pixels)
        return {};
    return { pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4 };
}

} // namespace

TEST(PhotoAlbum, EachImageBecomesANewPng)
{
    TempDir dir;
    PhotoAlbum album;
    album.setFolder(dir.path() / "Pictures");

    const std::vector<uint8_t> png = encodedQuad(false);
    auto first = album.saveImage(png);
    auto second = album.saveImage(png);
    auto fromJpeg = album.saveImage(encodedQuad(true));
    ASSERT_TRUE(first && second && fromJpeg);
    // Numbers start at 1 and go up with each save, even when the same bytes are saved twice.
    EXPECT_EQ(dir.path() / "Pictures" / "IMG_1.png", *first);
    EXPECT_EQ(dir.path() / "Pictures" / "IMG_2.png", *second);
    EXPECT_EQ(dir.path() / "Pictures" / "IMG_3.png", *fromJpeg);

    int width = 0;
    int height = 0;
    // PNG is lossless, so the pixels must match exactly. The JPEG has already lost detail, so for
    // that one only the size (2 x 2 x 4 = 16 bytes) and a strong red in the first pixel are
    // checked.
    EXPECT_EQ(std::vector<uint8_t>(quad, quad + 16), readPixels(*first, width, height));
    const std::vector<uint8_t> converted = readPixels(*fromJpeg, width, height);
    ASSERT_EQ(16u, converted.size()) << "the JPEG is stored as a PNG";
    EXPECT_GT(converted[0], 200) << "red stays red";
}

TEST(PhotoAlbum, WhatIsNoImageIsRefused)
{
    TempDir dir;
    PhotoAlbum album;
    EXPECT_FALSE(album.saveImage(encodedQuad(false))) << "no folder yet";

    album.setFolder(dir.path() / "Pictures");
    // Half a PNG still begins with a valid signature, so a check of the leading bytes alone would
    // let it through; the refusal has to come from decoding it.
    std::vector<uint8_t> truncated = encodedQuad(false);
    truncated.resize(truncated.size() / 2);
    const std::vector<uint8_t> text { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    for (const auto& bytes : { std::vector<uint8_t>(), text, truncated }) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(album.saveImage(bytes));
    }
    std::error_code error;
    // The album may or may not have created its folder by now. If it is missing, is_empty returns
    // false and sets error, which counts as no file left; the call stands first so that error is
    // set before it is read.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "Pictures", error) || error) << "no file was left";
}

TEST(PhotoAlbum, DecodedImagesAreStoredAsTheyAre)
{
    TempDir dir;
    PhotoAlbum album;
    const UIImage image(2, 2, std::vector<uint8_t>(std::begin(quad), std::end(quad)));
    EXPECT_FALSE(album.saveImage(image)) << "no album folder";

    album.setFolder(dir.path() / "Pictures");
    // This encoded save takes IMG_1, so the decoded image below must become IMG_2: both kinds of
    // saveImage share one numbering.
    album.saveImage(encodedQuad(false));
    const auto saved = album.saveImage(image);
    ASSERT_TRUE(saved);
    EXPECT_EQ(dir.path() / "Pictures" / "IMG_2.png", *saved);
    int width = 0;
    int height = 0;
    EXPECT_EQ(readPixels(*saved, width, height), std::vector<uint8_t>(std::begin(quad), std::end(quad)));
    EXPECT_EQ(2, width);
    EXPECT_EQ(2, height);

    // Pixels short of the size given are refused.
    const UIImage torn(4, 4, std::vector<uint8_t>(std::begin(quad), std::end(quad)));
    // 4 x 4 pixels need 64 bytes and quad has only 16. IMG_3 would have been the next name, so its
    // absence shows that nothing was written.
    EXPECT_FALSE(album.saveImage(torn));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Pictures" / "IMG_3.png"));
}
