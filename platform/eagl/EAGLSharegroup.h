// EAGLSharegroup: the group of contexts that share GL objects (textures,
// buffers, programs, renderbuffers; not framebuffers). It lasts while a
// context or another holder keeps it; its objects last while one of its
// contexts does.
#pragma once

#include "platform/eagl/EGLDisplayConnection.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vorel {

class EAGLSharegroup {
public:
    // `connection` must not be null.
    explicit EAGLSharegroup(std::shared_ptr<EGLDisplayConnection> connection);
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

    const EGLDisplayConnection& connection() const { return *m_connection; }

    // Creates a GL ES 2 context in the group; EGL_NO_CONTEXT, with a logged
    // error, on failure. Any thread.
    EGLContext createMember();
    // Destroys a context made by createMember(). Any thread.
    void destroyMember(EGLContext context);

private:
    std::shared_ptr<EGLDisplayConnection> m_connection;
    // Held across creation and destruction, so that a new member never shares
    // with a context that is being destroyed.
    std::mutex m_lock;
    std::vector<EGLContext> m_members;
};

} // namespace vorel
