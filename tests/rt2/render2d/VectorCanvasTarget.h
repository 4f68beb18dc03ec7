// A 2D drawing target for tests: a colour texture of the given size on the
// shared 2D context's framebuffer, with its stencil sized to match, and a
// vector renderer drawing into it. What a 2D canvas's render target does,
// reduced to what the renderer needs.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/render2d/VectorRenderer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorel::test {

class VectorCanvasTarget {
public:
    // `shared` is borrowed and outlives the target.
    VectorCanvasTarget(Shared2dContext& shared, int width, int height)
        : m_shared(shared)
        , m_width(width)
        , m_height(height)
    {
        GLContext& gl = shared.context();
        gl.makeCurrent();
        m_texture = GLTexture::generate();
        GLStateCache::bindTexture(GL_TEXTURE_2D, m_texture.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, gl.defaultFramebuffer());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.get(), 0);
        gl.setSize(width, height);
        gl.resizeBuffers(width, height);
        GLStateCache::viewport(0, 0, width, height);
        renderer = VectorRenderer::create(false, gl.defaultFramebuffer(), gl.createStencilBuffer());
    }
    ~VectorCanvasTarget()
    {
        m_shared.context().makeCurrent();
        renderer = nullptr;
        m_texture.reset();
    }

    GLuint texture() const { return m_texture.get(); }

    // Clears colour (straight RGBA in [0, 1], stored premultiplied) and stencil.
    void clear(float r, float g, float b, float a)
    {
        m_shared.context().makeCurrent();
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_shared.context().defaultFramebuffer());
        GLStateCache::clearColor(r * a, g * a, b * a, a);
        GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLStateCache::stencilMask(0xffffffff);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GLStateCache::clearColor(0, 0, 0, 0);
    }

    // One renderer frame around `draw`.
    void frame(const std::function<void(VectorRenderer&)>& draw)
    {
        m_shared.context().makeCurrent();
        renderer->beginFrame(float(m_width), float(m_height), 1);
        draw(*renderer);
        renderer->endFrame(false);
    }

    // The target's pixels, canvas row 0 first (it is framebuffer row 0).
    void readBack()
    {
        m_shared.context().makeCurrent();
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_shared.context().defaultFramebuffer());
        m_pixels.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }
    // The pixels of the last readBack(), canvas row 0 first, 4 bytes each.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::array<int, 4> pixel(int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(m_width) + size_t(x)) * 4;
        return { m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3] };
    }

    std::unique_ptr<VectorRenderer> renderer;

private:
    Shared2dContext& m_shared;
    int m_width;
    int m_height;
    GLTexture m_texture;
    std::vector<uint8_t> m_pixels;
};

} // namespace vorel::test
