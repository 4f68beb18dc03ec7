// A screen framebuffer for the presenting tests: its colour renderbuffer takes
// storage from a drawable, as the runtime's screen does; a drawable that shows
// every frame as pixels; and the pixel of a presented frame, rows from the top.
#pragma once

#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"

#include <array>
#include <cstdint>
#include <span>

namespace vorel::test {

using Colour = std::array<uint8_t, 4>;

// Shows each frame as it comes, as a window does.
class EagerDrawable final : public EAGLDrawable {
public:
    EagerDrawable(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool presentFrame(std::span<const uint8_t> pixels, int frameWidth, int frameHeight) override
    {
        frame.width = frameWidth;
        frame.height = frameHeight;
        frame.pixels.assign(pixels.begin(), pixels.end());
        return true;
    }
    PresentedFrame frame;

private:
    int m_width;
    int m_height;
};

struct TiedScreen {
    GLFramebuffer framebuffer = GLFramebuffer::generate();
    GLRenderbuffer renderbuffer = GLRenderbuffer::generate();

    bool attach(EAGLContext& context, EAGLDrawable& drawable)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
        if (!context.renderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable))
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer.get());
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    bool present(EAGLContext& context)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
        return context.presentRenderbuffer(GL_RENDERBUFFER);
    }
};

inline Colour at(const PresentedFrame& frame, int x, int y)
{
    const uint8_t* pixel = &frame.pixels[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
}

} // namespace vorel::test
