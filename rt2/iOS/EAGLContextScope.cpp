#include "rt2/iOS/EAGLContextScope.h"

#include "platform/eagl/EAGLContext.h"

namespace vorel {

EAGLContextScope::EAGLContextScope()
    : m_otherContext(EAGLContext::currentContext())
{
}

void EAGLContextScope::enterNativeContext()
{
    m_otherContext = EAGLContext::currentContext();
    // Before the first exit the runtime has no context yet: none is left current,
    // so the host's is never drawn into by the runtime.
    if (m_otherContext != m_myContext)
        EAGLContext::setCurrentContext(m_myContext);
}

void EAGLContextScope::exitNativeContext()
{
    m_myContext = EAGLContext::currentContext();
    EAGLContext::setCurrentContext(m_otherContext);
}

} // namespace vorel
