// The pay centre in the real host, headless: on the host's main run loop a
// game order opens the pay centre over the game from the SDK bundle's
// storyboard, its pay ways come from the loopback platform API, a tap on its
// pay button sent down the host's touch path posts the platform-coin order
// in coins, the refusal answers the game's failure callback once and leaves
// the screen up, and the screenshot shows the screen over the game; a web
// payment's page loads and the player's return ends in the confirmed
// notice and one answer.
#include "host/HostApplication.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// The game's own window on a phone: the SDK shows its screens from its root.
class GameWindow final : public UIWindow {
public:
    explicit GameWindow(CGRect frame)
        : UIWindow(frame)
    {
        setOpaque(true);
        setRootViewController(root.get());
        makeKeyAndVisible();
    }
    ~GameWindow() override { setRootViewController(nullptr); }
    UIView* hitTest(CGPoint point) override
    {
        UIView* hit = UIWindow::hitTest(point);
        return hit == this ? nullptr : hit;
    }
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
};

struct Rgb {
    int r, g, b;
};

Rgb pixel(const Screenshot& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return { -1, -1, -1 };
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
    return { p[0], p[1], p[2] };
}

TEST(PayCentreHost, AnOrderIsPaidFromTheScreenOverTheGame)
{
    TempDir dir;
    writeGreenGamePage(dir.path() / "page", "payhost");
    const std::filesystem::path hostBundle = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
    HostOptions options;
    options.headless = true;
    options.frames = 3600; // only a bound for a broken run
    options.dataFolder = (dir.path() / "data").string();
    options.entryUrl = (dir.path() / "page").string();
    options.bundleFolder = hostBundle.string();
    options.screenshotPath = (dir.path() / "shot.png").string();
    options.memoryEventsPath = quietMemoryEvents();

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2}]})");
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<GameWindow> gameWindow;
    std::vector<std::string> answers;
    std::string realMoney;
    CGRect payButton {};

    enum class Step { WaitForGame, Loading, Tap, Answer, Settle, Done };
    Step step = Step::WaitForGame;
    int ticks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            switch (step) {
            case Step::WaitForGame: {
                if (capture.text().find("payhost: drawing") == std::string::npos)
                    return;
                PlatformSettings settings;
                settings.baseURL = server.baseURL();
                PLSdkContext::start(
                    RunLoop::main(), *wallClock, ApplicationPaths(hostBundle, dir.path() / "sdk-data"), settings);
                PLSDKResources::setApplicationBundle(hostBundle);
                ShareVale::sharedInstance().setUserName("player8");
                ShareVale::sharedInstance().setGameID("1089");
                gameWindow = std::make_unique<GameWindow>(UIScreen::mainScreen().bounds());
                PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
                    "role-1", "s1", "6.00", "cp-1", "元宝", "60元宝",
                    [&](const std::string& message, const std::string& amount) {
                        answers.push_back("success " + message + " " + amount);
                    },
                    [&](const std::string& message, const std::string& code, const std::string& amount) {
                        answers.push_back("failure " + message + " " + code + " " + amount);
                    });
                step = Step::Loading;
                break;
            }
            case Step::Loading: {
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                if ((!screen || screen->payStyle() != PLNewPayVC::PayStylePtb) && ++ticks < 1000)
                    return;
                step = screen ? Step::Tap : Step::Settle;
                ticks = 0;
                break;
            }
            case Step::Tap: {
                // The presentation runs on the host's clock.
                if (++ticks < 30)
                    return;
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                realMoney = screen->realMoneyL()->text();
                // The pay button is below the fold of a landscape screen.
                UIScrollView* scroll = screen->scrollView();
                scroll->setContentOffset({ 0, scroll->contentSize().height - scroll->frame().height });
                screen->view()->layoutIfNeeded();
                payButton = screen->payBtn()->convertRectToWindow(screen->payBtn()->bounds());
                const CGPoint at { payButton.x + payButton.width / 2, payButton.y + payButton.height / 2 };
                UIApplication& app = UIApplication::sharedApplication();
                app.sendTouches(UITouchPhase::Began, { { 3, at, 0 } }, nullptr);
                app.sendTouches(UITouchPhase::Ended, { { 3, at, 0 } }, nullptr);
                step = Step::Answer;
                ticks = 0;
                break;
            }
            case Step::Answer:
                if (answers.empty() && ++ticks < 1000)
                    return;
                step = Step::Settle;
                ticks = 0;
                break;
            case Step::Settle:
                if (++ticks < 15)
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
    const bool stillUp = PLNewPayVC::openScreen() != nullptr;
    gameWindow = nullptr;
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(realMoney, "48平台币");
    EXPECT_EQ(answers, std::vector<std::string> { "failure 余额不足 3 6.00" }) << capture.text();
    EXPECT_TRUE(stillUp);
    std::optional<ApiRequest> order;
    for (const ApiRequest& request : server.requests()) {
        if (request.path == "Ttbpaynew/ttbnew")
            order = request;
    }
    ASSERT_TRUE(order);
    EXPECT_EQ(order->jsonText("p"), "60");
    EXPECT_EQ(order->jsonText("b"), "48");
    EXPECT_EQ(order->jsonText("f"), "player8");

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    // The pay centre's light grey screen over the green game, beside its order blocks.
    const Rgb screenPixel = pixel(*shot, shot->width - 20, shot->height / 2);
    EXPECT_GT(screenPixel.r, 230) << screenPixel.r << ", " << screenPixel.g << ", " << screenPixel.b;
    EXPECT_GT(screenPixel.b, 230);
    // Its orange pay button, where it was tapped.
    const Rgb button = pixel(*shot, int(payButton.x + 10), int(payButton.y + payButton.height / 2));
    EXPECT_GT(button.r, 200) << button.r << ", " << button.g << ", " << button.b;
    EXPECT_LT(button.b, 60);
}

// The middle of a widget in the window's points.
CGPoint centreInWindow(UIView& view)
{
    const CGRect frame = view.convertRectToWindow(view.bounds());
    return { frame.x + frame.width / 2, frame.y + frame.height / 2 };
}

void tapAt(CGPoint at)
{
    UIApplication& app = UIApplication::sharedApplication();
    app.sendTouches(UITouchPhase::Began, { { 4, at, 0 } }, nullptr);
    app.sendTouches(UITouchPhase::Ended, { { 4, at, 0 } }, nullptr);
}

// A web payment on the host's own clock: the pay button tapped through the
// host's touch path opens the web pay page, which loads the order's page
// from the loopback; the application becoming active again (the player is
// back from the browser) pops the page and starts the poll; the first poll confirms,
// and the notice's button answers the game's success once.
TEST(PayCentreHost, AWebPaymentIsConfirmedAfterThePlayerReturns)
{
    TempDir dir;
    writeGreenGamePage(dir.path() / "page", "webpayhost");
    const std::filesystem::path hostBundle = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
    HostOptions options;
    options.headless = true;
    options.frames = 3600; // only a bound for a broken run
    options.dataFolder = (dir.path() / "data").string();
    options.entryUrl = (dir.path() / "page").string();
    options.bundleFolder = hostBundle.string();
    options.memoryEventsPath = quietMemoryEvents();

    // The web view fetches the page and shows its address, as without a display.
    std::optional<std::string> display;
    if (const char* value = std::getenv("DISPLAY"))
        display = value;
    unsetenv("DISPLAY");
    TestHttpServer pages;
    pages.route("/h5", TestResponse::withBody("<p>pay</p>"));
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("pay/getPayWayios", R"({"code":1,"discount":"0.8","data":[{"z":2}]})");
    server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/h5") + R"(","b":"ok"})");
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<GameWindow> gameWindow;
    std::vector<std::string> answers;
    bool pageWasOnTop = false;
    std::string pageURL;
    std::string noticeLine;

    enum class Step { WaitForGame, Loading, Tap, Page, Return, Answer, Settle, Done };
    Step step = Step::WaitForGame;
    int ticks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            PLNewPayVC* screen = PLNewPayVC::openScreen();
            // Each step waits for its condition, at most 1000 ticks; then it ends the run.
            const auto waitFor = [&](bool done, Step next) {
                if (!done && ++ticks < 1000)
                    return false;
                step = done ? next : Step::Settle;
                ticks = 0;
                return done;
            };
            switch (step) {
            case Step::WaitForGame: {
                if (capture.text().find("webpayhost: drawing") == std::string::npos)
                    return;
                PlatformSettings settings;
                settings.baseURL = server.baseURL();
                PLSdkContext::start(
                    RunLoop::main(), *wallClock, ApplicationPaths(hostBundle, dir.path() / "sdk-data"), settings);
                PLSDKResources::setApplicationBundle(hostBundle);
                ShareVale::sharedInstance().setUserName("player8");
                ShareVale::sharedInstance().setGameID("1089");
                gameWindow = std::make_unique<GameWindow>(UIScreen::mainScreen().bounds());
                PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
                    "role-1", "s1", "6.00", "cp-1", "元宝", "60元宝",
                    [&](const std::string& message, const std::string& amount) {
                        answers.push_back("success " + message + " " + amount);
                    },
                    [&](const std::string& message, const std::string& code, const std::string& amount) {
                        answers.push_back("failure " + message + " " + code + " " + amount);
                    });
                step = Step::Loading;
                break;
            }
            case Step::Loading:
                waitFor(screen && screen->payStyle() == PLNewPayVC::PayStyleAlipay, Step::Tap);
                break;
            case Step::Tap: {
                // The presentation runs on the host's clock.
                if (++ticks < 30)
                    return;
                ticks = 0;
                UIScrollView* scroll = screen->scrollView();
                scroll->setContentOffset({ 0, scroll->contentSize().height - scroll->frame().height });
                screen->view()->layoutIfNeeded();
                tapAt(centreInWindow(*screen->payBtn()));
                step = Step::Page;
                break;
            }
            case Step::Page: {
                PLWebPayVC* page = screen ? screen->webPayPage() : nullptr;
                const bool loaded = page && !pages.requests().empty() && page->webView()->URL() == pages.url("/h5");
                if (!waitFor(loaded, Step::Return))
                    return;
                pageWasOnTop = screen->navigationController()->topViewController() == page;
                pageURL = page->webView()->URL();
                // Back from the browser: what the host's window posts when it
                // gets the focus again (headless, there is no window to focus).
                NotificationCenter::defaultCenter().post(
                    UIApplication::didBecomeActiveNotification, &UIApplication::sharedApplication());
                break;
            }
            case Step::Return: {
                PLPayNoticeView* notice = screen ? screen->noticeView() : nullptr;
                const bool confirmed = notice && notice->statusL()->text() == "支付成功" && !screen->webPayPage();
                if (!waitFor(confirmed, Step::Answer))
                    return;
                noticeLine = notice->statusL()->text();
                auto* back = dynamic_cast<UIButton*>(notice->findViewByIdentifier("payNoticeGame"));
                tapAt(centreInWindow(*back));
                break;
            }
            case Step::Answer:
                waitFor(!answers.empty(), Step::Settle);
                break;
            case Step::Settle:
                if (++ticks < 15)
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
    const bool stillUp = PLNewPayVC::openScreen() != nullptr;
    gameWindow = nullptr;
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});
    if (display)
        setenv("DISPLAY", display->c_str(), 1);

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_TRUE(pageWasOnTop);
    EXPECT_EQ(pageURL, pages.url("/h5"));
    EXPECT_EQ(noticeLine, "支付成功");
    EXPECT_EQ(answers, std::vector<std::string> { "success 支付成功 6.00" }) << capture.text();
    EXPECT_FALSE(stillUp);
    size_t polls = 0;
    std::optional<ApiRequest> order;
    for (const ApiRequest& request : server.requests()) {
        polls += request.path == "Pay/getUserSuccess";
        if (request.path == "H5pay/pay")
            order = request;
    }
    ASSERT_TRUE(order);
    EXPECT_EQ(order->jsonText("z"), "zfb");
    EXPECT_EQ(order->jsonText("b"), "4.8");
    EXPECT_EQ(polls, 1u);
}

} // namespace
} // namespace vorel::test
