// Reading RGBA pixels back from the bound framebuffer into a new block, for
// toDataURL, temporary files and copies of the screen into textures.
// REQUIRES: main thread, with the GL context to read current.
#pragma once

#include "rt2/graphics/ImagePixels.h"

#include <GLES2/gl2.h>

namespace vorel {

// glFlush, then width x height RGBA UNSIGNED_BYTE pixels from (x, y), bottom
// row first, rows of exactly width x 4 bytes (the pack alignment is lowered to
// 4 for the read when it is 8). Null (logged) when a size is not positive or
// the block would pass maxImagePixelBytes.
ImagePixelBlock readRgbaPixels(GLint x, GLint y, GLsizei width, GLsizei height);

} // namespace vorel
