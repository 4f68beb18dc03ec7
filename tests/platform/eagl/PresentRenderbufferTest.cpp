// Presenting the screen renderbuffer: a drawable that shows every frame gets
// the pixels at once, the headless one a GPU copy it reads when asked. Both
// must give the same frame, rows from the top, and the headless one must keep
// the presented frame while the renderbuffer is drawn over and after the
// context is gone.
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "platform/eagl/ScopedCurrentContext.h"
#include "tests/platform/eagl/TiedScreen.h"
#include "tests/support/LogCapture.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int width = 40;
constexpr int height = 30;
using test::at;
using test::Colour;

// The screen, and the frame drawn into it.
struct Screen : test::TiedScreen {
    // Blue, with a red band over the top 10 rows (GL's rows 20 to 29).
    void draw(float blue)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 20, width, 10);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

TEST(PresentRenderbuffer, OnDemandFramesAreTheFramesShownAtOnceAndOutliveTheirContext)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    HeadlessDrawable headless(width, height);
    test::EagerDrawable eager(width, height);
    {
        ScopedCurrentContext current(context.get());
        Screen onDemand;
        Screen shown;
        ASSERT_TRUE(onDemand.attach(*context, headless));
        ASSERT_TRUE(shown.attach(*context, eager));
        onDemand.draw(1);
        shown.draw(1);
        ASSERT_TRUE(onDemand.present(*context));
        ASSERT_TRUE(shown.present(*context));
        // The next frame is drawn over both renderbuffers and not presented.
        onDemand.draw(0);
        shown.draw(0);

        const PresentedFrame& kept = headless.lastPresentedFrame();
        ASSERT_EQ(width, kept.width);
        ASSERT_EQ(height, kept.height);
        EXPECT_TRUE(kept.pixels == eager.frame.pixels) << "the same frame both ways";
        EXPECT_EQ((Colour { 255, 0, 0, 255 }), at(kept, 5, 0)) << "the top row is the top of the frame";
        EXPECT_EQ((Colour { 0, 0, 255, 255 }), at(kept, 5, height - 1));

        // A second frame, presented and then left unread while the context goes.
        onDemand.draw(0.5f);
        ASSERT_TRUE(onDemand.present(*context));
        EXPECT_EQ(2u, headless.presentedFrameCount());
    }
    context.reset();
    const PresentedFrame& settled = headless.lastPresentedFrame();
    ASSERT_EQ(width, settled.width);
    EXPECT_EQ((Colour { 255, 0, 0, 255 }), at(settled, 5, 0));
    EXPECT_NEAR(128, at(settled, 5, height - 1)[2], 1) << "the second frame, read before its context went";
}

// The kept frame is the whole frame whatever scissor box and colour mask the
// game leaves set, stays the presented one when the game clears its buffer
// and the frame is presented again, and follows new storage of another size.
TEST(PresentRenderbuffer, TheKeptFrameIsWholeAcrossPresentAgainAndResize)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    HeadlessDrawable headless(width, height);
    ScopedCurrentContext current(context.get());
    Screen screen;
    ASSERT_TRUE(screen.attach(*context, headless));
    screen.draw(1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 4);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    ASSERT_TRUE(screen.present(*context));
    GLint scissorBox[4] {};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    GLboolean colourMask[4] {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the game's state is left as it was";
    EXPECT_EQ(4, scissorBox[2]);
    EXPECT_EQ(GL_FALSE, colourMask[0]);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const std::vector<uint8_t> presented = headless.lastPresentedFrame().pixels;
    ASSERT_EQ(size_t(width * height * 4), presented.size());
    EXPECT_EQ((Colour { 255, 0, 0, 255 }), at(headless.lastPresentedFrame(), width - 1, 0));
    EXPECT_EQ((Colour { 0, 0, 255, 255 }), at(headless.lastPresentedFrame(), width - 1, height - 1));

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(headless.presentAgain());
    EXPECT_EQ(2u, headless.presentedFrameCount());
    EXPECT_TRUE(headless.lastPresentedFrame().pixels == presented) << "presented again, the frame stays";

    constexpr int wider = 60;
    constexpr int lower = 20;
    headless.setSize(wider, lower);
    ASSERT_TRUE(screen.attach(*context, headless));
    glViewport(0, 0, wider, lower);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(screen.present(*context));
    const PresentedFrame& resized = headless.lastPresentedFrame();
    ASSERT_EQ(wider, resized.width);
    ASSERT_EQ(lower, resized.height);
    EXPECT_EQ((Colour { 0, 255, 0, 255 }), at(resized, 0, 0));
    EXPECT_EQ((Colour { 0, 255, 0, 255 }), at(resized, wider - 1, lower - 1));
}

// A drawable destroyed while storage is tied to it: the renderbuffer presents
// nothing (logged) until it takes storage again, and the context's end passes
// the gone drawable over.
TEST(PresentRenderbuffer, ADrawableGoneBeforeItsTieIsPresentedNoMore)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    ScopedCurrentContext current(context.get());
    Screen screen;
    {
        HeadlessDrawable gone(width, height);
        ASSERT_TRUE(screen.attach(*context, gone));
        screen.draw(1);
        ASSERT_TRUE(screen.present(*context));
    }
    {
        test::LogCapture log;
        EXPECT_FALSE(screen.present(*context));
        EXPECT_NE(std::string::npos, log.text().find("the drawable of renderbuffer")) << log.text();
    }
    test::EagerDrawable eager(width, height);
    ASSERT_TRUE(screen.attach(*context, eager));
    screen.draw(1);
    ASSERT_TRUE(screen.present(*context));
    EXPECT_EQ((Colour { 255, 0, 0, 255 }), at(eager.frame, 5, 0));
}

} // namespace
