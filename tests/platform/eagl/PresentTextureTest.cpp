// Presenting a texture in place of the screen renderbuffer's content: the
// texture is the frame kept, read and drawn over, in its own row order, and
// the context holds its owner's keep-alive exactly while the texture is the
// frame: until the next present, and past its own end only until the frame
// left unread is read.
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "platform/eagl/ScopedCurrentContext.h"
#include "tests/platform/eagl/TiedScreen.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace vorel;

namespace {

constexpr int width = 40;
constexpr int height = 30;
using test::at;
using test::Colour;
constexpr Colour red { 255, 0, 0, 255 };
constexpr Colour blue { 0, 0, 255, 255 };
constexpr Colour green { 0, 255, 0, 255 };

// Clears the bottom four rows of what it draws over green.
class BottomBandCompositor final : public EAGLDrawable::FrameCompositor {
public:
    bool prepare(int, int) override { return true; }
    void draw(int frameWidth, int) override
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, frameWidth, 4);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

struct Screen : test::TiedScreen {
    // What the renderbuffer holds must never be shown in the texture's place.
    bool attachYellow(EAGLContext& context, EAGLDrawable& drawable)
    {
        if (!attach(context, drawable))
            return false;
        glViewport(0, 0, width, height);
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    bool show(EAGLContext& context, GLuint texture, std::shared_ptr<const void> keepAlive)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
        EAGLContext::ShownTexture shown { texture, true, std::move(keepAlive), {} };
        return context.presentTexture(GL_RENDERBUFFER, shown);
    }
};

// A texture of the screen's size whose first rows in memory, the top of the
// image for a texture stored top-down, are a red band of 10 rows over blue.
GLTexture topDownTexture()
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour& colour = y < 10 ? red : blue;
            std::copy(colour.begin(), colour.end(), pixels.begin() + (ptrdiff_t(y) * width + x) * 4);
        }
    }
    GLTexture texture = GLTexture::generate();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

TEST(PresentTexture, TheTextureIsTheFrameInItsRowOrderWhileTheContextHoldsIt)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    HeadlessDrawable headless(width, height);
    ScopedCurrentContext current(context.get());
    Screen screen;
    ASSERT_TRUE(screen.attachYellow(*context, headless));
    GLTexture texture = topDownTexture();
    auto keepAlive = std::make_shared<int>(0);
    std::weak_ptr<int> held = keepAlive;

    ASSERT_TRUE(screen.show(*context, texture.get(), std::move(keepAlive)));
    EXPECT_FALSE(held.expired()) << "held while it is the frame";
    const PresentedFrame& shown = headless.lastPresentedFrame();
    ASSERT_EQ(width, shown.width);
    ASSERT_EQ(height, shown.height);
    EXPECT_EQ(red, at(shown, 5, 0)) << "row 0 of the texture is the top";
    EXPECT_EQ(blue, at(shown, 5, height - 1));

    // Drawn over by a compositor, in GL's orientation: its band is at the bottom.
    BottomBandCompositor compositor;
    headless.setCompositor(&compositor);
    ASSERT_TRUE(headless.presentAgain());
    EXPECT_FALSE(held.expired()) << "presented again, the texture is still the frame";
    const PresentedFrame& composed = headless.lastPresentedFrame();
    EXPECT_EQ(red, at(composed, 5, 0));
    EXPECT_EQ(blue, at(composed, 5, height - 5));
    EXPECT_EQ(green, at(composed, 5, height - 1));
    headless.setCompositor(nullptr);

    // The renderbuffer presented next: the texture goes back to its owner.
    glBindRenderbuffer(GL_RENDERBUFFER, screen.renderbuffer.get());
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(held.expired());
    EXPECT_EQ((Colour { 255, 255, 0, 255 }), at(headless.lastPresentedFrame(), 5, 0));

    // Refused without a bound tied renderbuffer or without a texture, and nothing is kept then.
    auto refused = std::make_shared<int>(0);
    std::weak_ptr<int> refusedHeld = refused;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EAGLContext::ShownTexture unbound { texture.get(), true, refused, {} };
    EXPECT_FALSE(context->presentTexture(GL_RENDERBUFFER, unbound));
    EXPECT_EQ(refused, unbound.keepAlive) << "left to the caller";
    unbound = {};
    EXPECT_FALSE(screen.show(*context, 0, std::move(refused)));
    EXPECT_TRUE(refusedHeld.expired());
}

// A drawable that takes frames as pixels gets the texture's rows top first,
// and the texture again when the frame is presented again.
TEST(PresentTexture, ADrawableOfPixelsGetsTheTextureNowAndPresentedAgain)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    test::EagerDrawable eager(width, height);
    ScopedCurrentContext current(context.get());
    Screen screen;
    ASSERT_TRUE(screen.attachYellow(*context, eager));
    GLTexture texture = topDownTexture();
    ASSERT_TRUE(screen.show(*context, texture.get(), nullptr));
    EXPECT_EQ(red, at(eager.frame, 5, 0));
    EXPECT_EQ(blue, at(eager.frame, 5, height - 1));

    eager.frame = {};
    ASSERT_TRUE(eager.presentAgain());
    ASSERT_EQ(width, eager.frame.width);
    EXPECT_EQ(red, at(eager.frame, 5, 0)) << "the texture, not the renderbuffer";
    EXPECT_EQ(blue, at(eager.frame, 5, height - 1));
}

TEST(PresentTexture, AFrameLeftUnreadIsReadBeforeItsTextureIsLetGo)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context) << "no OpenGL ES 2 context: is Mesa installed?";
    HeadlessDrawable headless(width, height);
    std::weak_ptr<GLTexture> held;
    {
        ScopedCurrentContext current(context.get());
        Screen screen;
        ASSERT_TRUE(screen.attachYellow(*context, headless));
        // The keep-alive owns the texture: the context is its last holder.
        auto texture = std::make_shared<GLTexture>(topDownTexture());
        held = texture;
        const GLuint name = texture->get();
        ASSERT_TRUE(screen.show(*context, name, std::move(texture)));
    }
    EXPECT_FALSE(held.expired());
    context.reset();
    EXPECT_TRUE(held.expired());
    const PresentedFrame& settled = headless.lastPresentedFrame();
    ASSERT_EQ(width, settled.width);
    EXPECT_EQ(red, at(settled, 5, 0));
    EXPECT_EQ(blue, at(settled, 5, height - 1));
}

} // namespace
