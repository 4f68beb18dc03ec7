/*
 * Turns encoded image bytes or files into 8-bit pixels with the channel count asked for, then
 * applies the alpha, row order and packing a texture upload wants. decodeImageData and
 * decodeImageFile try stb_image first and fall back to libpng, which is used only for data with a
 * PNG signature. A readable header whose size is out of range ends the decode at once, without the
 * fallback. The libpng path reports errors by longjmp, so whatever must be freed is owned by
 * decodePngWithLibpng's frame. Pixels pass from stage to stage as an ImagePixelBlock, and null
 * means failure.
 */
#include "rt2/graphics/ImageCodec.h"

#include "rt2/base/DataBuffer.h"
#include "rt2/base/Log.h"
#include "rt2/base/OpenFile.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"

#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace vorel {

namespace {

constexpr size_t pngSignatureBytes = 8;
// Dimension limit handed to libpng (its own default is 1,000,000).
constexpr png_uint_32 maxPngDimension = 1u << 16;

struct StbDeleter {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbDeleter>;

// Checked before decoding because stb_image takes 0 as "keep the file's own count", and the result
// would then not match a block sized from `channels`.
bool validChannels(int32_t channels)
{
    if (channels >= 1 && channels <= 4)
        return true;
    log(LogLevel::Error, "Image: cannot decode to %d channels", channels);
    return false;
}

// Before: any size a header claimed was decoded, so a 1 MB PNG of 16384 x
// 16384 became 1 GiB of pixels at every upload, and a BMP header of
// -2147483648 x -2147483648 was taken as a size. Now a header whose size is
// not positive or exceeds `maxDimension` (the texture limit for uploads) is
// refused before any pixel is decoded. Pinned by
// WebGLTextureTest.ImageLargerThanTheTextureLimitIsNotDecoded and
// ImageCodecTest.HeadersOutOfRangeAreRefused.
bool headerSizeFits(int width, int height, int32_t maxDimension)
{
    // A limit of 0 or less lifts only the upper bound; zero and negative sizes are still refused.
    // With a limit of 4096, 4096 x 10 passes and 4097 x 10 does not.
    if (width > 0 && height > 0 && (maxDimension <= 0 || (width <= maxDimension && height <= maxDimension)))
        return true;
    log(LogLevel::Error, "Image: refused to decode %d x %d pixels (limit %d)", width, height, maxDimension);
    return false;
}

// stb_image hands out its own allocation; copy it into a block callers free with
// freeImagePixels, after checking the size it reports.
ImagePixelBlock adoptStbPixels(StbPixels pixels, int32_t width, int32_t height, int32_t channels)
{
    if (!pixels)
        return nullptr;
    // `pixels` is owned by this call, so stb_image's allocation is freed on return whether or not
    // the copy could be made.
    ImagePixelBlock block = allocateImagePixels(width, height, channels);
    if (block)
        memcpy(block.get(), pixels.get(), checkedImageByteCount(width, height, channels));
    return block;
}

ImagePixelBlock decodeWithStb(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, int32_t channels)
{
    // stb_image takes the length as an int, so a longer buffer could not be described to it.
    if (!bytes || !length || length > INT_MAX)
        return nullptr;
    int w = 0, h = 0, fileChannels = 0;
    // stb_image converts to `channels` itself; fileChannels only receives the file's own count and
    // must not be used to size the result.
    StbPixels pixels(stbi_load_from_memory(bytes, static_cast<int>(length), &w, &h, &fileChannels, channels));
    ImagePixelBlock block = adoptStbPixels(std::move(pixels), w, h, channels);
    // The outputs change only on success, so a failed try leaves them for the libpng fallback to
    // fill.
    if (block) {
        width = w;
        height = h;
    }
    return block;
}

// The order matters: premultiplying works on 8-bit channels and flipping on rows of width *
// channels bytes, so both come before the conversion to a packed `type`. The first two run in
// place; the conversion yields a separate block, and the 8-bit one is freed on return.
ImagePixelBlock postProcess(
    ImagePixelBlock pixels, int32_t width, int32_t height, GLenum type, int32_t channels, bool premultiply, bool flipY)
{
    if (!pixels)
        return nullptr;
    if (channels == 4 && premultiply)
        premultiplyAlpha(pixels.get(), pixels.get(), width, height, 1);
    if (flipY)
        flipRowsVertically(pixels.get(), pixels.get(), static_cast<size_t>(width) * static_cast<size_t>(channels),
            static_cast<size_t>(height));
    if (type == GL_UNSIGNED_BYTE)
        return pixels;
    return convert_pixels(pixels.get(), width, height, channels, type);
}

ImagePixelBlock decodeFromMemory(
    const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, int32_t channels, int32_t maxDimension)
{
    int w = 0, h = 0, fileChannels = 0;
    // Stops only for a header that stb_image can read and whose size is out of range. When the
    // info call fails the data still goes on, because it may be a PNG that only libpng accepts;
    // that path applies the limit itself.
    if (bytes && length && length <= INT_MAX
        && stbi_info_from_memory(bytes, static_cast<int>(length), &w, &h, &fileChannels)
        && !headerSizeFits(w, h, maxDimension))
        return nullptr;
    ImagePixelBlock pixels = decodeWithStb(bytes, length, width, height, channels);
    if (!pixels)
        pixels = decodePngWithLibpng(bytes, length, width, height, channels, maxDimension);
    return pixels;
}

// Read cursor over bytes it does not own. `position` never exceeds `size`, which the subtraction
// in libpng_user_read_data depends on.
struct PngMemorySource {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

void libpng_user_read_data(png_structp png, png_bytep out, png_size_t n)
{
    auto* source = static_cast<PngMemorySource*>(png_get_io_ptr(png));
    // Compared by subtraction because position + n could wrap. With size 100 and position 90, n =
    // 10 is served, while n = 11 ends the decode through png_error, which does not return.
    if (n > source->size - source->position) {
        log(LogLevel::Error, "libpng_user_read_data past buffer");
        png_error(png, "read past end of data");
    }
    memcpy(out, source->bytes + source->position, n);
    source->position += n;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// readPngRows, which then returns false.
void libpng_user_error_fn(png_structp png, png_const_charp message)
{
    log(LogLevel::Error, "libpng_user_error_fn : %s.", message);
    png_longjmp(png, 1);
}

// Returns normally, so decoding goes on after a warning.
void libpng_user_warning_fn(png_structp, png_const_charp message)
{
    log(LogLevel::Error, "libpng_user_warning_fn : %s.", message);
}

// Ties both libpng structs to a scope, so they are released on early returns and after a jump back
// into readPngRows. Either pointer can be null after construction; test both before use.
class PngReadStructs {
public:
    PngReadStructs()
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, libpng_user_error_fn, libpng_user_warning_fn);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngReadStructs() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReadStructs(const PngReadStructs&) = delete;
    PngReadStructs& operator=(const PngReadStructs&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png { nullptr };
    png_infop m_info { nullptr };
};

// `rows` holds pointers into `pixels`, so the block must stay in place until png_read_image is
// done. The size and channel count are set last, after a complete read.
struct PngDecodeState {
    ImagePixelBlock pixels;
    std::vector<png_bytep> rows;
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t channels { 0 };
};

// Everything that libpng may longjmp out of lives in `state` and `structs`,
// outside this frame, so nothing here needs unwinding.
bool readPngRows(PngReadStructs& structs, PngMemorySource& source, PngDecodeState& state, png_uint_32 maxDimension)
{
    png_structp png = structs.png();
    png_infop info = structs.info();
    // Errors raised below, by libpng or by the png_error calls in this function, come back here
    // with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Set before png_read_info, which checks the header's size against these limits.
    png_set_user_limits(png, maxDimension, maxDimension);
    png_set_read_fn(png, &source, libpng_user_read_data);
    png_read_info(png, info);
    png_byte colorType = png_get_color_type(png, info);
    // These requests bring the file's layouts to 8 bits per channel: 16-bit samples lose their low
    // byte, narrow greys are widened, palettes become RGB and a tRNS chunk becomes alpha. They
    // must precede png_read_update_info, or the channel count and row size read after it would
    // describe the file instead of the output.
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int32_t channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    // The row pointers and convertImageChannels count on packed rows with one byte per channel: 3
    // RGBA pixels must take exactly 12 bytes.
    if (channels < 1 || channels > 4 || rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels))
        png_error(png, "unexpected row layout");
    state.pixels = allocateImagePixels(static_cast<int32_t>(width), static_cast<int32_t>(height), channels);
    if (!state.pixels)
        png_error(png, "image too large");
    // libpng writes straight into the block through these pointers: with 12-byte rows, row 2
    // starts at byte 24.
    state.rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        state.rows[row] = state.pixels.get() + row * rowBytes;
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);
    state.width = static_cast<int32_t>(width);
    state.height = static_cast<int32_t>(height);
    state.channels = channels;
    return true;
}

uint8_t greyOf(const uint8_t* pixel)
{
    // The weights sum to 256, so the shift brings the result back to 0..255: white stays 255, and
    // pure red gives 255 * 77 >> 8 = 76.
    return static_cast<uint8_t>((pixel[0] * 77u + pixel[1] * 150u + pixel[2] * 29u) >> 8);
}

} // namespace

// Alpha is the last channel of 2 and 4 channel pixels on both sides. Grey with alpha (100, 40)
// becomes (100, 100, 100, 40) at 4 channels and just (100) at 1, where alpha is dropped. Colour is
// weighted down to grey only when fewer than 3 channels are wanted.
ImagePixelBlock convertImageChannels(
    const uint8_t* pixels, int32_t width, int32_t height, int32_t sourceChannels, int32_t channels)
{
    if (!pixels || sourceChannels < 1 || sourceChannels > 4 || !validChannels(channels))
        return nullptr;
    ImagePixelBlock block = allocateImagePixels(width, height, channels);
    if (!block)
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool sourceHasColour = sourceChannels >= 3;
    bool sourceHasAlpha = sourceChannels == 2 || sourceChannels == 4;
    uint8_t* out = block.get();
    for (size_t i = 0; i < count; ++i, pixels += sourceChannels, out += channels) {
        uint8_t grey = sourceHasColour ? greyOf(pixels) : pixels[0];
        uint8_t alpha = sourceHasAlpha ? pixels[sourceChannels - 1] : 255;
        if (channels <= 2) {
            out[0] = grey;
        } else if (sourceHasColour) {
            memcpy(out, pixels, 3);
        } else {
            out[0] = out[1] = out[2] = pixels[0];
        }
        if (channels == 2 || channels == 4)
            out[channels - 1] = alpha;
    }
    return block;
}

ImagePixelBlock decodePngWithLibpng(
    const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, int32_t channels, int32_t maxDimension)
{
    // The length is tested first because the comparison reads eight bytes. A nonzero png_sig_cmp
    // means no PNG signature, so other formats leave before any libpng struct is made.
    if (!bytes || length < pngSignatureBytes || png_sig_cmp(bytes, 0, pngSignatureBytes) || !validChannels(channels))
        return nullptr;
    PngReadStructs structs;
    if (!structs.png() || !structs.info())
        return nullptr;
    PngMemorySource source { bytes, length, 0 };
    PngDecodeState state;
    // A maxDimension of 4096 gives 4096, while 0 or 100000 gives 65536.
    const png_uint_32 limit = maxDimension > 0 ? std::min(png_uint_32(maxDimension), maxPngDimension) : maxPngDimension;
    if (!readPngRows(structs, source, state, limit))
        return nullptr;
    ImagePixelBlock pixels = std::move(state.pixels);
    // readPngRows delivers the channels the file led to, not those asked for. The old block is
    // freed by the assignment, after the conversion has read it.
    if (state.channels != channels)
        pixels = convertImageChannels(pixels.get(), state.width, state.height, state.channels, channels);
    if (!pixels)
        return nullptr;
    width = state.width;
    height = state.height;
    return pixels;
}

ImagePixelBlock decodeImageData(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, GLenum type,
    int32_t channels, bool premultiply, bool flipY, int32_t maxDimension)
{
    if (!validChannels(channels))
        return nullptr;
    ImagePixelBlock pixels = decodeFromMemory(bytes, length, width, height, channels, maxDimension);
    // After a failed decode the size may be unset; postProcess tests the block before it uses the
    // size.
    return postProcess(std::move(pixels), width, height, type, channels, premultiply, flipY);
}

ImagePixelBlock decodeImageFile(const char* path, int32_t& width, int32_t& height, GLenum type, int32_t channels,
    bool premultiply, bool flipY, int32_t maxDimension)
{
    if (!path || !validChannels(channels))
        return nullptr;
    ImagePixelBlock pixels;
    // Relative names belong to the packages and the bundle, never to the
    // process's current folder, so only absolute paths are opened directly.
    FileHandle file = isAbsolutePath(path) ? openFile(path, "rb") : nullptr;
    if (file) {
        int w = 0, h = 0, fileChannels = 0;
        // The info call puts the file position back.
        if (stbi_info_from_file(file.get(), &w, &h, &fileChannels) && !headerSizeFits(w, h, maxDimension))
            return nullptr;
        // Loaded before the call: its arguments may be read in any order, and
        // the size must be the one the load wrote.
        StbPixels loaded(stbi_load_from_file(file.get(), &w, &h, &fileChannels, channels));
        pixels = adoptStbPixels(std::move(loaded), w, h, channels);
        if (pixels) {
            width = w;
            height = h;
        }
    }
    // Reached for relative paths, files that did not open and files stb_image could not decode.
    // The bytes then take decodeFromMemory's route, so a PNG that stb_image refuses still gets its
    // turn with libpng.
    if (!pixels) {
        DataBuffer data = FileUtils::getInstance().getFileData(path, true);
        if (data.isNull())
            return nullptr;
        pixels = decodeFromMemory(data.getBytes(), data.getSize(), width, height, channels, maxDimension);
    }
    return postProcess(std::move(pixels), width, height, type, channels, premultiply, flipY);
}

} // namespace vorel
