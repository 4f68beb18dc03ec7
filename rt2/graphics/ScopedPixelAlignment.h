// ScopedPixelAlignment: lowers GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT (through
// the state cache) for one read or upload of tightly packed pixels, and puts
// the recorded value back when it goes.
// REQUIRES: main thread, with the GL context whose record is current.
#pragma once

#include <GLES2/gl2.h>

namespace vorel {

class ScopedPixelAlignment {
public:
    // Sets `pname` to `alignment` when the recorded value is larger.
    ScopedPixelAlignment(GLenum pname, GLint alignment);
    ~ScopedPixelAlignment();
    ScopedPixelAlignment(const ScopedPixelAlignment&) = delete;
    ScopedPixelAlignment& operator=(const ScopedPixelAlignment&) = delete;

private:
    GLenum m_pname;
    GLint m_previous { 0 };
    bool m_changed { false };
};

} // namespace vorel
