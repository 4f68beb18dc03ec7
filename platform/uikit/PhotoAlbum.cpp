/*
 * Turns images into numbered PNG files in one folder. Both saveImage overloads check their input,
 * build the complete PNG in memory and only then call writeNext, which finds a free number and
 * writes the file, so input that cannot be encoded leaves no file behind. The folder has to be set
 * first: without one a save is refused with a logged error.
 */
#include "platform/uikit/PhotoAlbum.h"

#include "platform/uikit/UIImage.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stb_image.h>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace vorel {

namespace {

// Images larger than this many pixels are refused before decoding, as a
// device's photo library would refuse them; it also bounds the memory a
// hostile header can ask for.
constexpr uint64_t maximumPixels = uint64_t(1) << 28;

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

// `context` is the vector handed to stbi_write_png_to_func beside this function; the cast relies
// on both callers passing that exact type.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::optional<std::vector<uint8_t>> encodePng(std::span<const uint8_t> encoded)
{
    // stb takes the length as an int, so a longer buffer would be misread after the cast.
    if (encoded.empty() || encoded.size() > size_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads the size from the header alone, so the limit holds before pixel memory is allocated.
    // 16384 x 16384 is exactly the limit and passes; 16385 x 16384 is refused.
    if (!stbi_info_from_memory(encoded.data(), int(encoded.size()), &width, &height, &channels)
        || uint64_t(width) * uint64_t(height) > maximumPixels)
        return std::nullopt;
    // The last argument makes stb return four channels whatever the file has, which is why the
    // writer below gets 4 and rows of width * 4 bytes.
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(encoded.data(), int(encoded.size()), &width, &height, &channels, 4));
    if (!pixels)
        return std::nullopt;
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, pixels.get(), width * 4))
        return std::nullopt;
    return png;
}

} // namespace

PhotoAlbum& PhotoAlbum::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static PhotoAlbum album;
    return album;
}

std::optional<std::filesystem::path> PhotoAlbum::saveImage(std::span<const uint8_t> encoded)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_folder) {
        log(LogLevel::Error, "PhotoAlbum: no album folder");
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> png = encodePng(encoded);
    if (!png) {
        log(LogLevel::Error, "PhotoAlbum: not an image (%zu bytes)", encoded.size());
        return std::nullopt;
    }
    return writeNext(*png);
}

std::optional<std::filesystem::path> PhotoAlbum::saveImage(const UIImage& image)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_folder) {
        log(LogLevel::Error, "PhotoAlbum: no album folder");
        return std::nullopt;
    }
    const uint64_t pixelCount = uint64_t(image.width()) * uint64_t(image.height());
    std::vector<uint8_t> png;
    // The order matters: the sizes and the buffer are checked before the encoder reads any pixel.
    // A 100 x 50 image needs at least 20000 bytes.
    if (image.width() <= 0 || image.height() <= 0 || pixelCount > maximumPixels
        || image.pixels().size() < pixelCount * 4
        || !stbi_write_png_to_func(
            appendBytes, &png, image.width(), image.height(), 4, image.pixels().data(), image.width() * 4)) {
        log(LogLevel::Error, "PhotoAlbum: the image (%d x %d) cannot be stored", image.width(), image.height());
        return std::nullopt;
    }
    return writeNext(png);
}

// Numbers are tried from 1 on each save, so gaps are filled: with IMG_1.png and IMG_3.png present,
// the next image becomes IMG_2.png.
std::optional<std::filesystem::path> PhotoAlbum::writeNext(const std::vector<uint8_t>& png)
{
    std::error_code error;
    // The error is not looked at here: if the folder cannot be made, fopen fails below and logs
    // the reason.
    std::filesystem::create_directories(*m_folder, error);
    // "x" opens only a file that does not exist yet, so two saves never share a name.
    for (unsigned number = 1; number < 1000000; ++number) {
        const std::filesystem::path path = *m_folder / ("IMG_" + std::to_string(number) + ".png");
        std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "wbx"));
        if (!file) {
            if (errno == EEXIST)
                continue;
            log(LogLevel::Error, "PhotoAlbum: cannot create %s: %s", path.c_str(), std::strerror(errno));
            return std::nullopt;
        }
        const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
        // fclose flushes the buffered bytes, so a full disk may show only here. It stands first in
        // the condition so that the file is closed after a short write too, and release() keeps
        // the unique_ptr from closing it again.
        if (std::fclose(file.release()) != 0 || !written) {
            log(LogLevel::Error, "PhotoAlbum: cannot write %s", path.c_str());
            std::filesystem::remove(path, error);
            return std::nullopt;
        }
        return path;
    }
    log(LogLevel::Error, "PhotoAlbum: the album is full");
    return std::nullopt;
}

} // namespace vorel
