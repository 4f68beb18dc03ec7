/*
 * A scope guard over the state cache: the constructor notes the recorded framebuffer and
 * renderbuffer and then binds the given framebuffer, and the destructor puts back whichever of the
 * two the record shows as changed.
 */
#include "rt2/graphics/DefaultFramebufferBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"

namespace vorel {

DefaultFramebufferBinding::DefaultFramebufferBinding(GLuint defaultFramebuffer)
    : m_framebuffer(GLStateCache::current()->record().framebuffer)
    , m_renderbuffer(GLStateCache::current()->record().renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_framebuffer != defaultFramebuffer)
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
}

DefaultFramebufferBinding::~DefaultFramebufferBinding()
{
    // Compared afresh, since the guarded operation may have rebound either one.
    const GLStateRecord& record = GLStateCache::current()->record();
    if (record.framebuffer != m_framebuffer)
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (record.renderbuffer != m_renderbuffer)
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
}

} // namespace vorel
