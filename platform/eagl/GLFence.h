// GLFence: sole owner of a GL fence sync object, deleted with the owner.
// Fences belong to the share group: any of its contexts may wait on one.
// REQUIRES: a context of the share group that made the fence is current when
// the owner lets it go.
#pragma once

#include <GLES3/gl3.h>
#include <memory>
#include <type_traits>

namespace vorel {

struct GLFenceDeleter {
    void operator()(GLsync fence) const { glDeleteSync(fence); }
};
using GLFence = std::unique_ptr<std::remove_pointer_t<GLsync>, GLFenceDeleter>;

// A fence after the commands issued so far in the current context, handed to
// the driver at once so that another context can wait on it.
inline GLFence fenceAndFlush()
{
    GLFence fence(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    return fence;
}

// Waits (at most a second, so that a lost device cannot hang the caller)
// until the fence's commands are done.
inline void waitForFence(const GLFence& fence)
{
    constexpr GLuint64 oneSecond = 1'000'000'000;
    if (fence)
        (void)glClientWaitSync(fence.get(), GL_SYNC_FLUSH_COMMANDS_BIT, oneSecond);
}

} // namespace vorel
