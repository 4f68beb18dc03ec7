// DrawingBuffer: copies a texture (a 2D canvas's, or a WebGL context's backing
// texture) onto a GLContext's default framebuffer at present time, as a
// textured quad inside the letterbox that the ScreenMetrics offset leaves
// around the canvas. A GLContext makes at most one, on its first
// drawingBuffer() call, and owns it.
#pragma once

#include "platform/eagl/GLHandle.h"

#include <string_view>

namespace vorel {

class GLContext;
struct DrawingBufferProgram;

class DrawingBuffer {
public:
    // `flipped`: the texture's first row is the top of the image (a 2D
    // canvas); false for a WebGL texture, whose first row is the bottom.
    // Makes `context` current and sets up the state the blit relies on.
    // `context` is borrowed and owns the buffer.
    DrawingBuffer(GLContext& context, bool flipped);
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    void setTexture(GLuint texture) { m_texture = texture; }
    GLuint texture() const { return m_texture; }
    bool isFlipped() const { return m_flipped; }

    // Clears the default framebuffer and draws the texture over the letterboxed
    // viewport. Enable flags, blend state and the clear colour are the
    // context's as init left them or a later user changed them.
    void draw();

    // A compiled shader, or an empty handle (with a logged warning) when it
    // does not compile. REQUIRES: a context is current.
    static GLShader createShader(GLenum type, std::string_view source);

private:
    void init();

    GLContext& m_context;
    GLuint m_texture { 0 };
    GLBuffer m_vbo;
    bool m_flipped;
};

} // namespace vorel
