// The current context is tracked per thread beside EGL's own record, so that
// currentContext() can answer with our object; every change of the current
// context goes through setCurrentContext(), which keeps the two in step.
#include "platform/eagl/EAGLContext.h"

#include "rt2/core/Log.h"

namespace vorel {

namespace {

thread_local EAGLContext* t_currentContext = nullptr;

} // namespace

std::unique_ptr<EAGLContext> EAGLContext::create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (!sharegroup) {
        auto connection = EGLDisplayConnection::shared();
        if (!connection)
            return nullptr;
        sharegroup = std::make_shared<EAGLSharegroup>(std::move(connection));
    }
    EGLContext context = sharegroup->createMember();
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::unique_ptr<EAGLContext>(new EAGLContext(api, std::move(sharegroup), context));
}

EAGLContext::~EAGLContext()
{
    if (t_currentContext == this)
        setCurrentContext(nullptr);
    m_sharegroup->destroyMember(m_context);
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    if (context == t_currentContext)
        return true;
    // Releasing goes through the display of the context being released.
    const EAGLContext* onDisplayOf = context ? context : t_currentContext;
    EGLContext handle = context ? context->m_context : EGL_NO_CONTEXT;
    EGLDisplay display = onDisplayOf->m_sharegroup->connection().display();
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, handle)) {
        log(LogLevel::Error, "EGL: eglMakeCurrent failed (EGL error 0x%04x)", eglGetError());
        return false;
    }
    t_currentContext = context;
    return true;
}

EAGLContext* EAGLContext::currentContext()
{
    return t_currentContext;
}

} // namespace vorel
