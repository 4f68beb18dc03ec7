#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/DrawingBufferProgram.h"
#include "rt2/graphics/GLContext.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

using namespace vorel;
using namespace vorel::test;

namespace {

class DrawingBufferTest : public ScreenContextFixture {
protected:
    // A 2 x 2 texture with one colour per texel, texel row 0 first.
    GLTexture makeQuadrantTexture()
    {
        const uint8_t texels[] = {
            255, 0, 0, 255, /**/ 0, 255, 0, 255, // row 0
            0, 0, 255, 255, /**/ 255, 255, 255, 255, // row 1
        };
        GLTexture texture = GLTexture::generate();
        GLStateCache::bindTexture(GL_TEXTURE_2D, texture.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    GLBox recordedViewport() const
    {
        const auto& v = m_screen->stateCache().record().viewport;
        return { v[0], v[1], v[2], v[3] };
    }

    void presentFrame(GLuint texture, bool flipped)
    {
        m_screen->setDrawingBufferInUse(false);
        m_screen->drawingBuffer(texture, flipped);
        m_screen->present();
        m_screen->swapBuffers();
    }

    TestOwner m_owner;
};

constexpr Rgba red { 255, 0, 0, 255 };
constexpr Rgba green { 0, 255, 0, 255 };
constexpr Rgba blue { 0, 0, 255, 255 };
constexpr Rgba white { 255, 255, 255, 255 };
constexpr Rgba letterbox { 0, 0, 0, 0 };

} // namespace

TEST_F(DrawingBufferTest, BlitsTheTextureInsideTheLetterbox)
{
    // A 40 x 35 canvas shown at twice its size, 10 pixels from the left and 5
    // from the top of the 100 x 80 screen: the blit covers (10, 5, 80, 70).
    ScreenMetrics::setCanvasWidth(40);
    ScreenMetrics::setCanvasHeight(35);
    ScreenMetrics::setCanvasStyleWidth(80);
    ScreenMetrics::setCanvasStyleHeight(70);
    ScreenMetrics::setCanvasStyleLeft(10);
    ScreenMetrics::setCanvasStyleTop(5);
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 2);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetX(), 10);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetY(), 5);

    struct {
        bool flipped;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        // A 2D canvas's row 0 is the top of the image; a WebGL texture's is the bottom.
        { true, red, green, blue, white },
        { false, blue, white, red, green },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flipped ? "flipped" : "not flipped");
        // The orientation is fixed per context: each case gets a new screen.
        m_screen = iOSGLContext::create();
        ASSERT_TRUE(m_screen && m_screen->attachDrawableStorage(m_drawable));
        m_screen->setOwner(&m_owner);
        GLTexture texture = makeQuadrantTexture();
        const uint32_t drawsBefore = GLStateCache::drawCallCount();
        presentFrame(texture.get(), c.flipped);
        EXPECT_EQ(GLStateCache::lastFrameDrawCallCount(), drawsBefore + 1);
        EXPECT_EQ(recordedViewport(), (GLBox { 10, 5, 80, 70 }));

        struct {
            int x, y;
            Rgba expected;
        } pixels[] = {
            { 0, 0, letterbox },
            { 9, 40, letterbox },
            { 90, 40, letterbox },
            { 50, 4, letterbox },
            { 50, 75, letterbox },
            { 10, 5, c.topLeft },
            { 49, 39, c.topLeft },
            { 50, 5, c.topRight },
            { 89, 39, c.topRight },
            { 10, 40, c.bottomLeft },
            { 49, 74, c.bottomLeft },
            { 89, 74, c.bottomRight },
        };
        for (const auto& p : pixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
            EXPECT_EQ(presentedPixel(p.x, p.y), p.expected);
        }
        m_screen->setOwner(nullptr);
    }
}

TEST_F(DrawingBufferTest, ViewportTruncatesTheOffset)
{
    ScreenMetrics::setViewSize(1000, 800, 1);
    ScreenMetrics::setCanvasWidth(1000);
    ScreenMetrics::setCanvasHeight(800);
    ScreenMetrics::setCanvasStyleTransform(1, 0, 0, 1, 10.7f, 0);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    EXPECT_EQ(recordedViewport(), (GLBox { 10, 0, 980, 800 }));
    m_screen->setOwner(nullptr);
}

TEST_F(DrawingBufferTest, OffsetPastTheMiddleDrawsNothing)
{
    ScreenMetrics::setCanvasStyleLeft(60);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    EXPECT_EQ(recordedViewport(), (GLBox { 60, 0, 0, 80 }));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 0) << "the record and GL agree";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(presentedPixel(50, 40), letterbox);
    m_screen->setOwner(nullptr);
}

TEST_F(DrawingBufferTest, EveryContextOfTheTreeSharesTheRootsProgram)
{
    DrawingBufferProgram& program = m_screen->drawingBufferProgram();
    EXPECT_TRUE(program.program);
    EXPECT_GE(program.positionLocation, 0);
    EXPECT_GE(program.coordLocation, 0);
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha);
    ASSERT_TRUE(child);
    child->drawingBuffer(0, false);
    EXPECT_EQ(&child->drawingBufferProgram(), &program);
    EXPECT_EQ(m_screen->drawingBufferProgram().program.get(), program.program.get());
    child = nullptr;
    // The program goes with the root only.
    EXPECT_TRUE(glIsProgram(program.program.get()));
}

TEST_F(DrawingBufferTest, BlendingSetByAnotherUserAppliesToTheBlit)
{
    ScreenMetrics::setCanvasWidth(100);
    ScreenMetrics::setCanvasHeight(80);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    EXPECT_EQ(presentedPixel(10, 10), red);

    // Keep the destination, which the blit has just cleared.
    GLStateCache::enable(GL_BLEND);
    GLStateCache::blendFunc(GL_ZERO, GL_ONE);
    presentFrame(texture.get(), true);
    EXPECT_EQ(presentedPixel(10, 10), letterbox);
    m_screen->setOwner(nullptr);
}
