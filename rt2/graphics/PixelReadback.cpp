// The block is exactly width x height x 4 bytes; with a pack alignment of 8 GL
// would pad odd-width rows and write past it, hence the lowered alignment. GL
// leaves pixels outside the framebuffer unwritten, so the block starts zeroed
// rather than showing old heap contents.
#include "rt2/graphics/PixelReadback.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/ScopedPixelAlignment.h"

#include <cstring>

namespace vorel {

ImagePixelBlock readRgbaPixels(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    ImagePixelBlock pixels = allocateImagePixels(width, height, 4);
    if (!pixels)
        return nullptr;
    memset(pixels.get(), 0, size_t(width) * size_t(height) * 4);
    ScopedPixelAlignment alignment(GL_PACK_ALIGNMENT, 4);
    glFlush();
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    return pixels;
}

} // namespace vorel
