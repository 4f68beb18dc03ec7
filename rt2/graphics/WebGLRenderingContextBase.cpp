/*
 * Lets go of the objects a context has bound, at the latest on destruction.
 */
#include "rt2/graphics/WebGLRenderingContextBase.h"

namespace vorel {

WebGLRenderingContextBase::~WebGLRenderingContextBase()
{
    // The derived context's members are already destroyed here.
    releaseBindings();
}

void WebGLRenderingContextBase::releaseBindings()
{
    m_boundFramebuffer.reset();
    m_boundRenderbuffer.reset();
    m_boundElementArrayBuffer.reset();
    m_boundArrayBuffer.reset();
    m_boundProgram.reset();
}

} // namespace vorel
