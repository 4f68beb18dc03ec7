// The screen the helper button and the account dialogs are tested on: the
// main screen's size, an opaque key window covering it, the SDK's resource
// bundle with the button's three images (each its own size, so a test can
// tell which one the button shows), and touches delivered through the view
// tree's hit-testing, as the window's mouse delivers them.
#pragma once

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "rt2/base/Log.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <functional>
#include <memory>
#include <stb_image_write.h>
#include <vector>

namespace vorel::test {

// Info lines (the heartbeat's replies, the timer's start) are logged while it lives.
class InfoLogScope {
public:
    InfoLogScope()
        : m_saved(logLevel())
    {
        setLogLevel(int32_t(LogLevel::Info));
    }
    ~InfoLogScope() { setLogLevel(m_saved); }
    InfoLogScope(const InfoLogScope&) = delete;
    InfoLogScope& operator=(const InfoLogScope&) = delete;

private:
    int32_t m_saved;
};

class HelperScreenTest : public PlatformSdkTest {
protected:
    static constexpr int leftImageSide = 10;
    static constexpr int rightImageSide = 11;
    static constexpr int centerImageSide = 12;

    void TearDown() override
    {
        PLSdkContext::stop();
        window.reset();
        PLSDKResources::setApplicationBundle({});
        UIApplication::sharedApplication().reset();
        UIScreen::mainScreen().reset();
    }

    // The screen of `width` × `height` points, then the SDK.
    void startScreen(float width, float height, PlatformSettings settings = {})
    {
        UIScreen::mainScreen().setBounds({ 0, 0, width, height });
        window = std::make_unique<UIWindow>(CGRect { 0, 0, width, height });
        window->setOpaque(true);
        window->makeKeyAndVisible();
        const auto images = bundle() / "PLSDK.bundle";
        std::filesystem::create_directories(images);
        writeImage(images / "pl_suIcon_left.png", leftImageSide);
        writeImage(images / "pl_suIcon_right.png", rightImageSide);
        writeImage(images / "pl_suIcon_center.png", centerImageSide);
        PLSDKResources::setApplicationBundle(bundle());
        startSdk(std::move(settings));
    }

    // One touch, delivered through the windows' hit-testing.
    void touch(UITouchPhase phase, CGPoint point)
    {
        UIApplication::sharedApplication().sendTouches(phase, { { touchId, point, 0 } }, nullptr);
        if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled)
            ++touchId;
    }

    // Moves the clock on by `seconds` in steps of at most one second.
    void advance(double seconds)
    {
        while (seconds > 0) {
            const double step = std::min(seconds, 1.0);
            clock.advance(step);
            runLoop.runUntilIdle();
            seconds -= step;
        }
    }

    // Lets every reply in, then moves the clock on a quarter second and
    // again, until `condition` holds (false after 20 clock seconds). The
    // clock moves only while no request is under way, as fast as the
    // machine answers; a condition met while a request is held at the
    // server ends the wait too.
    bool stepUntil(const std::function<bool()>& condition)
    {
        for (int step = 0;; ++step) {
            if (!runUntilAnsweredOr(runLoop, condition))
                return false;
            if (condition())
                return true;
            if (step == 80)
                return false;
            advance(0.25);
        }
    }

    static void writeImage(const std::filesystem::path& file, int side)
    {
        std::vector<uint8_t> pixels(size_t(side * side * 4), 200);
        ASSERT_TRUE(stbi_write_png(file.c_str(), side, side, 4, pixels.data(), side * 4));
    }

    std::unique_ptr<UIWindow> window;
    int64_t touchId { 1 };
    InfoLogScope infoLog;
};

} // namespace vorel::test
