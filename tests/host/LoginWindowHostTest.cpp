// The login window in the real host, headless: on the host's main run loop,
// over the game's frames and the SDK's overlay window, the window opens as
// the key window above both, signs in with the kept account against the
// loopback platform API, shows the sub-account list, and once one is chosen
// reports it to the success callback, shows the helper button with its
// heartbeat and goes, leaving the game's windows.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLQuickLoginView.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace vorel::test {
namespace {

// application.run() holds this thread until the run loop stops, so the test acts from a repeating
// timer on that loop. Each tick looks at the current step and either waits for the next tick or
// does one thing and moves on. What it sees goes into locals, which are checked after the run and
// the teardown.
TEST(LoginWindowHost, AutoLoginRunsToTheSuccessCallbackOverTheGame)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "loginhost", false);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    // The expected report, player8x1|sub-sign|2, mixes two replies: the name and sign are those of
    // the sub-account in login/xiaohao, not player8 and mainsign from here, while the last part
    // matches this reply's nrz, not its rz of 0.
    server.replyJson(
        "login/dologin", R"({"z":1,"b":"player8","c":"pw-host-1","sid":"s1","d":"mainsign","rz":0,"nrz":"2"})");
    server.replyJson("Sdkmsg/getmsg", R"({"code":1,"msg":"ok","data":{"content":null,"status":0,"id":1}})");
    server.replyJson("login/xiaohao", R"({"code":1,"msg":"","data":[
        {"nickname":"主号","username":"player8x1","sign":"sub-sign","login_time":"1700000300","lasttime":1}]})");
    server.replyJson("Index/adddllog", R"({"a":1})");
    server.replyJson("login/oneRegister", R"({"z":1,"b":"auto1234"})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<OverlayWindow> overlay;
    std::string reported;
    std::vector<std::string> failures;
    // These are recorded while the windows exist, since the teardown after the run takes them
    // away.
    bool keyWhileOpen = false;
    bool aboveTheGame = false;
    bool helperShown = false;
    bool heartbeat = false;

    enum class Step { WaitForGame, SigningIn, Choosing, Closing, Done };
    Step step = Step::WaitForGame;
    int ticks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    // The timer is created by the loop's first work rather than before the run, and is held out
    // here so that it outlives the block that makes it.
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            // 2500 ticks of 0.02 s give the run about 50 seconds. Stopping here leaves step short
            // of Done, so a stuck run fails with its log instead of hanging.
            if (++ticks > 2500) {
                RunLoop::main().stop();
                return;
            }
            switch (step) {
            case Step::WaitForGame: {
                // The SDK starts only once the game has logged that it draws, so the login window
                // really opens over a running game.
                if (capture.text().find("loginhost: drawing") == std::string::npos)
                    return;
                startSdkInHost(*wallClock, dir, server.baseURL());
                // The overlay is created before the login window, which then has to come out above
                // it.
                overlay = std::make_unique<OverlayWindow>(UIScreen::mainScreen().bounds());
                ShareVale& values = ShareVale::sharedInstance();
                // The kept account must be in place before the window opens, because the sign-in
                // starts with no further input from the test.
                values.setUserName("player8");
                values.setPassWord("pw-host-1");
                values.setLoginStyle(1);
                PLLoginVC::loadAlterLoginVCResultSuccessFailed(
                    [&](const std::string&, const std::string& name, const std::string& sign, const std::string& rz) {
                        reported = name + "|" + sign + "|" + rz;
                    },
                    [&](const std::string& message, const std::string& code) {
                        failures.push_back(message + "|" + code);
                    });
                // Checked in the same tick that opens the window, before any reply can move it on.
                // The last window in the list counts as the topmost.
                const auto& windows = UIApplication::sharedApplication().windows();
                UIWindow* login = PLLoginVC::shown() ? PLLoginVC::shown()->keyWindow() : nullptr;
                keyWhileOpen = login && login->isKeyWindow();
                aboveTheGame = !windows.empty() && windows.back() == login;
                step = Step::SigningIn;
                break;
            }
            case Step::SigningIn: {
                PLLoginVC* screen = PLLoginVC::shown();
                // A failure callback or a vanished window ends the run early. Step is then Done as
                // well, so it is the empty report that fails the test.
                if (!failures.empty() || !screen) {
                    step = Step::Done;
                    RunLoop::main().stop();
                    return;
                }
                // The list may exist before it is on screen or has rows, so all three conditions
                // are needed before a row can be chosen.
                PLSubView* list = screen->subNameView();
                if (!list || !list->superview() || list->dataSource().empty())
                    return;
                // Picks the first row, the only sub-account in the reply, by calling the table's
                // selection handler directly.
                list->didSelectRowAtIndexPath(*list->tableView(), { 0, 0 });
                step = Step::Choosing;
                break;
            }
            case Step::Choosing:
                // The success callback may come some ticks after the choice. Once it has, the
                // helper button must be visible, in a view and beating.
                if (reported.empty())
                    return;
                helperShown = !TSQHelperBtn::shared().isHidden() && TSQHelperBtn::shared().superview();
                heartbeat = TSQHelperBtn::shared().isHeartbeatRunning();
                step = Step::Closing;
                break;
            case Step::Closing:
                // The window may outlast the callback, so its going is a step of its own.
                if (PLLoginVC::shown())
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
    // Returns once the loop has been stopped, by the last step or by the tick limit.
    const int exitCode = application.run(messages);
    std::fclose(messages);
    // The timer goes first, because its callback refers to the locals and windows taken down next.
    driver = nullptr;
    // Read before dropShown(), which would otherwise hide that the window had stayed open.
    const bool closed = PLLoginVC::shown() == nullptr;
    PLLoginVC::dropShown();
    PLSdkContext::stop();
    overlay = nullptr;
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(Step::Done, step) << capture.text();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(keyWhileOpen);
    EXPECT_TRUE(aboveTheGame);
    EXPECT_EQ(reported, "player8x1|sub-sign|2");
    EXPECT_TRUE(helperShown);
    EXPECT_TRUE(heartbeat);
    EXPECT_TRUE(closed);
    // The kept account signed in without input.
    const auto requests = server.requests();
    const auto login = std::find_if(
        requests.begin(), requests.end(), [](const ApiRequest& request) { return request.path == "login/dologin"; });
    ASSERT_NE(login, requests.end());
    // The request and the reply use different keys: here z is the name and b the password, while
    // in the reply b is the name and c the password.
    EXPECT_EQ(login->jsonText("z"), "player8");
    EXPECT_EQ(login->jsonText("b"), "pw-host-1");
}

// In the real host, headless, with a player who logged out: the agreement
// link pushes the agreement page, which loads the platform's page and pops
// back to the login screen; the box-app sign-in view opens the box download
// page when the box app is not installed; after a login that asks for the
// real-name form, its details link loads the anti-addiction page on the form.
TEST(LoginWindowHost, TheAgreementTheBoxSignInAndTheDetailsPageRunInTheHost)
{
    // Copied into a string because the pointer from getenv() may not survive a change to the
    // environment. The variable is unset for this run and put back after it.
    std::optional<std::string> savedDisplay;
    if (const char* display = std::getenv("DISPLAY"))
        savedDisplay = display;
    unsetenv("DISPLAY");
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "loginpages", false);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.page("Agreement/xieyi", "<p>用户协议</p>");
    server.page("Agreement/Information2", "<p>防沉迷</p>");
    server.replyJson("login/oneRegister", R"({"z":1,"b":"auto1234"})");
    // Here rz is 1, where the first test has 0, and the run then waits for the real-name form
    // instead of a sub-account list.
    server.replyJson(
        "login/dologin", R"({"z":1,"b":"player9","c":"pw-host-2","sid":"s2","d":"m","rz":1,"nrz":"0","frz":false})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<OverlayWindow> overlay;
    std::string agreementShown;
    bool poppedBack = false;
    std::vector<std::string> opened;
    std::string detailsShown;
    bool detailsOnTheForm = false;

    enum class Step { WaitForGame, Agreement, Back, SigningIn, Details, Done };
    Step step = Step::WaitForGame;
    int ticks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    // Also used to give up when a view is missing, so Done only means that the tick limit was not
    // reached. What tells success apart is the recorded values: a missing agreement link, for
    // example, leaves agreementShown empty.
    auto finish = [&] {
        step = Step::Done;
        RunLoop::main().stop();
    };
    // Gives the controller on top of the login window's navigation stack, or null when the
    // window's root is not a navigation controller. Both the push and the pop are recognised by
    // it.
    auto topOf = [](PLLoginVC& screen) {
        auto* navigation = dynamic_cast<UINavigationController*>(screen.keyWindow()->rootViewController());
        return navigation ? navigation->topViewController() : nullptr;
    };
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            if (++ticks > 2500) {
                RunLoop::main().stop();
                return;
            }
            // Fetched anew on each tick, since the login screen can go between two ticks and an
            // old pointer would dangle.
            PLLoginVC* screen = PLLoginVC::shown();
            switch (step) {
            case Step::WaitForGame: {
                if (capture.text().find("loginpages: drawing") == std::string::npos)
                    return;
                startSdkInHost(*wallClock, dir, server.baseURL());
                overlay = std::make_unique<OverlayWindow>(UIScreen::mainScreen().bounds());
                ShareVale& values = ShareVale::sharedInstance();
                // Only a name is kept, with no password, and the login style is 2 where the first
                // test has 1, so the screen stays open for the link. The channel 31 turns up again
                // as ag=31 in the box page's address.
                values.setUserName("player9");
                values.setLoginStyle(2);
                values.setGameID("2001");
                values.setChanelid("31");
                // No callbacks are needed, as this test follows the views instead.
                PLLoginVC& opening = PLLoginVC::loadAlterLoginVCResultSuccessFailed(nullptr, nullptr);
                auto* link = dynamic_cast<UIButton*>(opening.loginView()->findViewByIdentifier("phoneAgreement"));
                if (!link)
                    return finish();
                link->tap();
                step = Step::Agreement;
                break;
            }
            case Step::Agreement: {
                auto* agreement = screen ? dynamic_cast<PLSuWebVC*>(topOf(*screen)) : nullptr;
                if (!agreement || !agreement->webView())
                    return finish();
                // A page that has not begun to load is not loading either, so a non-empty URL is
                // required as well.
                if (agreement->webView()->isLoading() || agreement->webView()->URL().empty())
                    return;
                // The URL is taken before going back, which removes the page from the stack.
                agreementShown = agreement->webView()->URL();
                agreement->backBtn()->tap();
                step = Step::Back;
                break;
            }
            case Step::Back: {
                if (!screen)
                    return finish();
                // The login screen is the controller under the agreement page, so the pop is
                // complete when it is on top again.
                if (topOf(*screen) != screen)
                    return;
                poppedBack = true;
                // The opener is shared by the whole process; clearing it leaves just what the
                // button opens. The list is read straight after the tap, so the button must open
                // its page at once.
                SystemOpener::shared().clearOpenedURLs();
                if (PLQuickLoginView* quick = screen->quickLoginView())
                    quick->quickBtn()->tap();
                opened = SystemOpener::shared().openedURLs();
                // Signs in with name and password directly, without filling in the fields.
                screen->pwdLoginWithNamePwd("player9", "pw-host-2");
                step = Step::SigningIn;
                break;
            }
            case Step::SigningIn: {
                if (!screen)
                    return finish();
                PLLoginRzView* form = screen->rzView();
                // The form appears only after the login reply, and it has to be in a view before
                // its link is tapped.
                if (!form || !form->superview())
                    return;
                auto* details = dynamic_cast<UIButton*>(form->findViewByIdentifier("rzDetail"));
                if (!details)
                    return finish();
                details->tap();
                step = Step::Details;
                break;
            }
            case Step::Details: {
                // The page must exist by the tick after the tap; only its loading is waited for.
                PLLoginWebView* page = screen ? screen->webView() : nullptr;
                if (!page)
                    return finish();
                if (page->webView()->isLoading() || page->webView()->URL().empty())
                    return;
                detailsShown = page->webView()->URL();
                // The page has to lie on the form itself, not merely somewhere in the login
                // window.
                detailsOnTheForm = page->superview() == screen->rzView();
                finish();
                break;
            }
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
    // Unlike in the first test, the login screen is still open when the run ends and is dropped
    // here.
    PLLoginVC::dropShown();
    PLSdkContext::stop();
    overlay = nullptr;
    PLSDKResources::setApplicationBundle({});
    // The opened addresses and DISPLAY belong to the whole process and would otherwise carry over
    // into later tests.
    SystemOpener::shared().clearOpenedURLs();
    if (savedDisplay)
        setenv("DISPLAY", savedDisplay->c_str(), 1);

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(Step::Done, step) << capture.text();
    EXPECT_EQ(agreementShown, server.baseURL() + "Agreement/xieyi");
    EXPECT_TRUE(poppedBack);
    // Comparing the whole list also rules out a second page being opened.
    EXPECT_EQ(opened, std::vector<std::string> { "https://www.plinto.example/box/?ag=31" });
    EXPECT_EQ(detailsShown, server.baseURL() + "Agreement/Information2");
    EXPECT_TRUE(detailsOnTheForm);
}

} // namespace
} // namespace vorel::test
