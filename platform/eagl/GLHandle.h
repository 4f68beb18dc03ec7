// GLHandle: sole owner of one GL object name, deleted with the owner.
// A handle always adopts the name it is given (GL names have no reference
// count). REQUIRES: a context of the share group that made the name is current
// when the handle lets it go; framebuffer names are not shared, so theirs must
// be the very context that made them.
#pragma once

#include <GLES2/gl2.h>
#include <utility>

namespace vorel {

template <typename Traits> class GLHandle {
public:
    GLHandle() = default;
    explicit GLHandle(GLuint name)
        : m_name(name)
    {
    }
    ~GLHandle() { reset(); }
    GLHandle(GLHandle&& other)
        : m_name(std::exchange(other.m_name, 0))
    {
    }
    GLHandle& operator=(GLHandle&& other)
    {
        if (this != &other)
            reset(std::exchange(other.m_name, 0));
        return *this;
    }
    GLHandle(const GLHandle&) = delete;
    GLHandle& operator=(const GLHandle&) = delete;

    // A fresh name from glGen*; check it with the bool operator.
    static GLHandle generate() requires requires(GLuint* names) { Traits::generate(1, names); }
    {
        GLuint name = 0;
        Traits::generate(1, &name);
        return GLHandle(name);
    }

    GLuint get() const { return m_name; }
    explicit operator bool() const { return m_name; }
    // Gives the name up without deleting it (to an owner that tracks its
    // context by hand).
    [[nodiscard]] GLuint release() { return std::exchange(m_name, 0); }
    void reset(GLuint name = 0)
    {
        if (m_name)
            Traits::destroy(m_name);
        m_name = name;
    }

private:
    GLuint m_name { 0 };
};

struct GLFramebufferTraits {
    static void generate(GLsizei count, GLuint* names) { glGenFramebuffers(count, names); }
    static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct GLRenderbufferTraits {
    static void generate(GLsizei count, GLuint* names) { glGenRenderbuffers(count, names); }
    static void destroy(GLuint name) { glDeleteRenderbuffers(1, &name); }
};
struct GLTextureTraits {
    static void generate(GLsizei count, GLuint* names) { glGenTextures(count, names); }
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};
struct GLBufferTraits {
    static void generate(GLsizei count, GLuint* names) { glGenBuffers(count, names); }
    static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};
struct GLShaderTraits {
    static void destroy(GLuint name) { glDeleteShader(name); }
};
struct GLProgramTraits {
    static void destroy(GLuint name) { glDeleteProgram(name); }
};

using GLFramebuffer = GLHandle<GLFramebufferTraits>;
using GLRenderbuffer = GLHandle<GLRenderbufferTraits>;
using GLTexture = GLHandle<GLTextureTraits>;
using GLBuffer = GLHandle<GLBufferTraits>;
using GLShader = GLHandle<GLShaderTraits>;
using GLProgram = GLHandle<GLProgramTraits>;

} // namespace vorel
