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

// A tap sent down the host's touch path.
void tapAt(CGPoint at)
{
    UIApplication& app = UIApplication::sharedApplication();
    app.sendTouches(UITouchPhase::Began, { { 3, at, 0 } }, nullptr);
    app.sendTouches(UITouchPhase::Ended, { { 3, at, 0 } }, nullptr);
}

// What the runs here share: the headless host over a green game page, the
// loopback platform API, and a game order of 6.00 opened over the game once
// it draws; the game's answers are kept as text.
class PayHostRun {
public:
    explicit PayHostRun(const std::string& tag)
        : m_tag(tag)
    {
        writeGreenGamePage(dir.path() / "page", tag);
        options.headless = true;
        options.frames = 3600; // only a bound for a broken run
        options.dataFolder = (dir.path() / "data").string();
        options.entryUrl = (dir.path() / "page").string();
        options.bundleFolder = hostBundle.string();
        options.memoryEventsPath = quietMemoryEvents();
    }

    // Runs the host; `tick` is called every 20 ms on its main run loop until
    // it stops the loop. Returns the host's exit code.
    int run(const std::function<void()>& tick)
    {
        HostApplication application(options);
        capture = std::make_unique<LogCapture>();
        std::unique_ptr<RunLoop::Timer> driver;
        RunLoop::main().perform([&] { driver = RunLoop::main().scheduleTimer(0.02, 0.02, tick); });
        const auto outputPath = dir.path() / "messages.txt";
        FILE* output = std::fopen(outputPath.c_str(), "w");
        if (!output)
            return -1;
        const int exitCode = application.run(output);
        std::fclose(output);
        driver = nullptr;
        stillUp = PLNewPayVC::openScreen() != nullptr;
        gameWindow = nullptr;
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        messages = readFile(outputPath);
        return exitCode;
    }

    // Once the game draws: the SDK against the loopback API, and the order.
    bool openOrderOverTheGame()
    {
        if (capture->text().find(m_tag + ": drawing") == std::string::npos)
            return false;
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
            [this](const std::string& message, const std::string& amount) {
                answers.push_back("success " + message + " " + amount);
            },
            [this](const std::string& message, const std::string& code, const std::string& amount) {
                answers.push_back("failure " + message + " " + code + " " + amount);
            });
        return true;
    }

    // The last request the platform API received for `path`.
    std::optional<ApiRequest> lastRequestTo(const std::string& path) const
    {
        std::optional<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found = request;
        }
        return found;
    }

    TempDir dir;
    const std::filesystem::path hostBundle = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
    HostOptions options;
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    std::unique_ptr<LogCapture> capture;
    std::vector<std::string> answers;
    bool stillUp = false;
    std::string messages;

private:
    std::string m_tag;
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    std::unique_ptr<GameWindow> gameWindow;
};

// Drives a run in steps: each waits for its condition at most `limit`
// ticks; one that never holds ends the run.
class Steps {
public:
    explicit Steps(int limit = 1000)
        : m_limit(limit)
    {
    }
    int step() const { return m_step; }
    // Moves on when `done`; gives up (and stops the run) after the limit.
    bool waitFor(bool done)
    {
        if (!done && ++m_ticks < m_limit)
            return false;
        m_ticks = 0;
        if (!done) {
            finish();
            return false;
        }
        ++m_step;
        return true;
    }
    // Moves on after `count` ticks (animations run on the host's clock).
    bool after(int count) { return waitFor(++m_waited >= count) && (m_waited = 0, true); }
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        RunLoop::main().stop();
    }

private:
    int m_limit;
    int m_step = 0;
    int m_ticks = 0;
    int m_waited = 0;
    bool m_finished = false;
};

// The first two steps of each run: the order opens over the game, and its
// pay ways choose `style`. True once both are done.
bool openedOnStyle(Steps& steps, PayHostRun& run, PLNewPayVC* screen, uint64_t style)
{
    if (steps.step() == 0)
        steps.waitFor(run.openOrderOverTheGame());
    else if (steps.step() == 1)
        steps.waitFor(screen && screen->payStyle() == style);
    return steps.step() > 1;
}

// The pay button is below the fold of a landscape screen: scrolled to, then tapped.
void tapPayButton(PLNewPayVC& screen)
{
    UIScrollView* scroll = screen.scrollView();
    scroll->setContentOffset({ 0, scroll->contentSize().height - scroll->frame().height });
    screen.view()->layoutIfNeeded();
    tapAt(centreInWindow(*screen.payBtn()));
}

TEST(PayCentreHost, AnOrderIsPaidFromTheScreenOverTheGame)
{
    PayHostRun run("payhost");
    run.options.screenshotPath = (run.dir.path() / "shot.png").string();
    run.server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2}]})");
    run.server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    std::string realMoney;
    CGRect payButton {};
    Steps steps { 3000 };
    const int exitCode = run.run([&] {
        PLNewPayVC* screen = PLNewPayVC::openScreen();
        if (!openedOnStyle(steps, run, screen, PLNewPayVC::PayStylePtb))
            return;
        switch (steps.step()) {
        case 2: {
            if (!steps.after(30))
                return;
            realMoney = screen->realMoneyL()->text();
            tapPayButton(*screen);
            payButton = screen->payBtn()->convertRectToWindow(screen->payBtn()->bounds());
            break;
        }
        case 3:
            steps.waitFor(!run.answers.empty());
            break;
        default:
            if (steps.after(15))
                steps.finish();
            break;
        }
    });

    EXPECT_EQ(0, exitCode) << run.messages;
    EXPECT_EQ(realMoney, "48平台币");
    EXPECT_EQ(run.answers, std::vector<std::string> { "failure 余额不足 3 6.00" }) << run.capture->text();
    EXPECT_TRUE(run.stillUp);
    const std::optional<ApiRequest> order = run.lastRequestTo("Ttbpaynew/ttbnew");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->jsonText("p"), "60");
    EXPECT_EQ(order->jsonText("b"), "48");
    EXPECT_EQ(order->jsonText("f"), "player8");

    auto shot = readPng(run.options.screenshotPath);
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

// A web payment on the host's own clock: the pay button tapped through the
// host's touch path opens the web pay page, which loads the order's page
// from the loopback; the application becoming active again (the player is
// back from the browser) pops the page and starts the poll; the first poll
// confirms, and the notice's button answers the game's success once.
TEST(PayCentreHost, AWebPaymentIsConfirmedAfterThePlayerReturns)
{
    // The web view fetches the page and shows its address, as without a display.
    std::optional<std::string> display;
    if (const char* value = std::getenv("DISPLAY"))
        display = value;
    unsetenv("DISPLAY");
    TestHttpServer pages;
    pages.route("/h5", TestResponse::withBody("<p>pay</p>"));
    PayHostRun run("webpayhost");
    run.server.replyJson("pay/getPayWayios", R"({"code":1,"discount":"0.8","data":[{"z":2}]})");
    run.server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/h5") + R"(","b":"ok"})");
    run.server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    bool pageWasOnTop = false;
    std::string pageURL;
    std::string noticeLine;
    Steps steps { 3000 };
    const int exitCode = run.run([&] {
        PLNewPayVC* screen = PLNewPayVC::openScreen();
        if (!openedOnStyle(steps, run, screen, PLNewPayVC::PayStyleAlipay))
            return;
        switch (steps.step()) {
        case 2: {
            if (!steps.after(30))
                return;
            tapPayButton(*screen);
            break;
        }
        case 3: {
            PLWebPayVC* page = screen ? screen->webPayPage() : nullptr;
            if (!steps.waitFor(page && !pages.requests().empty() && page->webView()->URL() == pages.url("/h5")))
                return;
            pageWasOnTop = screen->navigationController()->topViewController() == page;
            pageURL = page->webView()->URL();
            // Back from the browser: what the host's window posts when it
            // gets the focus again (headless, there is no window to focus).
            NotificationCenter::defaultCenter().post(
                UIApplication::didBecomeActiveNotification, &UIApplication::sharedApplication());
            break;
        }
        case 4: {
            PLPayNoticeView* notice = screen ? screen->noticeView() : nullptr;
            if (!steps.waitFor(notice && notice->statusL()->text() == "支付成功" && !screen->webPayPage()))
                return;
            noticeLine = notice->statusL()->text();
            tapAt(centreInWindow(*notice->findViewByIdentifier("payNoticeGame")));
            break;
        }
        case 5:
            steps.waitFor(!run.answers.empty());
            break;
        default:
            if (steps.after(15))
                steps.finish();
            break;
        }
    });
    if (display)
        setenv("DISPLAY", display->c_str(), 1);

    EXPECT_EQ(0, exitCode) << run.messages;
    EXPECT_TRUE(pageWasOnTop);
    EXPECT_EQ(pageURL, pages.url("/h5"));
    EXPECT_EQ(noticeLine, "支付成功");
    EXPECT_EQ(run.answers, std::vector<std::string> { "success 支付成功 6.00" }) << run.capture->text();
    EXPECT_FALSE(run.stillUp);
    const std::optional<ApiRequest> order = run.lastRequestTo("H5pay/pay");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->jsonText("z"), "zfb");
    EXPECT_EQ(order->jsonText("b"), "4.8");
    size_t polls = 0;
    for (const ApiRequest& request : run.server.requests())
        polls += request.path == "Pay/getUserSuccess";
    EXPECT_EQ(polls, 1u);
}

} // namespace
} // namespace vorel::test
