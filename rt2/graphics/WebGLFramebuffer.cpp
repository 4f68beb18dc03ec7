// Framebuffers are not shared between contexts: one made on an offscreen
// context goes with it, and is deleted only on the context that made it.
#include "rt2/graphics/WebGLFramebuffer.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

namespace vorel {

ObjectRef<WebGLFramebuffer> WebGLFramebuffer::create(std::shared_ptr<GLObjectHome> home)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return ObjectRef<WebGLFramebuffer>(Adopt, new WebGLFramebuffer(std::move(home), name));
}

WebGLFramebuffer::WebGLFramebuffer(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(
        std::move(home), name, GLObjectHome::NameScope::Context, [](GLuint name) { glDeleteFramebuffers(1, &name); })
{
}

void WebGLFramebuffer::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Framebuffer), this);
}

} // namespace vorel
