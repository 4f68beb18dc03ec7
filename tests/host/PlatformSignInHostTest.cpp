// The host signing in through the platform SDK when "platformBaseUrl" names
// the platform API (here the loopback server), with the bundled game, which
// asks for a login as it starts. Headless, the real vorel-host shows the
// login card over the game and sends nothing for an account it does not
// know. In a window on Xvfb, scripted with PlayerScript, an account and a
// password typed and the login button and the sub-account clicked through X
// events sign in, and the game
// receives the account; the helper button clicked then opens the user centre.
// A second run of vorel-host with the same data folder then signs in with the
// kept account by itself. Headless, a new player registers with one tap:
// the toast that the picture is saved shows over the login card before the
// sign-in that follows a second later.
#include "host/HostApplication.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PlatformSettings.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/PlayerSignIn.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

std::vector<ApiRequest> requestsTo(const PlatformApiServer& server, std::string_view path)
{
    std::vector<ApiRequest> found;
    for (const ApiRequest& request : server.requests()) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

// The host with its own bundle and the game it bundles, signing in at
// `server`, its data in `data`, for a player's script.
HostOptions playerHostOptions(const std::filesystem::path& data, const PlatformApiServer& server)
{
    HostOptions options;
    options.dataFolder = data.string();
    options.bundleFolder = sdkHostBundle().string();
    options.memoryEventsPath = quietMemoryEvents();
    options.settings = { { "platformBaseUrl", server.baseURL() } };
    options.frames = 6000; // only a bound for a broken run
    return options;
}

// Runs the host with `script`, its messages to a temporary file; its exit
// code, -1 when there is no such file.
int runScript(PlayerScript& script, HostApplication& application)
{
    FILE* messages = std::tmpfile();
    if (!messages)
        return -1;
    const int exitCode = script.run(application, messages);
    std::fclose(messages);
    return exitCode;
}

bool isNearWhite(const uint8_t* rgb)
{
    return rgb[0] > 235 && rgb[1] > 235 && rgb[2] > 235;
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
        HostApplication application(playerHostOptions(data, server));
        LogCapture capture;
        PlayerScript script;
        script.useX(input);
        Screenshot shown;
        CGRect card {};
        script.waitFor("the login card", [&] {
            PLLoginVC* screen = PLLoginVC::shown();
            if (!screen || !screen->loginView() || screen->loginView()->transform() != CGAffineTransform {})
                return false;
            card = screen->loginView()->convertRectToWindow(screen->loginView()->bounds());
            return true;
        });
        script.screenshot(shown);
        scriptTypedSignIn(script, server, capture);
        script
            // The helper button, once it rests at its edge, opens the user
            // centre, whose home page asks for the account.
            .tapView("the helper button", [] { return &TSQHelperBtn::shared(); })
            .waitForRequest(server, "sdkhome/index");
        const int exitCode = runScript(script, application);

        EXPECT_EQ(exitCode, 0);
        ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
        // The white card over the game, left of its fields.
        const Rgb left = pixel(shown, int(card.x) + 8, int(card.y + card.height / 2));
        EXPECT_TRUE(left.r > 235 && left.g > 235 && left.b > 235) << left.r << ", " << left.g << ", " << left.b;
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

TEST(PlatformSignInHost, HeadlessTheRegistrationToastShowsOverTheLoginCard)
{
    TempDir dir;
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("login/oneRegister", R"({"z":1,"b":"auto1234"})");
    server.replyJson("login/register", R"({"z":1,"d":"注册成功","b":"auto1234","c":"secret99"})");
    server.replyJson("login/dologin", R"({"z":0,"x":"稍后再试"})");
    HostOptions options = playerHostOptions(dir.path() / "data", server);
    options.headless = true;
    options.screenWidth = 960;
    options.screenHeight = 540;
    HostApplication application(options);
    LogCapture capture;
    PlayerScript script;
    Screenshot shown;
    CGRect card {}, toast {};
    size_t loginsWhenShown = 1;
    script
        .waitFor("the login card",
            [] {
                PLLoginVC* screen = PLLoginVC::shown();
                return screen && screen->loginView() && screen->loginView()->transform() == CGAffineTransform {};
            })
        .tap("一键注册")
        .waitFor("the offered account",
            [] { return PlayerScript::findShown("auto1234") || PlayerScript::findShown("randomName"); })
        .tap("randomPassword")
        .type("secret99")
        .tap("randomTick")
        .tap("randomLogin")
        .waitFor("the toast",
            [&] {
                UIView* box = PlayerScript::findShown("TSQMessage");
                PLLoginVC* screen = PLLoginVC::shown();
                if (!box || !screen)
                    return false;
                loginsWhenShown = requestsTo(server, "login/dologin").size();
                toast = box->convertRectToWindow(box->bounds());
                card = screen->loginView()->convertRectToWindow(screen->loginView()->bounds());
                return true;
            })
        .screenshot(shown)
        .waitForRequest(server, "login/dologin");
    const int exitCode = runScript(script, application);

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    const auto registered = requestsTo(server, "login/register");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].jsonText("z"), "auto1234");
    EXPECT_EQ(loginsWhenShown, 0u) << "the toast comes before the sign-in";
    EXPECT_EQ(requestsTo(server, "login/dologin").at(0).jsonText("b"), "secret99");
    // On the card...
    EXPECT_GE(toast.x, card.x);
    EXPECT_GE(toast.y, card.y);
    EXPECT_LE(toast.x + toast.width, card.x + card.width);
    EXPECT_LE(toast.y + toast.height, card.y + card.height);
    // ...and seen there: the toast's black box, either side of its text, over the card's page.
    for (const float x : { toast.x + 4, toast.x + toast.width - 5 }) {
        const Rgb box = pixel(shown, int(x), int(toast.y + toast.height / 2));
        EXPECT_TRUE(box.r < 100 && box.g < 100 && box.b < 100) << x << ": " << box.r << ", " << box.g << ", " << box.b;
    }
}

} // namespace
} // namespace vorel::test
