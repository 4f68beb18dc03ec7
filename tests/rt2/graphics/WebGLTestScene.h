// Helpers for the WebGL context tests: a canvas the tests size, shader
// programs, and read-back of what a context drew.
#pragma once

#include "rt2/core/RenderingCanvas.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <string>
#include <vector>

namespace vorel::test {

// Gives the WebGL context tests a canvas with a plain stored size, a maker of offscreen contexts,
// a program builder, wrappers for array data and a pixel reader. A test creates a context, builds
// a program, wraps vectors as script values to fill buffers, draws, and reads a pixel back from
// whichever framebuffer is bound. The canvas passes size changes on once a test has set its
// context pointer. The array wrappers borrow the vector's memory, so the vector must outlive the
// use of the value.
class TestCanvas final : public RenderingCanvas {
public:
    static ObjectRef<TestCanvas> create(uint32_t width, uint32_t height, bool mainCanvas)
    {
        auto canvas = ObjectRef<TestCanvas>(Adopt, new TestCanvas);
        canvas->m_width = width;
        canvas->m_height = height;
        canvas->m_main = mainCanvas;
        return canvas;
    }
    bool isMainCanvas() const override { return m_main; }
    uint32_t width() const override { return m_width; }
    uint32_t height() const override { return m_height; }
    void setWidth(uint32_t width) override
    {
        m_width = width;
        // With no context the canvas just records the size. Otherwise both dimensions are passed
        // on, so a new width keeps the current height.
        if (context)
            context->resize(m_width, m_height);
    }
    void setHeight(uint32_t height) override
    {
        m_height = height;
        if (context)
            context->resize(m_width, m_height);
    }
    void contextDestroyed(RenderingContextBase& destroyed) override
    {
        // The context being destroyed may not be the one pointed at, as when a test left the
        // pointer null. The count goes up either way.
        if (context == &destroyed)
            context = nullptr;
        ++destroyedCount;
    }
    RenderingContextBase* renderingContext() const override { return context; }

    RenderingContextBase* context { nullptr }; // not counted, like the document's canvas
    int destroyedCount { 0 };

private:
    TestCanvas() = default;
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    bool m_main { false };
};

// A context on a canvas that is not the main one, in runtime mode 1: it draws
// offscreen, on a child of `screen`.
inline ObjectRef<WebGLRenderingContext> makeOffscreenContext(
    GLContext& screen, uint32_t width = 16, uint32_t height = 16)
{
    auto canvas = TestCanvas::create(width, height, false);
    auto gl = WebGLRenderingContext::create({ &screen, 1 }, canvas.get(), GLContext::Alpha);
    // readPixel and other plain GL calls act on the current context, so the new one is made
    // current before it is handed out.
    gl->makeCurrent();
    return gl;
}

inline ObjectRef<WebGLProgram> buildProgram(WebGLRenderingContext& gl, const char* vertex, const char* fragment)
{
    auto vs = gl.createShader(GL_VERTEX_SHADER);
    auto fs = gl.createShader(GL_FRAGMENT_SHADER);
    gl.shaderSource(vs.get(), vertex);
    gl.shaderSource(fs.get(), fragment);
    gl.compileShader(vs.get());
    gl.compileShader(fs.get());
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a failure the build goes on, and the program is still returned.
    EXPECT_EQ(gl.getShaderParameter(vs.get(), GL_COMPILE_STATUS), 1) << gl.getShaderInfoLog(vs.get());
    EXPECT_EQ(gl.getShaderParameter(fs.get(), GL_COMPILE_STATUS), 1) << gl.getShaderInfoLog(fs.get());
    auto program = gl.createProgram();
    gl.attachShader(program.get(), vs.get());
    gl.attachShader(program.get(), fs.get());
    // A bound location takes effect at the next link, so this must precede linkProgram. Tests put
    // their positions on attribute 0.
    gl.bindAttribLocation(program.get(), 0, "a_position");
    gl.linkProgram(program.get());
    EXPECT_EQ(gl.getProgramParameter(program.get(), GL_LINK_STATUS), 1) << gl.getProgramInfoLog(program.get());
    return program;
}

inline constexpr const char* positionVertexShader = "attribute vec2 a_position;\n"
                                                    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
inline constexpr const char* colorFragmentShader = "precision mediump float;\n"
                                                   "uniform vec4 u_color;\n"
                                                   "void main() { gl_FragColor = u_color; }\n";

inline ScriptValue floatData(std::vector<float>& values)
{
    ScriptValue value;
    // The length is in bytes, not elements: six floats give 24.
    value.setBorrowedTypedArray(ScriptValueType::Float32, values.data(), values.size() * sizeof(float));
    return value;
}

inline ScriptValue uint16Data(std::vector<uint16_t>& values)
{
    ScriptValue value;
    value.setBorrowedTypedArray(ScriptValueType::Uint16, values.data(), values.size() * sizeof(uint16_t));
    return value;
}

// The pixel at (x, y), y from the bottom, of the framebuffer GL reads now.
inline Rgba readPixel(int x, int y)
{
    Rgba pixel {};
    // One pixel is a single row of 4 bytes, and the last row read is not padded, so the pack
    // alignment cannot push the write past the array.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

inline void expectPixelNear(const Rgba& actual, const Rgba& expected)
{
    // A difference of 2 leaves room for rounding: 0.5 of 255 is 127.5 and may read as 127 or 128.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
}

} // namespace vorel::test
