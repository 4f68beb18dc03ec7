/*
 * Makes a GL renderbuffer name on the current context and wraps it in a counted object that a
 * script can hold, together with its home and the function that deletes the name, which
 * WebGLObjectName calls at most once.
 */
#include "rt2/graphics/WebGLRenderbuffer.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

namespace vorel {

ObjectRef<WebGLRenderbuffer> WebGLRenderbuffer::create(std::shared_ptr<GLObjectHome> home)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return ObjectRef<WebGLRenderbuffer>(Adopt, new WebGLRenderbuffer(std::move(home), name));
}

WebGLRenderbuffer::WebGLRenderbuffer(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(
        std::move(home), name, GLObjectHome::NameScope::Context, [](GLuint name) { glDeleteRenderbuffers(1, &name); })
{
}

void WebGLRenderbuffer::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Renderbuffer), this);
}

} // namespace vorel
