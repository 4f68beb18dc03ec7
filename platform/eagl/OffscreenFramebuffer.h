// OffscreenFramebuffer: the drawable of a headless context, a framebuffer
// object with an RGBA8 colour renderbuffer and a packed depth/stencil
// renderbuffer, resizable, whose pixels can be read back.
//
// Framebuffer objects are not shared between contexts, so an instance belongs
// to the context that was current when it was made.
// REQUIRES for every member, the destructor included: that context is current
// on the calling thread. Every member leaves the GL bindings as it found them.
#pragma once

#include "platform/eagl/GLHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorel {

class OffscreenFramebuffer {
public:
    // Null, with a logged error, when a side is outside [1, GL_MAX_RENDERBUFFER_SIZE],
    // the context lacks GL_OES_rgb8_rgba8 or GL_OES_packed_depth_stencil, or
    // the framebuffer is incomplete.
    static std::unique_ptr<OffscreenFramebuffer> create(int width, int height);

    // Gives both renderbuffers new storage of the new size; the content is
    // undefined afterwards. False, with a logged error and the old size kept,
    // when the size is refused.
    [[nodiscard]] bool resize(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    GLuint framebuffer() const { return m_framebuffer.get(); }
    GLuint colorRenderbuffer() const { return m_colorRenderbuffer.get(); }
    GLuint depthStencilRenderbuffer() const { return m_depthStencilRenderbuffer.get(); }

    // The colour buffer as RGBA, 8 bits a channel, rows from the top down
    // (GL's rows run bottom-up; images and PNG files run top-down).
    std::vector<uint8_t> readPixels() const;

private:
    OffscreenFramebuffer() = default;
    bool allocate(int width, int height);

    GLFramebuffer m_framebuffer;
    GLRenderbuffer m_colorRenderbuffer;
    GLRenderbuffer m_depthStencilRenderbuffer;
    int m_width { 0 };
    int m_height { 0 };
};

} // namespace vorel
