#include "rt2/iOS/EAGLContextScope.h"

#include "platform/eagl/EAGLContext.h"
#include "rt2/base/MainThread.h"

namespace vorel {

EAGLContextScope::EAGLContextScope()
    : m_otherContext(EAGLContext::currentContext())
{
    VOREL_ASSERT_MAIN_THREAD();
}

void EAGLContextScope::enterNativeContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A nested entry (the player's operations call one another) would take the
    // runtime's own context for the host's, and the host would never get its
    // context back; only the outermost pair swaps.
    if (m_depth++ > 0)
        return;
    m_otherContext = EAGLContext::currentContext();
    // Before the first exit the runtime has no context yet: none is left current,
    // so the host's is never drawn into by the runtime.
    if (m_otherContext != m_myContext)
        EAGLContext::setCurrentContext(m_myContext);
}

void EAGLContextScope::exitNativeContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_depth == 0 || --m_depth > 0)
        return;
    m_myContext = EAGLContext::currentContext();
    EAGLContext::setCurrentContext(m_otherContext);
}

} // namespace vorel
