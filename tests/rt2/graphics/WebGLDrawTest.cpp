// Offscreen draws through the WebGL context, read back from its framebuffer.
#include "tests/rt2/graphics/WebGLTestScene.h"
#include "tests/support/LogCapture.h"

using namespace vorel;
using namespace vorel::test;

namespace {

// Draws small shapes through a WebGL context that renders offscreen and checks the pixels that
// come back. The fixture makes a 32 x 32 context on a child of the screen's GL context and clears
// it to opaque black, so pixels a test leaves undrawn read as 0,0,0,255. A drawing test links a
// program, puts positions on attribute 0, draws, and reads from the framebuffer that is still
// bound. The last test draws nothing: it resizes the canvas, checks that the script's own bindings
// survive, and checks that an oversized request is cut to the device limit.
constexpr uint32_t size = 32;

class WebGLDrawTest : public ScreenContextFixture {
protected:
    void SetUp() override
    {
        // The base setup has to run first, because it supplies m_screen, which the context below
        // is created from.
        ScreenContextFixture::SetUp();
        // Runtime mode 1: every WebGL context draws offscreen.
        m_canvas = TestCanvas::create(size, size, false);
        m_gl = WebGLRenderingContext::create({ m_screen.get(), 1 }, m_canvas.get(), GLContext::Alpha);
        m_gl->makeCurrent();
        // A parent shows that this is an offscreen child and not the screen's own context. ASSERT
        // leaves SetUp at once, so the viewport and clear calls do not run without a GL context.
        ASSERT_TRUE(m_gl->glContext() && m_gl->glContext()->parent());
        m_gl->viewport(0, 0, size, size);
        m_gl->clearColor(0, 0, 0, 1);
        m_gl->clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        // The context is released before the canvas it was created on, and both before the base
        // fixture's own teardown.
        m_gl = {};
        m_canvas = {};
        ScreenContextFixture::TearDown();
    }

    // A vertex buffer of 2D positions on attribute 0.
    ObjectRef<WebGLBuffer> positions(std::vector<float> xy)
    {
        auto buffer = m_gl->createBuffer();
        m_gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        // floatData borrows the memory of xy, which lives until this method returns, so the upload
        // has to happen here.
        m_gl->bufferData(GL_ARRAY_BUFFER, floatData(xy), GL_STATIC_DRAW);
        m_gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
        m_gl->enableVertexAttribArray(0);
        // Callers keep this reference in a local until their draw is done, since attribute 0 still
        // reads from the buffer.
        return buffer;
    }

    ObjectRef<TestCanvas> m_canvas;
    ObjectRef<WebGLRenderingContext> m_gl;
};

TEST_F(WebGLDrawTest, TriangleIsDrawnIntoTheBackingTexture)
{
    auto program = buildProgram(*m_gl, positionVertexShader, colorFragmentShader);
    m_gl->useProgram(program.get());
    m_gl->uniform4f(m_gl->uniformLocationOf(program.get(), "u_color"), 1, 0, 0, 1);
    auto buffer = positions({ -1, -1, 1, -1, -1, 1 }); // the lower-left half
    // The counter is static and may already hold earlier draws, so the test compares the
    // difference and not the value.
    const uint32_t drawsBefore = GLStateCache::drawCallCount();
    m_gl->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(GLStateCache::drawCallCount(), drawsBefore + 1);
    EXPECT_EQ(m_gl->getError(), GLenum(GL_NO_ERROR));

    // The slanted edge runs from the top-left to the bottom-right corner. Pixel (2, 2) is well
    // below it and takes the red; (29, 29) is well above it and keeps the clear colour.
    expectPixelNear(readPixel(2, 2), { 255, 0, 0, 255 });
    expectPixelNear(readPixel(size - 3, size - 3), { 0, 0, 0, 255 });

    // The same pixels through the backing texture, which is the colour attachment.
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), m_gl->backingTexture()->name());
}

TEST_F(WebGLDrawTest, IndexedQuadCoversTheSurface)
{
    auto program = buildProgram(*m_gl, positionVertexShader, colorFragmentShader);
    m_gl->useProgram(program.get());
    // The temporary array lives to the end of this statement, so its pointer is good for the call.
    // The last argument counts floats: 4 for one vec4.
    m_gl->uniform4fv(m_gl->uniformLocationOf(program.get(), "u_color"), std::array<float, 4> { 0, 1, 0, 1 }.data(), 4);
    auto buffer = positions({ -1, -1, 1, -1, 1, 1, -1, 1 });
    // The two triangles share the diagonal from vertex 0 to vertex 2, so four vertices serve six
    // indices.
    std::vector<uint16_t> indices { 0, 1, 2, 0, 2, 3 };
    auto elements = m_gl->createBuffer();
    m_gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements.get());
    m_gl->bufferData(GL_ELEMENT_ARRAY_BUFFER, uint16Data(indices), GL_STATIC_DRAW);
    // The final 0 is a byte offset into the bound element buffer, which is why that buffer must be
    // filled and bound first.
    m_gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(m_gl->getError(), GLenum(GL_NO_ERROR));

    // The corners, at 0 and 31 on both axes, are where a quad that falls short of an edge would
    // show the black clear colour.
    for (auto [x, y] :
        { std::pair { 0, 0 }, { int(size) - 1, 0 }, { 0, int(size) - 1 }, { int(size) - 1, int(size) - 1 } }) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        expectPixelNear(readPixel(x, y), { 0, 255, 0, 255 });
    }
}

TEST_F(WebGLDrawTest, TexturedQuadIsTintedByTheUniformColour)
{
    // The vertex shader turns positions into texture coordinates: -1 gives 0 and 1 gives 1, so the
    // texture spans the quad once.
    static constexpr const char* vertex = "attribute vec2 a_position;\n"
                                          "varying vec2 v_uv;\n"
                                          "void main() {\n"
                                          "  v_uv = a_position * 0.5 + 0.5;\n"
                                          "  gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                          "}\n";
    static constexpr const char* fragment = "precision mediump float;\n"
                                            "uniform sampler2D u_texture;\n"
                                            "uniform vec4 u_color;\n"
                                            "varying vec2 v_uv;\n"
                                            "void main() { gl_FragColor = texture2D(u_texture, v_uv) * u_color; }\n";
    auto program = buildProgram(*m_gl, vertex, fragment);
    m_gl->useProgram(program.get());
    m_gl->uniform1i(m_gl->uniformLocationOf(program.get(), "u_texture"), 0);
    m_gl->uniform4f(m_gl->uniformLocationOf(program.get(), "u_color"), 1, 0.5f, 1, 1);

    // 2 x 2 texels: white, red (bottom row), blue, white (top row). The upload
    // is plain GL: the context's texture uploads are not under test here.
    auto texture = m_gl->createTexture();
    m_gl->activeTexture(GL_TEXTURE0);
    m_gl->bindTexture(GL_TEXTURE_2D, texture.get());
    const uint8_t texels[] = { 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter needs mipmaps, and with one level uploaded the texture would be
    // incomplete and sample as black. NEAREST also keeps neighbouring texels from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    auto buffer = positions({ -1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1 });
    m_gl->drawArrays(GL_TRIANGLES, 0, 6);
    EXPECT_EQ(m_gl->getError(), GLenum(GL_NO_ERROR));

    // A texel covers a 16 x 16 quadrant and is multiplied by the tint (1, 0.5, 1, 1). White turns
    // into 255,128,255, while red and blue have no green to halve and come out unchanged.
    struct {
        int x, y;
        Rgba expected;
    } cases[] = {
        { 4, 4, { 255, 128, 255, 255 } },
        { size - 5, 4, { 255, 0, 0, 255 } },
        { 4, size - 5, { 0, 0, 255, 255 } },
        { size - 5, size - 5, { 255, 128, 255, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        expectPixelNear(readPixel(c.x, c.y), c.expected);
    }
}

TEST_F(WebGLDrawTest, ResizeReallocatesTheBackingTextureAndKeepsTheScriptsBindings)
{
    auto texture = m_gl->createTexture();
    m_gl->bindTexture(GL_TEXTURE_2D, texture.get());
    auto framebuffer = m_gl->createFramebuffer();
    m_gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());

    // The fixture leaves this pointer null. Without it setWidth would change the canvas's number
    // but not resize the context.
    m_canvas->context = m_gl.get();
    m_canvas->setWidth(48);
    EXPECT_EQ(m_gl->width(), 48u);
    EXPECT_EQ(m_gl->backingTexture()->width(), 48u);
    EXPECT_EQ(m_gl->backingTexture()->height(), size);

    const GLStateRecord& record = m_gl->glContext()->stateCache().record();
    // Giving the backing texture new storage needs a texture binding of its own, so the test looks
    // for the script's texture on the active unit afterwards.
    EXPECT_EQ(record.units[record.activeUnit].names[0], texture->name());
    EXPECT_EQ(record.framebuffer, framebuffer->name());
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, 0) << "the backing texture went onto the script's framebuffer";

    LogCapture capture;
    const uint32_t limit = uint32_t(m_gl->glContext()->maxTextureSize());
    // One pixel over the limit in width: the width is cut to the limit, the height of 8 is kept,
    // and the log names both the requested size and the limit.
    m_gl->resize(limit + 1, 8);
    const std::string log = capture.take();
    EXPECT_NE(log.find("CanvasResize(" + std::to_string(limit + 1) + ", 8) exceeds the limitted size("
                  + std::to_string(limit) + ") of this device."),
        std::string::npos)
        << log;
    EXPECT_EQ(m_gl->width(), limit);
    EXPECT_EQ(m_gl->height(), 8u);
}

} // namespace
