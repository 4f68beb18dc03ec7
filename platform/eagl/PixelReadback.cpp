// glReadPixels fills rows bottom-up; the rows are swapped in place afterwards
// rather than read one by one, which costs one call instead of `height`.
#include "platform/eagl/PixelReadback.h"

#include <GLES2/gl2.h>
#include <algorithm>

namespace vorel {

void readPixelsTopDown(int width, int height, std::vector<uint8_t>& pixels, bool storedTopDown)
{
    const size_t rowBytes = size_t(width) * 4;
    pixels.resize(rowBytes * size_t(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (storedTopDown)
        return;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* topRow = pixels.data() + size_t(top) * rowBytes;
        std::swap_ranges(topRow, topRow + rowBytes, pixels.data() + size_t(bottom) * rowBytes);
    }
}

} // namespace vorel
