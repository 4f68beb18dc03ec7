#include "rt2/graphics/WebGLRenderbuffer.h"

namespace vorel {

ObjectRef<WebGLRenderbuffer> WebGLRenderbuffer::create(std::shared_ptr<GLObjectHome> home)
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return ObjectRef<WebGLRenderbuffer>(Adopt, new WebGLRenderbuffer(std::move(home), name));
}

WebGLRenderbuffer::WebGLRenderbuffer(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(std::move(home), name, GLObjectHome::NameScope::ShareGroup,
        [](GLuint name) { glDeleteRenderbuffers(1, &name); })
{
}

} // namespace vorel
