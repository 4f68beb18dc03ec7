// GLBindingRestorer: saves the framebuffer and renderbuffer bindings and the
// pack alignment, and puts them back when the scope ends. The platform layer
// wraps every GL call of its own in one, so that the state cache above it never
// sees a binding it did not make.
// REQUIRES: the same context is current at construction and destruction.
#pragma once

#include <GLES2/gl2.h>

namespace vorel {

class GLBindingRestorer {
public:
    GLBindingRestorer()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_framebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_renderbuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &m_packAlignment);
    }
    ~GLBindingRestorer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_framebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(m_renderbuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, m_packAlignment);
    }
    GLBindingRestorer(const GLBindingRestorer&) = delete;
    GLBindingRestorer& operator=(const GLBindingRestorer&) = delete;

private:
    GLint m_framebuffer { 0 };
    GLint m_renderbuffer { 0 };
    GLint m_packAlignment { 4 };
};

} // namespace vorel
