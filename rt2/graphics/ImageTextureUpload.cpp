#include "rt2/graphics/ImageTextureUpload.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/PixelStoreLayout.h"
#include "rt2/graphics/ScopedPixelAlignment.h"

#include <algorithm>
#include <optional>

namespace vorel {

void uploadTexImage2D(GLContext* context, GLenum target, GLint level, GLenum internalFormat, GLsizei width,
    GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (context)
        context->makeCurrent();
    else
        context = GLContext::current();
    int maxSize = context ? context->maxTextureSize() : 0;
    if (maxSize > 0 && (width > maxSize || height > maxSize))
        log(LogLevel::Warning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width,
            height, maxSize);
    // Before: 4-byte RGBA kept the script's unpack alignment, so with an
    // alignment of 8 and an odd width GL read padded rows past the end of the
    // tightly packed block (and readPixels could hand those bytes back). Now
    // any image whose rows are not a multiple of the alignment is uploaded
    // with an alignment of 1. Pinned by WebGLTextureTest.PackedImageUploadsReadTightRows
    // and WebGLTextureTest.OddWidthImageUploadsIgnoreAlignmentEight.
    const uint64_t rowBytes = uint64_t(std::max(width, 0)) * uploadBytesPerPixel(format, type);
    const GLint alignment = GLStateCache::current() ? GLStateCache::current()->record().unpackAlignment : 4;
    std::optional<ScopedPixelAlignment> tightRows;
    if (alignment > 1 && rowBytes % uint64_t(alignment))
        tightRows.emplace(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, level, static_cast<GLint>(internalFormat), width, height, border, format, type, pixels);
}

void uploadPlaceholderTexture(GLenum internalFormat, GLenum type)
{
    VOREL_ASSERT_MAIN_THREAD();
    const uint8_t zeros[4] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 1, 1, 0, internalFormat, type, zeros);
}

} // namespace vorel
