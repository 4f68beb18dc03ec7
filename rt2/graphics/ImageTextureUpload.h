// The two texture uploads the texture memory manager makes: an image with the
// unpack alignment the pixels need, and the 1 x 1 placeholder that frees a
// texture's memory while keeping its name.
// REQUIRES: main thread, with the runtime's GL context current.
#pragma once

#include <GLES2/gl2.h>

namespace vorel {

class GLContext;

// glTexImage2D on `context` (made current first; null: the current one). Warns
// about sizes above the device limit and uploads anyway. `pixels` are tightly
// packed rows: when a row is not a multiple of the unpack alignment, the
// upload runs with an alignment of 1, restored afterwards.
void uploadTexImage2D(GLContext* context, GLenum target, GLint level, GLenum internalFormat, GLsizei width,
    GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);
// A 1 x 1 image of zeros in `internalFormat` and `type` at level 0 of the
// GL_TEXTURE_2D binding.
void uploadPlaceholderTexture(GLenum internalFormat, GLenum type);

} // namespace vorel
