// The screen context's frame: the clear at the start of a frame covers the
// whole screen and leaves the game's GL state as the game set it.
#include "rt2/iOS/ScreenFrame.h"
#include "rt2/graphics/GLStateCache.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

using namespace vorel;
using test::Rgba;

namespace {

// Paints through raw GL calls, so a test starts from a known colour on the default framebuffer
// whatever the frame code does later.
class ScreenFrame : public test::ScreenContextFixture {
protected:
    void fillScreen(float red, float green, float blue)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
        glClearColor(red, green, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Back to GL's initial clear colour, so the fill leaves no colour of its own behind for
        // the code under test.
        glClearColor(0, 0, 0, 0);
    }
};

} // namespace

TEST_F(ScreenFrame, ClearCoversTheScreenAndKeepsTheGamesState)
{
    test::TestOwner owner;
    owner.viewport = owner.scissor = { 0, 0, screenWidth, screenHeight };
    m_screen->setOwner(&owner);
    m_screen->makeCurrent();
    fillScreen(0, 0, 1);
    // What a game left: a clear colour, a colour mask without red, a small scissor box.
    GLStateCache::clearColor(1, 0.5f, 0, 1);
    // A frame clear that obeyed the 4 by 4 box would leave the blue fill in the middle of the
    // screen, and one that used the game's colour would not give four zeros.
    GLStateCache::colorMask(false, true, true, true);
    GLStateCache::enable(GL_SCISSOR_TEST);
    GLStateCache::scissor(0, 0, 4, 4);
    // Set beforehand so that the false expected below can only come from beginScreenFrame.
    m_screen->setDrawingBufferInUse(true);

    beginScreenFrame(*m_screen, true);
    EXPECT_FALSE(m_screen->isDrawingBufferInUse());
    m_screen->swapBuffers();
    for (auto [x, y] : { std::pair { 1, screenHeight - 2 }, { screenWidth / 2, screenHeight / 2 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ((Rgba { 0, 0, 0, 0 }), presentedPixel(x, y));
    }

    // Read back from GL itself rather than from GLStateCache, so a cache that only remembers the
    // right values does not pass.
    std::array<GLfloat, 4> clearColor {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    EXPECT_EQ((std::array<GLfloat, 4> { 1, 0.5f, 0, 1 }), clearColor);
    std::array<GLboolean, 4> mask {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    EXPECT_EQ((std::array<GLboolean, 4> { GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE }), mask);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The owner is a local, so the screen has to let go of it before it goes out of scope.
    m_screen->setOwner(nullptr);
}

TEST_F(ScreenFrame, WithoutClearTheLastFrameStays)
{
    m_screen->makeCurrent();
    fillScreen(0, 1, 0);
    beginScreenFrame(*m_screen, false);
    m_screen->swapBuffers();
    EXPECT_EQ((Rgba { 0, 255, 0, 255 }), presentedPixel(screenWidth / 2, screenHeight / 2));
}

TEST_F(ScreenFrame, PresentDecisionReadsOwnerAndDrawingBuffer)
{
    // A null screen is accepted and counts as one without an owner.
    EXPECT_FALSE(screenFrameState(nullptr).hasOwner);
    EXPECT_FALSE(screenFrameState(m_screen.get()).hasOwner);
    test::TestOwner owner;
    m_screen->setOwner(&owner);
    m_screen->setDrawingBufferInUse(true);
    const ScreenFrameState state = screenFrameState(m_screen.get());
    EXPECT_TRUE(state.hasOwner);
    EXPECT_TRUE(state.drawingBufferInUse);
    m_screen->setOwner(nullptr);
}
