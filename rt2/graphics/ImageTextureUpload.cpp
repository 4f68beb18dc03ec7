#include "rt2/graphics/ImageTextureUpload.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"

namespace vorel {

void uploadTexImage2D(GLContext* context, GLenum target, GLint level, GLenum internalFormat, GLsizei width,
    GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    if (context)
        context->makeCurrent();
    else
        context = GLContext::current();
    int maxSize = context ? context->maxTextureSize() : 0;
    if (maxSize > 0 && (width > maxSize || height > maxSize))
        log(LogLevel::Warning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width,
            height, maxSize);
    GLint alignment = GLStateCache::current() ? GLStateCache::current()->record().unpackAlignment : 4;
    // Before: only formats other than RGBA were uploaded with alignment 1, so
    // RGBA in a 16-bit packed type (2 bytes a pixel) with an odd width made GL
    // read padded rows past the end of the tightly packed block. Now only
    // 4-byte RGBA pixels, whose rows never need padding, skip the change.
    // Pinned by WebGLTextureTest.PackedImageUploadsReadTightRows.
    if (!(format == GL_RGBA && type == GL_UNSIGNED_BYTE) && alignment != 1) {
        GLStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(target, level, static_cast<GLint>(internalFormat), width, height, border, format, type, pixels);
        GLStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        return;
    }
    glTexImage2D(target, level, static_cast<GLint>(internalFormat), width, height, border, format, type, pixels);
}

void uploadPlaceholderTexture(GLenum internalFormat, GLenum type)
{
    const uint8_t zeros[4] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 1, 1, 0, internalFormat, type, zeros);
}

} // namespace vorel
