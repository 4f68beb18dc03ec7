// The pay centre in the real host, headless, scripted with PlayerScript: on
// the host's main run loop a game order opens the pay centre over the game from the SDK bundle's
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
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XvfbDisplay.h"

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

    // Runs the host with `script`. Returns the host's exit code.
    int run(PlayerScript& script)
    {
        HostApplication application(options);
        capture = std::make_unique<LogCapture>();
        const auto outputPath = dir.path() / "messages.txt";
        FILE* output = std::fopen(outputPath.c_str(), "w");
        if (!output)
            return -1;
        const int exitCode = script.run(application, output);
        std::fclose(output);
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

// The first steps of each run: the order opens over the game once it draws,
// and its pay ways choose `style`.
void openOnStyle(PlayerScript& script, PayHostRun& run, uint64_t style)
{
    script.waitFor("the game", [&run] { return run.openOrderOverTheGame(); }).waitFor("the pay ways", [style] {
        PLNewPayVC* screen = PLNewPayVC::openScreen();
        return screen && screen->payStyle() == style;
    });
}

TEST(PayCentreHost, AnOrderIsPaidFromTheScreenOverTheGame)
{
    PayHostRun run("payhost");
    run.options.screenshotPath = (run.dir.path() / "shot.png").string();
    run.server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2}]})");
    run.server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    std::string realMoney;
    CGRect payButton {};
    PlayerScript script;
    openOnStyle(script, run, PLNewPayVC::PayStylePtb);
    script.pause(30)
        .then([&] { realMoney = PLNewPayVC::openScreen()->realMoneyL()->text(); })
        .tap("pay")
        .then([&] {
            UIButton* button = PLNewPayVC::openScreen()->payBtn();
            payButton = button->convertRectToWindow(button->bounds());
        })
        .waitFor("the answer", [&] { return !run.answers.empty(); })
        .pause(15);
    const int exitCode = run.run(script);

    EXPECT_EQ(0, exitCode) << run.messages;
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << run.capture->text();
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
    WithoutDisplay withoutDisplay;
    TestHttpServer pages;
    pages.route("/h5", TestResponse::withBody("<p>pay</p>"));
    PayHostRun run("webpayhost");
    run.server.replyJson("pay/getPayWayios", R"({"code":1,"discount":"0.8","data":[{"z":2}]})");
    run.server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/h5") + R"(","b":"ok"})");
    run.server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    bool pageWasOnTop = false;
    std::string pageURL;
    std::string noticeLine;
    PlayerScript script;
    openOnStyle(script, run, PLNewPayVC::PayStyleAlipay);
    script.pause(30)
        .tap("pay")
        .waitFor("the order's page",
            [&] {
                PLWebPayVC* page = PLNewPayVC::openScreen()->webPayPage();
                return page && !pages.requests().empty() && page->webView()->URL() == pages.url("/h5");
            })
        .then([&] {
            PLNewPayVC* screen = PLNewPayVC::openScreen();
            PLWebPayVC* page = screen->webPayPage();
            pageWasOnTop = screen->navigationController()->topViewController() == page;
            pageURL = page->webView()->URL();
            // Back from the browser: what the host's window posts when it
            // gets the focus again (headless, there is no window to focus).
            NotificationCenter::defaultCenter().post(
                UIApplication::didBecomeActiveNotification, &UIApplication::sharedApplication());
        })
        .waitFor("the confirmed notice",
            [&] {
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                PLPayNoticeView* notice = screen ? screen->noticeView() : nullptr;
                return notice && notice->statusL()->text() == "支付成功" && !screen->webPayPage();
            })
        .then([&] { noticeLine = PLNewPayVC::openScreen()->noticeView()->statusL()->text(); })
        .tap("payNoticeGame")
        .waitFor("the answer", [&] { return !run.answers.empty(); })
        .pause(15);
    const int exitCode = run.run(script);

    EXPECT_EQ(0, exitCode) << run.messages;
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << run.capture->text();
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
