// The host signing in through the platform SDK when "platformBaseUrl" names
// the platform API (here the loopback server), with the bundled game, which
// asks for a login as it starts. Headless, the real vorel-host shows the
// login card over the game and sends nothing for an account it does not
// know. In a window on Xvfb, an account and a password typed and the login
// button and the sub-account clicked through X events sign in, and the game
// receives the account; the helper button clicked then opens the user centre.
// A second run of vorel-host with the same data folder then signs in with the
// kept account by itself.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "plsdk/core/PLLoginPages.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSubView.h"
#include "plsdk/core/PlatformSettings.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XWindowImage.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

constexpr const char* typedName = "player8";
constexpr const char* typedPassword = "pw123456";

std::filesystem::path hostBundle()
{
    return std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
}

// The replies of one sign-in up to the sub-account list.
void replySignIn(PlatformApiServer& server)
{
    server.replyJson("login/dologin",
        R"({"z":1,"b":"player8","c":"pw123456","sid":"s1","d":"mainsign","e":"1700000000","rz":0,"nrz":"1"})");
    server.replyJson("Sdkmsg/getmsg", R"({"code":1,"msg":"ok","data":{"content":null,"status":0,"id":1}})");
    server.replyJson("login/xiaohao", R"({"code":1,"msg":"","data":[
        {"nickname":"主号","username":"player8x1","sign":"sub-sign","login_time":"1700000300","lasttime":1}]})");
    server.replyJson("Index/adddllog", R"({"a":1})");
}

std::vector<ApiRequest> requestsTo(const PlatformApiServer& server, std::string_view path)
{
    std::vector<ApiRequest> found;
    for (const ApiRequest& request : server.requests()) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

bool isNearWhite(const uint8_t* rgb)
{
    return rgb[0] > 235 && rgb[1] > 235 && rgb[2] > 235;
}

SDL_Window* hostWindow()
{
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 256; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            found = window;
    }
    return found;
}

// The centre of `view` in its window's points.
CGPoint centreOf(const UIView& view)
{
    const CGRect frame = view.convertRectToWindow(view.bounds());
    return { frame.x + frame.width / 2, frame.y + frame.height / 2 };
}

// The centre of the part of `view` inside its window, in the window's points.
CGPoint centreOfShownPart(UIView& view)
{
    const CGRect frame = view.convertRectToWindow(view.bounds());
    const CGRect window = view.window()->bounds();
    const float left = std::max(frame.x, window.x), right = std::min(frame.x + frame.width, window.x + window.width);
    const float top = std::max(frame.y, window.y), bottom = std::min(frame.y + frame.height, window.y + window.height);
    return { (left + right) / 2, (top + bottom) / 2 };
}

TEST(PlatformSignInHost, HeadlessTheLoginCardShowsOverTheGameAndWaits)
{
    TempDir dir;
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("",
        { "--headless", "--frames", "90", "--data", (dir.path() / "data").string(), "--setting",
            "platformBaseUrl=" + server.baseURL(), "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Signing in at " + server.baseURL()), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image);
    // The white card (300 points wide) in the middle, the game around it;
    // probed beside its left edge, left of its fields.
    const auto pixel = [&](int x, int y) { return &image->pixels[(size_t(y) * image->width + x) * 4]; };
    EXPECT_TRUE(isNearWhite(pixel(image->width / 2 - 142, image->height / 2)));
    // Left of the card, the game's dark sky (a star or two aside).
    int dark = 0;
    for (int y = image->height / 2 - 30; y < image->height / 2 + 30; ++y) {
        const uint8_t* p = pixel(10, y);
        dark += p[0] + p[1] + p[2] < 150;
    }
    EXPECT_GT(dark, 50);
    EXPECT_TRUE(requestsTo(server, "login/dologin").empty()) << "no kept account: the card waits for input";
}

TEST(PlatformSignInHost, InAWindowTypingSignsInAndTheNextRunSignsInByItself)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    XTestInput input(display.name());
    if (!input.isAvailable())
        GTEST_SKIP() << "the X server takes no XTest input";
    TempDir dir;
    const auto data = dir.path() / "data";
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    replySignIn(server);
    {
        const DisplayVariableScope displayVariable(display.name());
        HostOptions options;
        options.dataFolder = data.string();
        options.bundleFolder = hostBundle().string();
        options.memoryEventsPath = quietMemoryEvents();
        options.settings = { { "platformBaseUrl", server.baseURL() } };
        options.frames = 6000; // only a bound for a broken run
        HostApplication application(options);
        LogCapture capture;
        bool cardShown = false;
        std::string seen;
        int ticks = 0;
        int sinceClick = 0;
        bool nameTyped = false;
        bool passwordTyped = false;

        auto click = [&](CGPoint point) { input.click(hostWindow(), int(point.x), int(point.y)); };
        auto type = [&](const char* text) {
            for (const char* c = text; *c; ++c)
                input.pressKey(std::string(1, *c).c_str());
        };
        enum class Step {
            WaitForCard,
            PasswordPage,
            NameField,
            PasswordField,
            Login,
            Choose,
            SignedIn,
            UserCentre,
            Done
        };
        Step step = Step::WaitForCard;
        std::unique_ptr<RunLoop::Timer> driver;
        RunLoop::main().perform([&] {
            driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
                PLLoginVC* screen = PLLoginVC::shown();
                PLPwdLoginView* page = screen ? screen->pwdView() : nullptr;
                if (page && step == Step::PasswordField)
                    seen = "password \"" + page->pwdF()->text() + "\" first responder "
                        + std::to_string(page->pwdF()->isFirstResponder()) + " name \"" + page->nameF()->text() + "\"";
                else if (screen && screen->nowBtn() && step != Step::PasswordPage)
                    seen = "page " + std::to_string(screen->nowBtn()->tag()) + " offset "
                        + std::to_string(screen->scrollView()->contentOffset().x);
                // A bound for a broken run: every step is driven by what the host shows.
                if (++ticks == 3000 && step != Step::Done) {
                    RunLoop::main().stop();
                    return;
                }
                switch (step) {
                case Step::WaitForCard: {
                    if (!screen || !screen->btnsView() || screen->loginView()->transform() != CGAffineTransform {})
                        return;
                    const CGRect card = screen->loginView()->convertRectToWindow(screen->loginView()->bounds());
                    const XWindowImage shown = captureXWindow(hostWindow());
                    const int x = int(card.x) + 8, y = int(card.y + card.height / 2);
                    if (shown.width <= x || shown.height <= y
                        || !isNearWhite(&shown.rgb[(size_t(y) * shown.width + x) * 3]))
                        return;
                    cardShown = true;
                    auto* button = screen->btnsView()->viewWithTag(PLLoginVC::firstPageTag + 1);
                    if (button) {
                        const CGPoint at = centreOf(*button);
                        seen += " clicked " + std::to_string(at.x) + "," + std::to_string(at.y);
                        click(at);
                    }
                    step = Step::PasswordPage;
                    break;
                }
                case Step::PasswordPage:
                    if (!page || screen->scrollView()->contentOffset().x != PLLoginVC::pageWidth)
                        return;
                    click(centreOf(*page->nameF()));
                    step = Step::NameField;
                    break;
                case Step::NameField:
                    if (page->nameF()->text() == typedName) {
                        click(centreOf(*page->pwdF()));
                        sinceClick = 0;
                        step = Step::PasswordField;
                    } else if (!nameTyped && page->nameF()->isFirstResponder() && SDL_IsTextInputActive()) {
                        // Once: the keys arrive over the next turns of the loop.
                        nameTyped = true;
                        type(typedName);
                    } else if (!page->nameF()->isFirstResponder() && ++sinceClick % 25 == 0) {
                        // The card may still have been moving when clicked.
                        click(centreOf(*page->nameF()));
                    }
                    break;
                case Step::PasswordField:
                    if (!page->pwdF()->isFirstResponder() && page->pwdF()->text().empty()) {
                        if (++sinceClick % 25 == 0)
                            click(centreOf(*page->pwdF()));
                    } else if (page->pwdF()->text() == typedPassword) {
                        if (UIView* login = page->findViewByIdentifier("pwdLogin"))
                            click(centreOf(*login));
                        sinceClick = 0;
                        step = Step::Login;
                    } else if (!passwordTyped && page->pwdF()->isFirstResponder()) {
                        passwordTyped = true;
                        type(typedPassword);
                    }
                    break;
                case Step::Login: {
                    PLSubView* list = screen ? screen->subNameView() : nullptr;
                    if (!list || !list->superview() || list->dataSource().empty()) {
                        UIView* login = page ? page->findViewByIdentifier("pwdLogin") : nullptr;
                        if (login && requestsTo(server, "login/dologin").empty() && ++sinceClick % 50 == 0)
                            click(centreOf(*login));
                        return;
                    }
                    list->tableView()->layoutIfNeeded();
                    if (UITableViewCell* cell = list->tableView()->cellForRowAtIndexPath({ 0, 0 }))
                        click(centreOf(*cell));
                    sinceClick = 0;
                    step = Step::Choose;
                    break;
                }
                case Step::Choose:
                    if (capture.text().find("Signed in as ") == std::string::npos) {
                        PLSubView* list = screen ? screen->subNameView() : nullptr;
                        UITableViewCell* cell = list ? list->tableView()->cellForRowAtIndexPath({ 0, 0 }) : nullptr;
                        if (cell && requestsTo(server, "Index/adddllog").empty() && ++sinceClick % 50 == 0)
                            click(centreOf(*cell));
                        return;
                    }
                    sinceClick = 0;
                    step = Step::SignedIn;
                    break;
                case Step::SignedIn: {
                    // The helper button, once it rests at its edge, opens the
                    // user centre, whose home page asks for the account.
                    TSQHelperBtn& helper = TSQHelperBtn::shared();
                    seen = "helper hidden " + std::to_string(helper.isHidden()) + " clicks "
                        + std::to_string(sinceClick);
                    if (!requestsTo(server, "sdkhome/index").empty()) {
                        step = Step::UserCentre;
                        break;
                    }
                    // Docked, it is half outside the window: click its shown half.
                    if (!helper.isHidden() && helper.window() && sinceClick++ % 50 == 0)
                        click(centreOfShownPart(helper));
                    return;
                }
                case Step::UserCentre: {
                    SDL_Event quit {};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                    step = Step::Done;
                    break;
                }
                case Step::Done:
                    break;
                }
            });
        });
        FILE* messages = std::tmpfile();
        ASSERT_TRUE(messages);
        const int exitCode = application.run(messages);
        std::fclose(messages);
        driver = nullptr;

        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(step, Step::Done) << seen << "\n" << capture.text();
        EXPECT_TRUE(cardShown);
        EXPECT_NE(capture.text().find("Signed in as player8x1"), std::string::npos) << capture.text();
    }
    auto logins = requestsTo(server, "login/dologin");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].jsonText("z"), typedName);
    EXPECT_EQ(logins[0].jsonText("b"), typedPassword);
    EXPECT_EQ(requestsTo(server, "Index/adddllog").size(), 1u);

    // The real program with the same data folder signs in with the kept
    // account without any input, up to the sub-account list.
    replySignIn(server);
    HostRun run = runHost("",
        { "--headless", "--frames", "240", "--data", data.string(), "--setting",
            "platformBaseUrl=" + server.baseURL() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    logins = requestsTo(server, "login/dologin");
    ASSERT_EQ(logins.size(), 2u) << run.output;
    EXPECT_EQ(logins[1].jsonText("z"), typedName);
    EXPECT_EQ(logins[1].jsonText("b"), typedPassword);
    EXPECT_EQ(requestsTo(server, "login/xiaohao").size(), 2u);
}

} // namespace
} // namespace vorel::test
