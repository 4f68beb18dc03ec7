// The sampling most of the runtime's own textures want: linear filtering
// without mipmaps, edges clamped (canvases, images, texts, layers).
#pragma once

#include <GLES2/gl2.h>

namespace vorel {

// REQUIRES: the texture is bound to GL_TEXTURE_2D of the active unit.
inline void setLinearClampedSampling()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace vorel
