/*
 * Checks an offscreen drawable by clearing it through its framebuffer and reading its pixels back
 * in RGBA bytes, top row first. The fixture keeps one context current around each test, which the
 * drawables and the direct GL calls both need. Tests bind the drawable's framebuffer to draw and
 * bind 0 again before readPixels(), so the read has to find its own framebuffer. The other tests
 * cover the depth and stencil bits, the caller's bindings, and sizes at and beyond the driver's
 * limit.
 */
#include "platform/eagl/OffscreenFramebuffer.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/ScopedCurrentContext.h"

#include <array>
#include <gtest/gtest.h>

using namespace vorel;

namespace {

using Rgba = std::array<uint8_t, 4>;

class OffscreenFramebufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
        ASSERT_TRUE(m_context) << "no OpenGL ES 2 context: is Mesa (libegl-mesa0, libgl1-mesa-dri) installed?";
        m_current = std::make_unique<ScopedCurrentContext>(m_context.get());
        ASSERT_TRUE(m_current->isCurrent());
    }
    // The scope goes first, while the context it made current still exists.
    void TearDown() override { m_current = nullptr; }

    // Finds a pixel in tightly packed rows of 4 bytes each, with y counted from the top. In a
    // 64-wide image, (63, 15) starts at (15 * 64 + 63) * 4 = 4092. There is no bounds check, so
    // callers check the size of pixels first.
    static Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        const size_t offset = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return { pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3] };
    }

    std::unique_ptr<EAGLContext> m_context;
    std::unique_ptr<ScopedCurrentContext> m_current;
};

// Clears whatever framebuffer is bound, and only inside the scissor box while the scissor test is
// on.
void clearTo(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

TEST_F(OffscreenFramebufferTest, ClearsAndReadsBackTopRowFirst)
{
    auto drawable = OffscreenFramebuffer::create(64, 32);
    ASSERT_TRUE(drawable);
    glBindFramebuffer(GL_FRAMEBUFFER, drawable->framebuffer());
    glViewport(0, 0, 64, 32);
    clearTo(1, 0, 0, 1);
    // GL's y runs upwards: the scissor box (0, 16, 64, 16) is the upper half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 16, 64, 16);
    // An alpha of 0.5 is 127.5 in bytes and may be stored as 127 or 128, hence the tolerance of 1
    // below.
    clearTo(0, 0, 1, 0.5f);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    auto pixels = drawable->readPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    struct {
        int x, y;
        Rgba expected;
    } cases[] = {
        { 0, 0, { 0, 0, 255, 128 } },
        { 63, 15, { 0, 0, 255, 128 } },
        { 0, 16, { 255, 0, 0, 255 } },
        { 63, 31, { 255, 0, 0, 255 } },
    };
    // The cases are opposite corners of each half. Rows 15 and 16 lie on either side of the
    // boundary, so a flipped or shifted image fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        Rgba pixel = pixelAt(pixels, 64, c.x, c.y);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], 1) << "channel " << i;
    }
}

TEST_F(OffscreenFramebufferTest, HasDepthAndStencilAndLeavesBindingsAlone)
{
    auto drawable = OffscreenFramebuffer::create(8, 8);
    ASSERT_TRUE(drawable);
    glBindFramebuffer(GL_FRAMEBUFFER, drawable->framebuffer());
    GLint depthBits = 0;
    GLint stencilBits = 0;
    // These queries answer for the bound framebuffer, so the drawable has to be bound first.
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(stencilBits, 8);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A renderbuffer of the test's own is bound, so code that merely reset the binding to 0 would
    // be caught.
    GLRenderbuffer unrelated = GLRenderbuffer::generate();
    glBindRenderbuffer(GL_RENDERBUFFER, unrelated.get());
    (void)drawable->readPixels();
    ASSERT_TRUE(drawable->resize(9, 9));
    // Starting at -1 keeps a query that wrote nothing from passing as the expected 0.
    GLint framebuffer = -1;
    GLint renderbuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(GLuint(renderbuffer), unrelated.get());
}

TEST_F(OffscreenFramebufferTest, ResizesAndRefusesBadSizes)
{
    GLint maximum = 0;
    // The limit depends on the driver, so the largest allowed size and the first refused one are
    // built from it.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximum);
    ASSERT_GT(maximum, 0);
    struct {
        int width, height;
        bool allowed;
    } cases[] = {
        { 1, 1, true },
        { 3, 5, true },
        { maximum, 1, true },
        { 0, 5, false },
        { 5, 0, false },
        { -1, 5, false },
        { 5, -7, false },
        { maximum + 1, 1, false },
        { 1, maximum + 1, false },
    };
    // This drawable is kept across all cases, so each resize starts from the size the previous
    // case left.
    auto drawable = OffscreenFramebuffer::create(4, 4);
    ASSERT_TRUE(drawable);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(OffscreenFramebuffer::create(c.width, c.height) != nullptr, c.allowed);

        const int oldWidth = drawable->width();
        const int oldHeight = drawable->height();
        EXPECT_EQ(drawable->resize(c.width, c.height), c.allowed);
        // A refused resize must keep the old size: after maximum x 1, the 0 x 5 case still expects
        // maximum x 1.
        const int width = c.allowed ? c.width : oldWidth;
        const int height = c.allowed ? c.height : oldHeight;
        EXPECT_EQ(drawable->width(), width);
        EXPECT_EQ(drawable->height(), height);
        if (size_t(width) * size_t(height) > 4096)
            continue; // reading back a whole maximum-width row is not worth the time
        glBindFramebuffer(GL_FRAMEBUFFER, drawable->framebuffer());
        glViewport(0, 0, width, height);
        clearTo(0, 1, 0, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        auto pixels = drawable->readPixels();
        ASSERT_EQ(pixels.size(), size_t(width) * size_t(height) * 4);
        // The last pixel of the last row shows that the clear reached the far corner of the new
        // storage.
        EXPECT_EQ(pixelAt(pixels, width, width - 1, height - 1), (Rgba { 0, 255, 0, 255 }));
    }
}
