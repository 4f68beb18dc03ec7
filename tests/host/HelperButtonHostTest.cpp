// The account API and the helper button in the real host, headless: on the
// host's main run loop the SDK signs in against the loopback platform API
// (the reply lands on that loop and its box address is kept), the helper
// button is made on the overlay window and composited over the game's frames
// at the right edge, and a drag sent down the host's touch path (the
// windows' hit-testing, with the game's window passing touches through)
// docks it at the left edge, where the screenshot shows it.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(HelperButtonHost, SignsInThenTheButtonDocksWhereItIsDropped)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "helperhost", true);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("login/dologin", R"({"z":1,"b":"player8","sid":"s1","url":"http://127.0.0.1:9/box"})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<OverlayWindow> overlay;
    std::string loginFailure;
    bool signedIn = false;
    CGPoint docked { -1, -1 };

    // The button is drawn at half alpha over the green game: blue shows
    // through where it is, the game's green where it is not.
    const auto shownNow = [&] {
        const PresentedFrame& frame = application.presentedFrameNow();
        return Screenshot { frame.width, frame.height, frame.pixels };
    };
    const auto buttonAtRightEdge = [](const Screenshot& shot) { return pixel(shot, shot.width - 10, 75).b > 60; };
    const auto buttonDockedLeft = [](const Screenshot& shot) {
        const Rgb right = pixel(shot, shot.width - 10, 75);
        return pixel(shot, 15, 200).b > 60 && right.b < 20 && right.g > 120;
    };

    enum class Step { WaitForGame, SigningIn, Drag, Docking, Settle, Done };
    Step step = Step::WaitForGame;
    int settleTicks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            switch (step) {
            case Step::WaitForGame: {
                if (capture.text().find("helperhost: drawing") == std::string::npos)
                    return;
                startSdkInHost(*wallClock, dir, server.baseURL());
                overlay = std::make_unique<OverlayWindow>(UIScreen::mainScreen().bounds());
                PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
                    "player8", "pw-host-1",
                    [&](const LoginResult& result) {
                        signedIn = result.userName == "player8";
                        TSQHelperBtn::shared().startTimer();
                        TSQHelperBtn::show();
                    },
                    [&](const std::string& message, const std::string& code) { loginFailure = message + code; });
                step = Step::SigningIn;
                break;
            }
            case Step::SigningIn:
                if (!signedIn && loginFailure.empty())
                    return;
                step = signedIn ? Step::Drag : Step::Done;
                settleTicks = 0;
                break;
            case Step::Drag: {
                // The button at the right edge is in a frame first.
                if (!buttonAtRightEdge(shownNow()) && ++settleTicks < 500)
                    return;
                UIWindow* game = nullptr;
                for (UIWindow* window : UIApplication::sharedApplication().windows())
                    game = window != overlay.get() ? window : game;
                UIApplication& app = UIApplication::sharedApplication();
                const CGRect frame = TSQHelperBtn::shared().frame();
                const CGPoint from { frame.x + 15, frame.y + 45 };
                app.sendTouches(UITouchPhase::Began, { { 5, from, 0 } }, game);
                for (int move = 0; move <= 10; ++move) {
                    const float t = float(move) / 10;
                    app.sendTouches(UITouchPhase::Moved,
                        { { 5, { from.x + (40 - from.x) * t, from.y + (200 - from.y) * t }, 0 } }, game);
                }
                app.sendTouches(UITouchPhase::Ended, { { 5, { 40, 200 }, 0 } }, game);
                step = Step::Docking;
                settleTicks = 0;
                break;
            }
            case Step::Docking:
                // The move and the docking run on the host's clock.
                if (TSQHelperBtn::shared().center().x != 0 && ++settleTicks < 500)
                    return;
                docked = TSQHelperBtn::shared().center();
                settleTicks = 0;
                step = Step::Settle;
                break;
            case Step::Settle:
                // Until a presented frame shows it docked.
                if (!buttonDockedLeft(shownNow()) && ++settleTicks < 500)
                    return;
                step = Step::Done;
                RunLoop::main().stop();
                break;
            case Step::Done:
                break;
            }
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;
    const std::optional<std::string> boxAddress
        = PLSdkContext::isStarted() ? ShareVale::sharedInstance().iosWapBoxUrl() : std::nullopt;
    PLSdkContext::stop();
    overlay = nullptr;
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(Step::Done, step) << capture.text();
    EXPECT_TRUE(signedIn) << loginFailure;
    EXPECT_EQ(boxAddress, "http://127.0.0.1:9/box");
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().jsonText("z"), "player8");
    EXPECT_EQ(capture.text().find("pw-host-1"), std::string::npos);
    EXPECT_EQ(docked.x, 0);
    EXPECT_EQ(docked.y, 200);

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    // The button's visible half at the left edge, at half alpha over the
    // green game: blue shows through; the right edge it left is the game's.
    const Rgb left = pixel(*shot, 15, 200);
    EXPECT_GT(left.b, 60) << left.r << ", " << left.g << ", " << left.b;
    const Rgb right = pixel(*shot, shot->width - 10, 75);
    EXPECT_LT(right.b, 20) << right.r << ", " << right.g << ", " << right.b;
    EXPECT_GT(right.g, 120);
}

} // namespace
} // namespace vorel::test
