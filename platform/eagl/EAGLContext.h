// EAGLContext: one OpenGL ES 2 rendering context. Contexts made with the same
// share group share their GL objects. Each thread has its own current context,
// set with setCurrentContext(); a context needs no surface, it draws into
// framebuffer objects (see OffscreenFramebuffer).
#pragma once

#include "platform/eagl/EAGLSharegroup.h"

#include <EGL/egl.h>
#include <memory>

namespace vorel {

enum class EAGLRenderingAPI { OpenGLES2 = 2 };

class EAGLContext {
public:
    // A new context in `sharegroup`, or in a new group when it is null. Null,
    // with a logged error, when EGL cannot make one. Any thread.
    static std::unique_ptr<EAGLContext> create(
        EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);

    // A context that is current on the calling thread stops being current.
    // REQUIRES: not current on another thread.
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI api() const { return m_api; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return m_sharegroup; }
    EGLContext handle() const { return m_context; }

    // Makes `context` current on the calling thread, or no context when it is
    // null. False, with a logged error and the current context unchanged, when
    // EGL refuses. Making the current context current again does nothing.
    static bool setCurrentContext(EAGLContext* context);
    // The calling thread's current context, or null. The pointer is valid while
    // that context lives.
    static EAGLContext* currentContext();

private:
    EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup, EGLContext context)
        : m_api(api)
        , m_sharegroup(std::move(sharegroup))
        , m_context(context)
    {
    }

    EAGLRenderingAPI m_api;
    std::shared_ptr<EAGLSharegroup> m_sharegroup;
    EGLContext m_context;
};

} // namespace vorel
