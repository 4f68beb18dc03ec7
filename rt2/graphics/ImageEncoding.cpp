/*
 * Encodes raw pixels as PNG in memory, as a base64 data URL, or as a PNG or JPEG file. Any
 * resizing comes first, then flipping and encoding. PNG output goes through encodePngToMemory,
 * which takes four channels per pixel and lets libpng write into a growing block, with errors
 * reported by longjmp. JPEG output goes from stb_image_write straight to the open file. The
 * caller's pixels are only read; resized or flipped versions live in blocks local to the call.
 */
#include "rt2/graphics/ImageEncoding.h"

#include "rt2/base/Base64.h"
#include "rt2/base/Log.h"
#include "rt2/base/OpenFile.h"

#include <png.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace vorel {

namespace {

constexpr size_t minimumPngSinkBytes = 16384;
constexpr int32_t defaultJpegQuality = 90;

// The growing block libpng writes into; owned by the encoder's caller frame.
struct PngMemorySink {
    ImagePixelBlock block;
    size_t length { 0 };
    size_t capacity { 0 };
};

void pngWriteToMemory(png_structp png, png_bytep data, png_size_t n)
{
    auto* sink = static_cast<PngMemorySink*>(png_get_io_ptr(png));
    if (n > sink->capacity - sink->length) {
        // Doubling the larger of the two leaves room, since neither the used length nor n exceeds
        // it: capacity 16384 with 16000 used and n = 1000 grows to 32768.
        size_t capacity = std::max(sink->capacity, n) * 2;
        // Works because the block comes from malloc in encodePngToMemory. On failure the old block
        // still belongs to the sink and is freed with it, after png_error jumps back to
        // writePngRows.
        auto* grown = static_cast<uint8_t*>(realloc(sink->block.get(), capacity));
        if (!grown) {
            png_error(png, "out of memory");
        }
        (void)sink->block.release();
        // realloc has already disposed of the old pointer, so it was released first; a plain reset
        // would free it a second time.
        sink->block.reset(grown);
        sink->capacity = capacity;
    }
    memcpy(sink->block.get() + sink->length, data, n);
    sink->length += n;
}

// Passed explicitly because, given a null flush function, libpng falls back to one that treats the
// io pointer as a FILE.
void pngFlushNothing(png_structp) { }

// Releases both structs at scope end, also after a failed write. The null handlers keep libpng's
// default error handling, which jumps to the setjmp in writePngRows.
class PngWriteStructs {
public:
    PngWriteStructs()
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngWriteStructs() { png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr); }
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png { nullptr };
    png_infop m_info { nullptr };
};

// The structs and the sink belong to the caller, so their destructors still run when an error
// jumps back here and the function returns false.
bool writePngRows(
    PngWriteStructs& structs, PngMemorySink& sink, bool flip, const uint8_t* pixels, int32_t width, int32_t height)
{
    png_structp png = structs.png();
    png_infop info = structs.info();
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &sink, pngWriteToMemory, pngFlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t i = 0; i < height; ++i) {
        // Flipping only changes which row is read: with height 3, rows go out as 2, 1, 0 and no
        // copy is needed.
        size_t row = static_cast<size_t>(flip ? height - 1 - i : i);
        png_write_row(png, pixels + row * rowBytes);
    }
    png_write_end(png, nullptr);
    return true;
}

// `context` is the FILE pointer that savePixelsToFile gives to stb_image_write, which hands over
// the encoded data in pieces.
void writeToFile(void* context, void* data, int size)
{
    fwrite(data, 1, static_cast<size_t>(size), static_cast<FILE*>(context));
}

} // namespace

ImagePixelBlock encodePngToMemory(bool flip, const uint8_t* pixels, int32_t width, int32_t height, size_t& length)
{
    // Cleared first, so a failure leaves a length of 0 beside the null block.
    length = 0;
    size_t rawBytes = checkedImageByteCount(width, height, 4);
    if (!pixels || !rawBytes)
        return nullptr;
    PngWriteStructs structs;
    if (!structs.png() || !structs.info())
        return nullptr;
    PngMemorySink sink;
    // Starting at the raw size avoids most regrowth; a 10 x 10 image has 400 raw bytes and starts
    // at 16384.
    sink.capacity = std::max(rawBytes, minimumPngSinkBytes);
    sink.block.reset(static_cast<uint8_t*>(malloc(sink.capacity)));
    if (!sink.block || !writePngRows(structs, sink, flip, pixels, width, height))
        return nullptr;
    // The block is usually larger than the PNG in it, so callers must go by `length`.
    length = sink.length;
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(sink.block);
}

ImagePixelBlock resizeImagePixels(
    const uint8_t* pixels, int32_t width, int32_t height, int32_t wantedWidth, int32_t wantedHeight, int32_t channels)
{
    if (!pixels || !checkedImageByteCount(width, height, channels) || channels > 4)
        return nullptr;
    ImagePixelBlock resized = allocateImagePixels(wantedWidth, wantedHeight, channels);
    if (!resized)
        return nullptr;
    // The zero strides stand for tightly packed rows on both sides; a zero result means failure.
    if (!stbir_resize_uint8(pixels, width, height, 0, resized.get(), wantedWidth, wantedHeight, 0, channels))
        return nullptr;
    return resized;
}

std::string makePngDataURL(
    const uint8_t* pixels, int32_t width, int32_t height, bool flip, int32_t wantedWidth, int32_t wantedHeight)
{
    // Also the result when resizing or encoding fails: callers then get the bare prefix, not an
    // empty string.
    std::string url = "data:image/png;base64,";
    // A wanted side below 1 stands for the image's own side, which is how makePngDataURLFromBlock
    // asks for no resizing.
    if (wantedWidth < 1)
        wantedWidth = width;
    if (wantedHeight < 1)
        wantedHeight = height;
    // Declared outside the branch because `pixels` may point into it until the encoding is done.
    ImagePixelBlock resized;
    if (wantedWidth != width && wantedHeight != height) {
        resized = resizeImagePixels(pixels, width, height, wantedWidth, wantedHeight, 4);
        if (!resized)
            return url;
        pixels = resized.get();
        width = wantedWidth;
        height = wantedHeight;
    }
    size_t length = 0;
    ImagePixelBlock png = encodePngToMemory(flip, pixels, width, height, length);
    if (png)
        url += base64EncodeToString(png.get(), length);
    return url;
}

std::string makePngDataURLFromBlock(const uint8_t* pixels, size_t length, int32_t width, int32_t height)
{
    const size_t needed = checkedImageByteCount(width, height, 4);
    // A 2 x 2 image needs 16 bytes: a block of 15 is refused, while one of 20 passes and its last
    // 4 bytes are not read.
    if (!pixels || !needed || needed > length) {
        log(LogLevel::Error, "toDataUrl: %d x %d RGBA pixels do not fit in %zu bytes", width, height, length);
        return {};
    }
    return makePngDataURL(pixels, width, height, false, 0, 0);
}

int32_t jpegQualityFor(double quality)
{
    // Clamped before the cast, since converting a double outside the int32_t range is undefined;
    // NaN and infinities become 0. So 75.8 gives 75, 250 ends as 100 and -5 as 1.
    double whole = std::isfinite(quality) ? std::trunc(std::clamp(quality, -1000.0, 1000.0)) : 0.0;
    int32_t value = static_cast<int32_t>(whole);
    // Zero selects the default, and so does any fraction truncated to it: 0.5 gives 90.
    if (value == 0)
        value = defaultJpegQuality;
    return std::clamp(value, 1, 100);
}

void savePixelsToFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height, bool flip,
    int32_t wantedWidth, int32_t wantedHeight, int32_t channels, bool asJpeg, double quality)
{
    if (!path || !pixels || channels < 1 || channels > 4 || !checkedImageByteCount(width, height, channels))
        return;
    ImagePixelBlock resized;
    if (wantedWidth != width || wantedHeight != height) {
        resized = resizeImagePixels(pixels, width, height, wantedWidth, wantedHeight, channels);
        if (!resized)
            return;
        pixels = resized.get();
        width = wantedWidth;
        height = wantedHeight;
    }
    // The writer's own flip switch is process-wide; flip a private copy instead.
    ImagePixelBlock flipped;
    // PNG needs no copy here, because encodePngToMemory flips by reading the rows in reverse.
    if (asJpeg && flip) {
        flipped = allocateImagePixels(width, height, channels);
        if (!flipped)
            return;
        flipRowsVertically(flipped.get(), pixels, static_cast<size_t>(width) * static_cast<size_t>(channels),
            static_cast<size_t>(height));
        pixels = flipped.get();
    }
    if (asJpeg) {
        FileHandle file = openFile(path, "wb");
        if (file)
            stbi_write_jpg_to_func(writeToFile, file.get(), width, height, channels, pixels, jpegQualityFor(quality));
        return;
    }
    // encodePngToMemory reads four bytes per pixel, so other layouts leave without writing a file.
    if (channels != 4)
        return;
    size_t length = 0;
    // Encoded before the file is opened, so a failed encode does not truncate a file already at
    // `path`.
    ImagePixelBlock png = encodePngToMemory(flip, pixels, width, height, length);
    if (!png)
        return;
    if (FileHandle file = openFile(path, "wb"))
        fwrite(png.get(), 1, length, file.get());
}

} // namespace vorel
