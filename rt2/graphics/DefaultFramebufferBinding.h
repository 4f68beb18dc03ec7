// DefaultFramebufferBinding: binds a context's own (default) framebuffer for
// the length of one operation on its surface, and restores the framebuffer
// and renderbuffer bindings that the operation moved, so that a resize or a
// read of the surface never attaches anything to the script's framebuffer or
// changes what it has bound.
// REQUIRES: main thread, with the context's GL context current.
#pragma once

#include <GLES2/gl2.h>

namespace vorel {

class DefaultFramebufferBinding {
public:
    explicit DefaultFramebufferBinding(GLuint defaultFramebuffer);
    ~DefaultFramebufferBinding();
    DefaultFramebufferBinding(const DefaultFramebufferBinding&) = delete;
    DefaultFramebufferBinding& operator=(const DefaultFramebufferBinding&) = delete;

private:
    GLuint m_framebuffer;
    GLuint m_renderbuffer;
};

} // namespace vorel
