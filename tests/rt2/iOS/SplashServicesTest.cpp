/*
 * Checks that the splash made by the iOS runtime services really reaches a native context's own
 * framebuffer. The context's screen takes its storage from a headless drawable, is filled with
 * green, and is then drawn over by one splash frame whose pixels are read back. Runtime options
 * and screen metrics are process-wide, so the test sets them before it builds the context and
 * clears them at the end.
 */
#include "RecordingRuntime.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"

#include <array>
#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace {

// Reads from whichever framebuffer is bound, with y counted from the bottom as GL does.
std::array<uint8_t, 4> readPixel(int x, int y)
{
    std::array<uint8_t, 4> rgba {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace

// The platform services' splash draws the logo into the context's own screen.
TEST(SplashServices, PlatformSplashDrawsTheLogoOnTheContextsScreen)
{
    constexpr int width = 200;
    constexpr int height = 300;
    RuntimeOptions::clear();
    RuntimeOptions::set("vorel.logo", "1");
    ScreenMetrics::reset(nullptr);
    ScreenMetrics::setViewSize(width, height, 1);
    EventList events;
    RecordingPlatform platform(events);
    auto services = std::make_shared<iOSRuntimeServices>();
    HeadlessDrawable drawable(width, height);
    {
        // The inner scope destroys the context while the drawable that backs its screen still
        // exists.
        iOSNativeContext context(services, platform);
        auto* screen = dynamic_cast<iOSGLContext*>(context.glContext.get());
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(screen->attachDrawableStorage(drawable));
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, screen->defaultFramebuffer());
        // Green differs from both expected results, so neither the middle (100, 150) nor the
        // corner can pass on the fill alone.
        GLStateCache::clearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        std::unique_ptr<VorelSplash> splash = services->createSplash(context);
        ASSERT_NE(nullptr, splash);
        splash->draw(1.0f);
        const std::array<uint8_t, 4> middle = readPixel(width / 2, height / 2);
        EXPECT_EQ(middle[3], 255) << "the logo, opaque, in the middle";
        EXPECT_NE(middle, (std::array<uint8_t, 4> { 0, 255, 0, 255 })) << "over the game's green";
        EXPECT_EQ(readPixel(0, 0), (std::array<uint8_t, 4> { 0, 0, 0, 0 })) << "the screen cleared around it";
    }
    ScreenMetrics::reset(nullptr);
    RuntimeOptions::clear();
}
