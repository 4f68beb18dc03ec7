// The bundled example game played by the real vorel-host binary, as
// tools/run.sh plays it: its scene on the screenshot, the platform's sign-in,
// the best score kept from one launch to the next, frames that depend on
// nothing but their number, the same screenshot however long the loading
// took, and steering by touch in a window.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "tests/host/ExampleGameScene.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <regex>

using namespace vorel;
using vorel::test::DisplayVariableScope;
using vorel::test::expectTheExampleScene;
using vorel::test::HostRun;
using vorel::test::quietMemoryEvents;
using vorel::test::readFile;
using vorel::test::readPng;
using vorel::test::runHost;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;
using vorel::test::XvfbDisplay;

namespace {

// The text of the last match of `pattern`'s first group in `output`, or "".
std::string lastMatch(const std::string& output, const std::regex& pattern)
{
    std::string found;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), pattern); it != std::sregex_iterator(); ++it)
        found = (*it)[1];
    return found;
}

} // namespace

// The main road: the bundled game is served, downloaded and run; the channel
// stand-in signs the player in, and the screenshot shows the sprites, the
// score text and the WebGL particles.
TEST(ExampleGame, ShowsItsSceneOnTheHeadlessScreenshot)
{
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("",
        { "--headless", "--frames", "150", "--data", (dir.path() / "data").string(), "--screenshot",
            screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("SDK ready"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Signed in as player"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    expectTheExampleScene(*image);
}

// The page keeps its best score in localStorage: a second launch on the same
// data folder reads the score the first one kept last. Both launches play
// alike: their state at the game's 60th frame is the same, to the digit.
TEST(ExampleGame, KeepsTheBestScoreAndPlaysAlikeAtEveryLaunch)
{
    TempDir dir;
    // A bundle of its own, so that no other test's host serves this folder.
    const auto bundle = dir.path() / "bundle";
    std::filesystem::copy(std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle", bundle,
        std::filesystem::copy_options::recursive);
    const std::vector<std::string> arguments
        = { "--headless", "--frames", "180", "--bundle", bundle.string(), "--data", (dir.path() / "data").string() };
    const std::regex kept("gem catcher: best score (\\d+) kept\n");
    const std::regex read("gem catcher: best score (\\d+) from storage\n");
    const std::regex state("gem catcher: frame 60 (.+)\n");

    HostRun first = runHost("", arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("gem catcher: best score 0\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("gem catcher: hit sound playing"), std::string::npos) << first.output;
    const std::string best = lastMatch(first.output, kept);
    ASSERT_NE(best, "") << "no score was kept: " << first.output;

    HostRun second = runHost("", arguments);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(lastMatch(second.output, read), best) << second.output;
    const std::string firstState = lastMatch(first.output, state);
    EXPECT_NE(firstState, "") << first.output;
    EXPECT_EQ(lastMatch(second.output, state), firstState) << second.output;
}

// The README's screenshot command gives the same picture at every launch,
// however long the loading takes: one run plays the bundled game, the others
// the same folder from a server that holds back the last byte of one file,
// the sprite sheet (the game starts later) or the page's last script (the
// page finishes loading after the sprites). Every screenshot shows the game's
// 150th frame, pixel for pixel.
TEST(ExampleGame, TakesTheSameScreenshotHoweverLongTheLoadingTakes)
{
    TempDir dir;
    const auto game = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle" / "game";
    const auto runOnce = [&](const std::string& name, std::vector<std::string> entry) {
        std::vector<std::string> arguments = { "--headless", "--frames", "150", "--data", (dir.path() / name).string(),
            "--screenshot", (dir.path() / (name + ".png")).string() };
        arguments.insert(arguments.end(), entry.begin(), entry.end());
        HostRun run = runHost("", arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("frame 150)"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;
        return readPng(dir.path() / (name + ".png"));
    };
    // A bundle of its own, so that no other test's host serves this folder.
    const auto bundle = dir.path() / "bundle";
    std::filesystem::copy(game.parent_path(), bundle, std::filesystem::copy_options::recursive);
    const auto bundled = runOnce("bundled", { "--bundle", bundle.string() });
    ASSERT_TRUE(bundled) << "the bundled run wrote no readable PNG";
    expectTheExampleScene(*bundled);

    for (const std::string slowFile : { "sprites.png", "platform.js" }) {
        SCOPED_TRACE(slowFile + " held back");
        TestHttpServer server;
        for (const auto& entry : std::filesystem::directory_iterator(game)) {
            const std::string name = entry.path().filename().string();
            TestResponse response = TestResponse::withBody(readFile(entry.path()));
            if (name == slowFile) {
                response.fault = TestResponse::Fault::TrickleAfter;
                response.faultOffset = response.body.size() - 1;
                response.trickleMilliseconds = 300;
            }
            server.route("/game/" + name, std::move(response));
        }
        const auto slow = runOnce(slowFile, { "--entry", server.url("/game/index.html") });
        ASSERT_TRUE(slow) << "no readable PNG";
        ASSERT_EQ(slow->width, bundled->width);
        ASSERT_EQ(slow->height, bundled->height);
        size_t differing = 0;
        for (size_t i = 0; i < bundled->pixels.size(); i += 4)
            differing += std::equal(&bundled->pixels[i], &bundled->pixels[i] + 4, &slow->pixels[i]) ? 0 : 1;
        EXPECT_EQ(differing, 0u) << "pixels differ from the bundled run's screenshot";
    }
}

// In a window the mouse's button is a touch, and a touch steers the ship:
// pressed at x 100 once the game has logged its 60th frame, the ship is
// there when it logs its 120th. Each step waits for the game's log line,
// never for time.
TEST(ExampleGame, ATouchSteersTheShipInAWindow)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    const DisplayVariableScope displayVariable(display.name());
    TempDir dir;
    HostOptions options;
    options.dataFolder = (dir.path() / "data").string();
    options.bundleFolder = (std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle").string();
    options.memoryEventsPath = quietMemoryEvents();
    // Only a bound for a broken run: a passing one stops itself.
    options.frames = 3600;
    HostApplication application(options);

    vorel::test::LogCapture capture;
    bool pressed = false;
    bool stopped = false;
    bool pushFailed = false;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            const std::string log = capture.text();
            if (!pressed && log.find("gem catcher: frame 60 ") != std::string::npos) {
                SDL_Event press {};
                press.type = SDL_MOUSEBUTTONDOWN;
                press.button.button = SDL_BUTTON_LEFT;
                press.button.state = SDL_PRESSED;
                press.button.x = 100;
                press.button.y = 300;
                pushFailed = SDL_PushEvent(&press) != 1;
                pressed = true;
            } else if (pressed && !stopped && log.find("gem catcher: frame 120 ") != std::string::npos) {
                // Once: the host runs the loop again while it shuts down, and a
                // second stop would end the next run before it starts.
                stopped = true;
                RunLoop::main().stop();
            }
        });
    });
    FILE* messages = std::tmpfile();
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;

    const std::string log = capture.text();
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(pushFailed) << SDL_GetError();
    EXPECT_NE(lastMatch(log, std::regex("gem catcher: frame 60 score \\d+ ship ([0-9.]+)")), "100.00") << log;
    EXPECT_EQ(lastMatch(log, std::regex("gem catcher: frame 120 score \\d+ ship ([0-9.]+)")), "100.00") << log;
}
