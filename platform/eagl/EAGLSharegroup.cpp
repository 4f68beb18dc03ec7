// EGL shares objects by naming an existing context at creation, so the group
// keeps its live members and hands any of them to the next creation. Once the
// last member is gone the objects are gone too, and the next member starts a
// fresh set, as an EAGL share group would.
#include "platform/eagl/EAGLSharegroup.h"

#include "rt2/base/Log.h"

#include <algorithm>

namespace vorel {

EAGLSharegroup::EAGLSharegroup(std::shared_ptr<EGLDisplayConnection> connection)
    : m_connection(std::move(connection))
{
}

EGLContext EAGLSharegroup::createMember()
{
    std::lock_guard guard(m_lock);
    const EGLint attributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    EGLContext shareWith = m_members.empty() ? EGL_NO_CONTEXT : m_members.front();
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log(LogLevel::Error, "EGL: eglBindAPI failed (EGL error 0x%04x)", eglGetError());
        return EGL_NO_CONTEXT;
    }
    EGLContext context = eglCreateContext(m_connection->display(), m_connection->config(), shareWith, attributes);
    if (context == EGL_NO_CONTEXT) {
        log(LogLevel::Error, "EGL: eglCreateContext failed (EGL error 0x%04x)", eglGetError());
        return EGL_NO_CONTEXT;
    }
    m_members.push_back(context);
    return context;
}

void EAGLSharegroup::destroyMember(EGLContext context)
{
    std::lock_guard guard(m_lock);
    std::erase(m_members, context);
    eglDestroyContext(m_connection->display(), context);
}

} // namespace vorel
