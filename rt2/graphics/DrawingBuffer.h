// DrawingBuffer: copies a texture (a 2D canvas's, or a WebGL context's backing
// texture) onto a GLContext's default framebuffer at present time, inside the
// letterbox that the ScreenMetrics offset leaves around the canvas: as a
// framebuffer blit where that gives the quad's pixels (unscaled, with no state
// set that a blit would skip), else as a textured quad. A GLContext makes at
// most one, on its first drawingBuffer() call, and owns it. Neither the set-up
// nor a copy leaves any GL state changed.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/graphics/GLStateRecord.h"

#include <string_view>

namespace vorel {

class GLContext;
struct DrawingBufferProgram;

class DrawingBuffer {
public:
    // `flipped`: the texture's first row is the top of the image (a 2D
    // canvas); false for a WebGL texture, whose first row is the bottom.
    // Makes `context` current and makes the quad's buffer.
    // `context` is borrowed and owns the buffer.
    DrawingBuffer(GLContext& context, bool flipped);
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    // `texture` with its size in texels (0 x 0 when unknown: it is then drawn
    // as a quad).
    void setTexture(GLuint texture, GLsizei width, GLsizei height)
    {
        m_texture = texture;
        m_textureWidth = width;
        m_textureHeight = height;
    }
    GLuint texture() const { return m_texture; }
    bool isFlipped() const { return m_flipped; }

    // True when what draw() would leave in the default framebuffer is the
    // texture itself: a 2D canvas's texture over the whole screen, unscaled,
    // with no state that would change its pixels. The screen can then show
    // the texture instead (GLContext::showTextureAsIs).
    bool isTheScreenAsIs() const;
    // True when draw() copies the texture's texels (a framebuffer blit)
    // rather than drawing the quad: the same pixels, at less cost.
    bool copiesTexels() const;

    // Clears the default framebuffer and draws the texture over the letterboxed
    // viewport. Enable flags and the blend state are the context's as its
    // users left them.
    void draw();

    // A compiled shader, or an empty handle (with a logged warning) when it
    // does not compile. REQUIRES: a context is current.
    static GLShader createShader(GLenum type, std::string_view source);

private:
    // The letterboxed viewport the texture is drawn over.
    struct Viewport {
        GLint x;
        GLint y;
        GLsizei width;
        GLsizei height;
    };
    static Viewport viewport();
    bool coversTheScreen(const Viewport& viewport) const;
    void init();
    bool blitGivesTheQuadsPixels(GLsizei viewportWidth, GLsizei viewportHeight) const;
    void blit(GLint x, GLint y, GLsizei width, GLsizei height);

    GLContext& m_context;
    GLuint m_texture { 0 };
    GLsizei m_textureWidth { 0 };
    GLsizei m_textureHeight { 0 };
    GLBuffer m_vbo;
    GLFramebuffer m_blitSource; // the texture attached, made on the first blit
    bool m_flipped;
    GLStateRecord m_savedState; // the state a copy puts back, kept to save allocations
};

} // namespace vorel
