// Fuzz target: the image decoders (stb_image, then libpng) on any bytes, for
// each channel count and the packed 16-bit types, bounded as texture uploads
// bound them, and the header reader that image loads use.
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ImageSource.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>

namespace {

// Small enough that a hostile header cannot make a fuzz run slow.
constexpr int32_t maxDimension = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)vorel::readImageHeader(data, size);
    const uint8_t selector = size ? data[0] : 0;
    const int32_t channels = 1 + selector % 4;
    const GLenum types[]
        = { GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_SHORT_5_6_5 };
    const GLenum type = types[(selector >> 2) % 4];
    int32_t width = 0;
    int32_t height = 0;
    (void)vorel::decodeImageData(
        data, size, width, height, type, channels, selector & 0x10, selector & 0x20, maxDimension);
    (void)vorel::decodePngWithLibpng(data, size, width, height, channels, maxDimension);
    return 0;
}
