// Runs the real vorel-host binary, as tools/run.sh does, and checks what it leaves behind.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "tests/host/ExampleGameScene.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::boxOfPixelsUnlike;
using vorel::test::DisplayVariableScope;
using vorel::test::exampleBackground;
using vorel::test::expectTheExampleScene;
using vorel::test::HostErrors;
using vorel::test::HostRun;
using vorel::test::pixelsOfColour;
using vorel::test::quietMemoryEvents;
using vorel::test::quoted;
using vorel::test::readFile;
using vorel::test::readPng;
using vorel::test::RefusingPort;
using vorel::test::runHost;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;
using vorel::test::ToneSpec;
using vorel::test::writeFile;
using vorel::test::writeM4a;
using vorel::test::writeWav;
using vorel::test::writeZip;
using vorel::test::XvfbDisplay;

TEST(HostExecutable, RendersAHeadlessScreenshot)
{
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    const auto data = dir.path() / "data";
    HostRun run = runHost("", { "--headless", "--data", data.string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1.1.2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("24082931"), std::string::npos) << run.output;
    for (const char* folder : { "Documents", "Library", "tmp" })
        EXPECT_TRUE(std::filesystem::is_directory(data / folder)) << folder;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    ASSERT_EQ(image->width, HostApplication::headlessWidth);
    ASSERT_EQ(image->height, HostApplication::headlessHeight);
    // Without a frame count the run is long enough for the game to draw.
    EXPECT_NE(run.output.find("frame 120"), std::string::npos) << run.output;
    EXPECT_GT(pixelsOfColour(*image, exampleBackground, 0, image->height - 1), image->width * image->height / 2)
        << "the game's background";
}

TEST(HostExecutable, ScreenshotIsTheLastPresentedFrame)
{
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostOptions options;
    options.headless = true;
    options.frames = 3;
    // The program's bundle, whose game loads: without a page shown there is no screenshot.
    options.bundleFolder = (std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle").string();
    options.dataFolder = (dir.path() / "data").string();
    options.screenshotPath = screenshot.string();
    options.memoryEventsPath = quietMemoryEvents();
    HostApplication application(options);
    FILE* messages = std::tmpfile();
    ASSERT_TRUE(messages);
    ASSERT_EQ(application.run(messages), 0);
    std::fclose(messages);

    const PresentedFrame& presented = application.lastPresentedFrame();
    ASSERT_EQ(presented.width, HostApplication::headlessWidth);
    ASSERT_EQ(presented.height, HostApplication::headlessHeight);
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    ASSERT_EQ(image->width, presented.width);
    ASSERT_EQ(image->height, presented.height);
    EXPECT_TRUE(image->pixels == presented.pixels) << "the screenshot differs from the presented frame";
}

// A display no server answers on: the window cannot open, the host says so
// and renders headless.
TEST(HostExecutable, FallsBackToHeadlessWhenNoWindowOpens)
{
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("DISPLAY=:65000 WAYLAND_DISPLAY=",
        { "--data", dir.path().string(), "--frames", "3", "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("no window opens on it (see the log): rendering headless"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Showing the game"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 3"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    EXPECT_EQ(image->width, HostApplication::headlessWidth);
    EXPECT_EQ(image->height, HostApplication::headlessHeight);
}

// With a display the game plays in the window: the runtime's screen has the
// window's size, the run stops after --frames and the screenshot is the
// window's last frame.
TEST(HostExecutable, PlaysTheExampleGameInAWindow)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("DISPLAY=" + display.name(),
        { "--frames", "150", "--data", (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Showing the game in a 960x540 window"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("rendering headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 150"), std::string::npos) << run.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    ASSERT_EQ(image->width, HostApplication::windowWidth);
    ASSERT_EQ(image->height, HostApplication::windowHeight);
    expectTheExampleScene(*image);
}

// With the setting on, the FPS board's labels are drawn over the game (one
// that clears the screen to one colour each frame) in the window's top-left
// corner, and only there.
TEST(HostExecutable, ShowsTheFPSBoardOverTheGameInAWindow)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    TempDir dir;
    writeFile(dir.path() / "page" / "index.html", R"(<!DOCTYPE html><html><body><script>
var canvas = document.createElement('canvas');
canvas.width = window.innerWidth;
canvas.height = window.innerHeight;
document.body.appendChild(canvas);
var gl = canvas.getContext('webgl');
function frame() {
    gl.clearColor(0.0, 0.4, 0.0, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)");
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("DISPLAY=" + display.name(),
        { "--entry", (dir.path() / "page").string(), "--frames", "90", "--setting", "showFPS=true", "--data",
            (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    auto board = boxOfPixelsUnlike(*image, image->width - 1, image->height - 1);
    ASSERT_TRUE(board) << "nothing drawn over the game";
    EXPECT_EQ(0, board->left);
    EXPECT_EQ(0, board->top);
    EXPECT_LT(board->right, image->width / 4);
    EXPECT_LT(board->bottom, image->height / 4);
}

// Without a frame count a windowed run goes on until the window is closed
// (here by the desktop's close request, a few frames in), and ends with 0.
TEST(HostExecutable, AWindowedRunLastsUntilTheWindowIsClosed)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    const DisplayVariableScope displayVariable(display.name());
    TempDir dir;
    HostOptions options;
    options.dataFolder = (dir.path() / "data").string();
    options.memoryEventsPath = quietMemoryEvents();
    HostApplication application(options);
    // Timed from the run loop's start, when the window shows the game and
    // frames are counted, so that the close comes some frames in.
    std::unique_ptr<RunLoop::Timer> closing;
    RunLoop::main().perform([&closing] {
        closing = RunLoop::main().scheduleTimer(0.25, 0, [] {
            SDL_Event quit {};
            quit.type = SDL_QUIT;
            if (SDL_PushEvent(&quit) != 1) {
                ADD_FAILURE() << "no window to close: " << SDL_GetError();
                RunLoop::main().stop();
            }
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);

    const std::string output = readFile(outputPath);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("Showing the game in a 960x540 window"), std::string::npos) << output;
    EXPECT_NE(output.find("The window was closed"), std::string::npos) << output;
}

// Headless, the host's alerts are alert controllers on the headless presenter,
// closed by tapping their button by title; those still shown are printed.
// The failed channel never starts the game, so the run ends at the load limit
// as a page that did not load.
TEST(HostExecutable, HeadlessAlertsAreAlertControllersTappedByTitle)
{
    TempDir dir;
    writeFile(dir.path() / "channel.json", R"({ "init": "failed" })");
    HostOptions options;
    options.headless = true;
    options.frames = 3;
    options.loadLimitSeconds = 5;
    options.dataFolder = (dir.path() / "data").string();
    options.channelConfiguration = (dir.path() / "channel.json").string();
    options.memoryEventsPath = quietMemoryEvents();
    HostApplication application(options);
    TempDir outputDir;
    const auto outputPath = outputDir.path() / "messages.txt";
    const auto errorsPath = outputDir.path() / "errors.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    FILE* errors = std::fopen(errorsPath.c_str(), "w");
    ASSERT_TRUE(messages && errors);
    EXPECT_EQ(application.run(messages, errors), 1);
    std::fclose(messages);
    std::fclose(errors);
    EXPECT_NE(readFile(outputPath).find("Alert: 提示: SDK初始化失败\n"), std::string::npos) << readFile(outputPath);
    EXPECT_NE(readFile(errorsPath).find(" did not load: the game had not asked for it after 5 s (see the log)\n"),
        std::string::npos)
        << readFile(errorsPath);

    HeadlessAlertPresenter& alerts = application.alerts();
    const UIAlertController* alert = alerts.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "SDK初始化失败");
    EXPECT_FALSE(alerts.tapButton("OK"));
    EXPECT_TRUE(alerts.tapButton("确定"));
    EXPECT_EQ(alerts.topAlert(), nullptr);
}

TEST(HostExecutable, ReportsFailuresInItsExitCode)
{
    TempDir dir;
    struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        { { "--frames", "none" }, 2, "--frames needs a whole number" },
        { { "--bogus" }, 2, "unknown option --bogus" },
        { { "--headless", "--frames", "1", "--data", (dir.path() / "data").string(), "--screenshot",
              (dir.path() / "missing" / "shot.png").string() },
            1, "Cannot write" },
        { { "--help" }, 0, "usage:" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.front());
        HostRun run = runHost("", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

namespace {

// What the dynamic linker logged of a run (LD_DEBUG=files) into the files
// `folder`/ld.*: each library it loaded, at start or later.
std::string librariesLoadedBy(const std::filesystem::path& folder)
{
    std::string loaded;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("ld."))
            loaded += readFile(entry.path());
    }
    return loaded;
}

// A game whose page downloads `sound` from the game's server into the HTTP
// cache, as the page shims do, and plays the cached file through
// vorel_native.NativeAudio to its end; run for 120 frames, with the dynamic
// linker logging what it loads into `dir`/ld.*.
HostRun playDownloadedSound(
    const TempDir& dir, const std::string& sound, bool (*write)(const std::string&, const ToneSpec&))
{
    const auto bundle = dir.path() / "bundle";
    const auto programBundle = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
    std::filesystem::create_directories(bundle / "game");
    for (const char* name : { "settings.json", "channel.json" })
        std::filesystem::copy_file(programBundle / name, bundle / name);
    writeFile(
        bundle / "game" / "index.html", "<!DOCTYPE html><html><body><script src=\"game.js\"></script></body></html>");
    writeFile(bundle / "game" / "game.js",
        R"JS(
var audio = new vorel_native.NativeAudio();
audio.setCallbackObject({
    onCanplay: function () { console.error('audio: canplay'); audio.play(); },
    onEnd: function () { console.error('audio: end'); },
    onError: function () { console.error('audio: error'); }
});
vorel_native.loadResource(')JS"
            + sound + R"JS(', {
    onSuccess: function (url, path) { audio.load(path); },
    onError: function (error) { console.error('audio: download failed ' + error); }
});
)JS");
    ToneSpec tone;
    tone.frames = 2205;
    if (!write((bundle / "game" / sound).string(), tone))
        return {};
    return runHost("LD_DEBUG=files LD_DEBUG_OUTPUT=" + quoted((dir.path() / "ld").string()),
        { "--headless", "--frames", "120", "--bundle", bundle.string(), "--data", (dir.path() / "data").string() });
}

} // namespace

// Sound in the real host, played to its end on the machine's output (OpenAL's
// silent null output where there is no sound card): a WAV, which libsndfile
// reads, and AAC, which only FFmpeg does. FFmpeg is in a plug-in the host
// loads for the AAC only: a run with no video and no such sound maps none of
// it.
TEST(HostExecutable, PlaysADownloadedSound)
{
    const struct {
        const char* sound;
        bool (*write)(const std::string&, const ToneSpec&);
        bool loadsFFmpeg;
    } cases[] = {
        { "ding.wav", writeWav, false },
        { "ding.m4a", writeM4a, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        TempDir dir;
        HostRun run = playDownloadedSound(dir, c.sound, c.write);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const size_t canplay = run.output.find("audio: canplay");
        const size_t end = run.output.find("audio: end");
        EXPECT_NE(canplay, std::string::npos) << run.output;
        EXPECT_NE(end, std::string::npos) << run.output;
        EXPECT_LT(canplay, end);
        EXPECT_EQ(run.output.find("audio: error"), std::string::npos) << run.output;

        const std::string loaded = librariesLoadedBy(dir.path());
        // The log names what the linker loads: the sound library is there.
        EXPECT_NE(loaded.find("libsndfile.so"), std::string::npos) << loaded;
        for (const char* library : { "vorel_platform_ffmpeg.so", "libavformat.so", "libavcodec.so", "libswscale.so" })
            EXPECT_EQ(c.loadsFFmpeg, loaded.find(library) != std::string::npos) << library;
    }
}

namespace {

// vorel-host, headless, on the page at `entry` for `frames` frames, its data
// folder in `dir`, its last frame written to `screenshot` (none when empty),
// with `more` arguments after these, its stderr read as `errors` says.
HostRun runHeadlessPage(const std::string& entry, int frames, const TempDir& dir,
    const std::filesystem::path& screenshot = {}, const std::vector<std::string>& more = {},
    HostErrors errors = HostErrors::Mixed)
{
    std::vector<std::string> arguments { "--headless", "--entry", entry, "--frames", std::to_string(frames), "--data",
        (dir.path() / "data").string() };
    if (!screenshot.empty())
        arguments.insert(arguments.end(), { "--screenshot", screenshot.string() });
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runHost("", arguments, errors);
}

} // namespace

// A browser page from a loopback server, unmodified (three seconds of frames,
// so a loaded machine still fetches its scripts in time): its script makes a
// canvas, appends it to the body after "load" and draws a red triangle on
// blue with WebGL on each animation frame; the screenshot shows it.
TEST(HostExecutable, RunsABrowserPageThatDrawsATriangle)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "triangle.html")));
    server.route("/game/triangle.js", TestResponse::withBody(readFile(pages / "triangle.js")));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHeadlessPage(server.url("/game/index.html"), 180, dir, screenshot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("triangle page loaded at /game/index.html complete"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    auto pixel = [&](int x, int y) { return &image->pixels[(size_t(y) * image->width + x) * 4]; };
    // Blue corners, a red centre, and the red confined to the triangle's box:
    // x from a quarter to three quarters, y from a quarter to three quarters.
    for (auto [x, y] : { std::pair { 0, 0 }, { image->width - 1, image->height - 1 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(std::vector<int>({ 0, 0, 255, 255 }), std::vector<int>(pixel(x, y), pixel(x, y) + 4));
    }
    const uint8_t* centre = pixel(image->width / 2, image->height / 2);
    EXPECT_EQ(std::vector<int>({ 255, 0, 0, 255 }), std::vector<int>(centre, centre + 4));
    auto red = boxOfPixelsUnlike(*image, 0, 0);
    ASSERT_TRUE(red);
    EXPECT_NEAR(red->left, image->width / 4, 2);
    EXPECT_NEAR(red->right, image->width * 3 / 4, 2);
    EXPECT_NEAR(red->top, image->height / 4, 2);
    EXPECT_NEAR(red->bottom, image->height * 3 / 4, 2);
    // Near the top corners of the box it is still blue: a triangle, not a rectangle.
    EXPECT_EQ(0, pixel(red->left + 2, red->top + 2)[0]);
    EXPECT_EQ(0, pixel(red->right - 2, red->top + 2)[0]);
}

// Issue: a page's vertex shader summing the 16,385 uniforms of an array in one
// expression ended the host with SIGSEGV in linkProgram (the driver's
// compiler recursed past the main thread's stack). The host survives: the
// shader fails to compile and the program to link, each with its log, a draw
// with the program is refused, and the next frames draw the page's triangle.
TEST(HostExecutable, SurvivesAShaderNestedTooDeepForTheDriver)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "deep-shader.html")));
    server.route("/game/deep-shader.js", TestResponse::withBody(readFile(pages / "deep-shader.js")));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHeadlessPage(server.url("/game/index.html"), 30, dir, screenshot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("deep shader: compiled false, linked false"), std::string::npos) << run.output;
    const auto lineAfter = [&](const std::string& start) {
        const size_t at = run.output.find(start);
        return at == std::string::npos ? std::string() : run.output.substr(at, run.output.find('\n', at) - at);
    };
    const std::string shaderLog = lineAfter("deep shader: shader log ");
    EXPECT_NE(shaderLog.find("shader source refused: the statement on line 3 nests"), std::string::npos) << run.output;
    const std::string programLog = lineAfter("deep shader: program log ");
    EXPECT_NE(programLog.find("error"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("WebGL.shaderSource: Error(GL_INVALID_VALUE): shader source refused"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("WebGL.drawArrays: Error(GL_INVALID_OPERATION): program not linked"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("deep shader: drew frame 2"), std::string::npos) << run.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    auto pixel = [&](int x, int y) { return &image->pixels[(size_t(y) * image->width + x) * 4]; };
    const uint8_t* corner = pixel(0, 0);
    EXPECT_EQ(std::vector<int>({ 0, 0, 255, 255 }), std::vector<int>(corner, corner + 4));
    const uint8_t* centre = pixel(image->width / 2, image->height / 2);
    EXPECT_EQ(std::vector<int>({ 255, 0, 0, 255 }), std::vector<int>(centre, centre + 4));
}

namespace {

std::vector<int> centrePixelOf(const vorel::test::Screenshot& image)
{
    const uint8_t* centre = &image.pixels[(size_t(image.height / 2) * image.width + image.width / 2) * 4];
    return std::vector<int>(centre, centre + 4);
}

} // namespace

// A page that never stops drawing, run for 20 frames: the screenshot is its
// 20th frame, whether the screen shows the canvas's own texture (a canvas of
// the screen's size) or the canvas drawn into the screen's buffer (one pixel
// shorter).
TEST(HostExecutable, TheScreenshotAfterNFramesIsFrameN)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "frame-count.html")));
    server.route("/game/frame-count.js", TestResponse::withBody(readFile(pages / "frame-count.js")));
    for (const char* query : { "", "?shorter" }) {
        SCOPED_TRACE(query);
        TempDir dir;
        const auto screenshot = dir.path() / "shot.png";
        HostRun run = runHeadlessPage(server.url("/game/index.html") + query, 20, dir, screenshot);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string canvas = "frame-count canvas " + std::to_string(HostApplication::headlessWidth) + "x"
            + std::to_string(HostApplication::headlessHeight - (*query ? 1 : 0));
        EXPECT_NE(run.output.find(canvas), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("frame 20)"), std::string::npos) << run.output;

        auto image = readPng(screenshot);
        ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
        EXPECT_EQ(std::vector<int>({ 20, 0, 255, 255 }), centrePixelOf(*image));
    }
}

// However long the page takes to load, the run ends on the game's Nth frame:
// the page's script arrives a byte every 50 ms for a second, far longer than
// the 4 frames asked for, and the screenshot is still the page's 4th frame.
// A page that has loaded but never draws ends the run N frames after its load.
TEST(HostExecutable, ASlowLoadStillEndsOnTheGamesNthFrame)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "frame-count.html")));
    TestResponse script = TestResponse::withBody(readFile(pages / "frame-count.js"));
    script.fault = TestResponse::Fault::TrickleAfter;
    script.faultOffset = script.body.size() - 20;
    script.trickleMilliseconds = 50;
    server.route("/game/frame-count.js", script);
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHeadlessPage(server.url("/game/index.html"), 4, dir, screenshot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 4)"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    EXPECT_EQ(std::vector<int>({ 4, 0, 255, 255 }), centrePixelOf(*image));

    server.route("/game/still.html", TestResponse::withBody("<!DOCTYPE html><html><body>nothing drawn</body></html>"));
    run = runHeadlessPage(server.url("/game/still.html"), 4, dir, screenshot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("State: running"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 4)"), std::string::npos) << run.output;
}

// Issue: headless, a page that never loaded (an error status, a refused
// connection, a load still going after the limit) ended the run with exit
// status 0 and a screenshot. Now the run fails at once with one line on
// stderr naming the page and the cause, and writes no screenshot. A page that
// loaded and then threw is still a success, as in a browser.
TEST(HostExecutable, AHeadlessRunWhosePageDidNotLoadFails)
{
    TestHttpServer server;
    // The page arrives, its script never does: the page never finishes loading.
    server.route("/game/stalled.html",
        TestResponse::withBody("<!DOCTYPE html><html><body><script src=\"stalled.js\"></script></body></html>"));
    TestResponse script = TestResponse::withBody("console.log('the script ran');");
    script.fault = TestResponse::Fault::StallAfter;
    script.faultOffset = 4;
    server.route("/game/stalled.js", script);
    server.route("/game/throws.html",
        TestResponse::withBody("<!DOCTYPE html><html><body><script>throw new Error('thrown by the page');</script>"
                               "</body></html>"));
    const RefusingPort refusing;
    struct {
        std::string page;
        std::vector<std::string> more;
        int exitCode;
        std::string cause; // after "did not load: " on stderr; empty: the page loaded
    } cases[] = {
        { server.url("/game/missing.html"), {}, 1, "HTTP status 404" },
        { refusing.url("/index.html"), {}, 1, "the connection failed (no answer from the server)" },
        // Only here a short limit: any other page may take longer than a second on a loaded machine.
        { server.url("/game/stalled.html"), { "--load-limit", "1" }, 1, "still loading after 1 s" },
        { server.url("/game/throws.html"), {}, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        TempDir dir;
        const auto screenshot = dir.path() / "shot.png";
        HostRun run = runHeadlessPage(c.page, 4, dir, screenshot, c.more, HostErrors::Apart);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
        const std::string lines = "\n" + run.errors;
        if (c.cause.empty()) {
            EXPECT_EQ(run.errors.find("did not load"), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find("thrown by the page"), std::string::npos) << run.errors;
            EXPECT_TRUE(readPng(screenshot)) << "no readable PNG at " << screenshot;
            continue;
        }
        const std::string line = "\nThe page " + c.page + " did not load: " + c.cause + "\n";
        EXPECT_NE(lines.find(line), std::string::npos) << run.errors;
        EXPECT_EQ(lines.find("did not load", lines.find(line) + line.size()), std::string::npos) << "one line";
        EXPECT_EQ(run.output.find("did not load"), std::string::npos) << "on stderr only: " << run.output;
        EXPECT_FALSE(std::filesystem::exists(screenshot));
    }
}

// A browser page that loads its data with plain XMLHttpRequest (three seconds
// of frames, as above): open()
// without its third argument does not block, every completed request has its
// HTTP status, status text and response headers, a synchronous request too,
// and an error page its own status.
TEST(HostExecutable, RunsAPlainXhrPage)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "plain-xhr.html")));
    server.route("/game/plain-xhr.js", TestResponse::withBody(readFile(pages / "plain-xhr.js")));
    server.route("/game/level.txt", TestResponse { 200, { { "X-Level", "seven" } }, "level seven" });
    server.route("/game/scores.txt", TestResponse { 200, { { "X-Level", "eight" } }, "scores 10" });
    server.route("/game/missing.txt", TestResponse::withBody("no such file", 404));
    TempDir dir;
    HostRun run = runHeadlessPage(server.url("/game/index.html"), 180, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string lines[] = {
        "xhr sent: readyState 1",
        "xhr async: 200 OK seven level seven",
        "xhr sync: 200 OK eight scores 10",
        "xhr missing: 404 Not Found",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const size_t found = run.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << run.output;
        at = found + line.size();
    }
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
}

// A page of an engine from npm (three.js r149, pinned in package.json) runs
// unmodified: its first manual scene shows the green cube in the middle.
TEST(HostExecutable, RunsAThreeJsPage)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "three-cube.html")));
    server.route("/game/three-cube.js", TestResponse::withBody(readFile(pages / "three-cube.js")));
    server.route("/game/three.min.js", TestResponse::withBody(readFile(VOREL_THREE_JS)));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHeadlessPage(server.url("/game/index.html"), 180, dir, screenshot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("three scene running"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    auto pixel = [&](int x, int y) { return &image->pixels[(size_t(y) * image->width + x) * 4]; };
    EXPECT_EQ(std::vector<int>({ 0, 0, 0, 255 }), std::vector<int>(pixel(0, 0), pixel(0, 0) + 4));
    const uint8_t* centre = pixel(image->width / 2, image->height / 2);
    EXPECT_EQ(std::vector<int>({ 0, 255, 0, 255 }), std::vector<int>(centre, centre + 4));
    auto cube = boxOfPixelsUnlike(*image, 0, 0);
    ASSERT_TRUE(cube);
    EXPECT_LT(cube->right - cube->left, image->width / 4);
    EXPECT_GT(cube->right - cube->left, image->width / 20);
}

namespace {

// The example game's files beside the program.
std::filesystem::path exampleGame()
{
    return std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle" / "game";
}

} // namespace

// A folder on disk with an entry page is served on loopback as the bundled
// game is and runs as a web-page game; the bundle's facts reach it.
TEST(HostExecutable, PlaysALocalPageFolderToRunning)
{
    TempDir dir;
    const auto game = dir.path() / "my game";
    std::filesystem::copy(exampleGame(), game, std::filesystem::copy_options::recursive);
    writeFile(game / "index.html",
        "<!DOCTYPE html><html><body><script src=\"facts.js\"></script><script src=\"particles.js\"></script>"
        "<script src=\"game.js\"></script></body></html>");
    writeFile(game / "facts.js",
        "console.log('facts: ' + vorel_native.getOption('app.name') + ' ' + vorel_native.getOption('app.verName')"
        " + ' ' + vorel_native.getOption('app.verCode') + ' ' + location.protocol + '//' + location.hostname);");
    HostRun run = runHost("",
        { "--headless", "--entry", game.string(), "--frames", "90", "--data", (dir.path() / "data").string(),
            "--setting", "appName=My Game", "--setting", "appVersionName=3.1.4", "--setting", "appVersionCode=27" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("facts: My Game 3.1.4 27 http://127.0.0.1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Game: http://127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("State: running"), std::string::npos) << run.output;
}

// The device kind the host plays reaches the page: the tablet's entry page
// and a user agent without "iPhone OS", or the phone's page and its system.
TEST(HostExecutable, TheDeviceIdiomChoosesThePageAndTheUserAgent)
{
    struct {
        const char* idiom;
        const char* page;
        const char* system;
    } cases[] = { { "phone", "index.html", "CPU iPhone OS " }, { "tablet", "indexiPad.html", "CPU OS " } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        TempDir dir;
        const auto game = dir.path() / "game";
        std::filesystem::create_directories(game);
        const std::string page = "<!DOCTYPE html><html><body><script>console.log('agent of ' + location.pathname "
                                 "+ ': ' + navigator.userAgent);</script></body></html>";
        writeFile(game / "index.html", page);
        writeFile(game / "indexiPad.html", page);
        HostRun run = runHost("",
            { "--headless", "--entry", game.string(), "--frames", "90", "--data", (dir.path() / "data").string(),
                "--setting", std::string("deviceIdiom=") + c.idiom });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(
            run.output.find(std::string("agent of /") + c.page + ": Mozilla/5.0 (PC; " + c.system), std::string::npos)
            << run.output;
    }
}

// A zip with "game.json" starts as a mini-game package: the mini-game shim
// runs its "game.js" (no document, a `wx` whose version is the bundle's),
// and the landscape orientation it asks for turns the screen.
TEST(HostExecutable, StartsALocalMiniGameZipAsAPackage)
{
    TempDir dir;
    const auto package = dir.path() / "mini.zip";
    writeZip(package,
        { { "game.json", R"({"deviceOrientation": "portrait"})" },
            { "game.js",
                "var info = wx.getSystemInfoSync();"
                "console.log('mini-game: ' + typeof wx + ' ' + typeof document + ' ' + info.version + ' '"
                " + info.windowWidth + 'x' + info.windowHeight);" } });
    HostRun run = runHost("",
        { "--headless", "--entry", package.string(), "--frames", "30", "--data", (dir.path() / "data").string(),
            "--setting", "appVersionName=3.1.4", "--size", "800x600" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Playing the mini-game package " + std::filesystem::canonical(package).string()),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("mini-game: object undefined 3.1.4 600x800"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("load package("), std::string::npos) << run.output;
}

// --size sets the headless screen: the screenshot has that size (pixel ratio 1).
TEST(HostExecutable, SizeSetsTheHeadlessScreen)
{
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("",
        { "--headless", "--size", "800x600", "--frames", "120", "--data", (dir.path() / "data").string(),
            "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("(800x600, frame 120)"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    EXPECT_EQ(image->width, 800);
    EXPECT_EQ(image->height, 600);
    // The game laid its scene out on the whole screen: the ship at its bottom.
    expectTheExampleScene(*image);
}

// A local entry that is no game ends the host at once with exit code 2 and a
// message naming the path; nothing is written, not even the data folder.
TEST(HostExecutable, RefusesALocalEntryThatIsNoGame)
{
    TempDir dir;
    const auto& d = dir.path();
    writeFile(d / "empty" / "readme.txt", "");
    writeFile(d / "notes.txt", "");
    writeFile(d / "fake.zip", "PK not really");
    writeZip(d / "page.zip", { { "index.html", "<p>" } });
    const auto data = d / "data";
    struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        { d / "missing", "no such folder or file" },
        { d / "empty", "the folder holds neither index.html nor game.json" },
        { d / "notes.txt", "not a folder or a .zip file" },
        { d / "fake.zip", "not a readable zip archive" },
        { d / "page.zip", "the zip holds no game.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        HostRun run = runHost("", { "--headless", "--entry", c.path.string(), "--data", data.string() });
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("--entry " + c.path.string() + ": " + c.message), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(data));
    }
    HostRun run = runHost("", { "--size", "800", "--data", data.string() });
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--size needs WIDTHxHEIGHT"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(data));
}

namespace {

// A page that reports what the application's moves do to it: the window's
// blur and focus (the runtime's onPause and onResume) and its canvas's touches.
void writeLifecyclePage(const std::filesystem::path& folder)
{
    writeFile(folder / "index.html", "<!DOCTYPE html><html><body><script src=\"lifecycle.js\"></script></body></html>");
    writeFile(folder / "lifecycle.js", R"JS(
window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');
    canvas.addEventListener('touchstart', function () { console.log('lifecycle: touchstart'); });
    canvas.addEventListener('touchcancel', function () { console.log('lifecycle: touchcancel'); });
    window.addEventListener('blur', function () { console.log('lifecycle: onPause'); });
    window.addEventListener('focus', function () { console.log('lifecycle: onResume'); });
    var told = false;
    function frame() {
        gl.clearColor(0.0, 0.4, 0.0, 1.0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (!told) {
            told = true;
            console.log('lifecycle: drawing');
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
});
)JS");
}

bool pushWindowEvent(SDL_EventType type, Uint8 windowEvent = 0)
{
    SDL_Event event {};
    event.type = type;
    if (type == SDL_WINDOWEVENT)
        event.window.event = windowEvent;
    if (type == SDL_MOUSEBUTTONDOWN) {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.x = 100;
        event.button.y = 100;
    }
    return SDL_PushEvent(&event) == 1;
}

} // namespace

// In a window, minimising is the application going to the background and
// restoring it coming back: the game hears onPause then onResume, a finger
// held on the screen is cancelled, and frames stop in between. Each step
// waits for the game's answer to the one before, never for time.
TEST(HostExecutable, MinimisingPausesTheGameAndCancelsHeldTouches)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    const DisplayVariableScope displayVariable(display.name());
    TempDir dir;
    writeLifecyclePage(dir.path() / "page");
    HostOptions options;
    options.dataFolder = (dir.path() / "data").string();
    options.entryUrl = (dir.path() / "page").string();
    options.bundleFolder = (std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle").string();
    options.memoryEventsPath = quietMemoryEvents();
    // Only a bound for a broken run: a passing one closes the window itself.
    options.frames = 3600;
    HostApplication application(options);

    vorel::test::LogCapture capture;
    struct Step {
        const char* awaited; // in the log before the step's events are pushed
        std::vector<std::pair<SDL_EventType, Uint8>> events;
    };
    const Step steps[] = {
        { "lifecycle: drawing", { { SDL_MOUSEBUTTONDOWN, 0 } } },
        { "lifecycle: touchstart", { { SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED } } },
        { "lifecycle: onPause", { { SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED } } },
        { "lifecycle: onResume", { { SDL_QUIT, 0 } } },
    };
    size_t next = 0;
    bool pushFailed = false;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            if (next == std::size(steps) || capture.text().find(steps[next].awaited) == std::string::npos)
                return;
            for (auto [type, windowEvent] : steps[next].events)
                pushFailed = pushFailed || !pushWindowEvent(type, windowEvent);
            ++next;
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;

    const std::string log = capture.text();
    EXPECT_EQ(exitCode, 0) << readFile(outputPath);
    EXPECT_FALSE(pushFailed) << SDL_GetError();
    ASSERT_EQ(next, std::size(steps)) << log;
    const size_t pause = log.find("lifecycle: onPause");
    const size_t cancel = log.find("lifecycle: touchcancel");
    const size_t resume = log.find("lifecycle: onResume");
    EXPECT_NE(cancel, std::string::npos) << log;
    EXPECT_LT(log.find("lifecycle: touchstart"), pause);
    EXPECT_LT(pause, resume);
    EXPECT_EQ(log.find("lifecycle: onPause", pause + 1), std::string::npos) << "one pause for one minimising";
}

namespace {

// A 4 x 4 opaque red PNG.
void writeRedPng(const std::filesystem::path& path)
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 16, nullptr)) << image.message;
}

// A page with two textures from one file: "kept", drawn with drawArrays on
// every frame, and "idle", which it leaves alone until the idle one has
// shrunk. It reads both back through a framebuffer (a read is not a use), so
// it sees the idle one shrink to its empty placeholder and come back as soon
// as it is drawn, while the drawn one stays. Then it stops drawing "kept" and
// says so after 120 frames.
void writeMemoryPage(const std::filesystem::path& folder)
{
    writeFile(folder / "index.html", "<!DOCTYPE html><html><body><script src=\"memory.js\"></script></body></html>");
    writeRedPng(folder / "red.png");
    writeFile(folder / "memory.js", R"JS(
window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    canvas.width = 32;
    canvas.height = 32;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');
    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision mediump float; uniform sampler2D t; varying vec2 uv; void main() { gl_FragColor = texture2D(t, uv); }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    var p = gl.getAttribLocation(program, 'p');
    gl.enableVertexAttribArray(p);
    gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
    var kept = null, idle = null;
    var state = 'loading';
    vorel_native.loadResource('red.png', {
        onSuccess: function (url, path) {
            var image = new vorel_native.Image();
            image.onload = function () {
                function upload() {
                    var texture = gl.createTexture();
                    gl.bindTexture(gl.TEXTURE_2D, texture);
                    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
                    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
                    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
                    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
                    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
                    return texture;
                }
                kept = upload();
                idle = upload();
            };
            image.loadByPath(path);
        },
        onError: function (error) { console.error('memory: no texture ' + error); }
    });
    var framebuffer = gl.createFramebuffer();
    var pixel = new Uint8Array(4);
    // The texture's red, read through a framebuffer: no draw uses it.
    function red(texture) {
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        return pixel[0];
    }
    function draw(texture) {
        gl.viewport(0, 0, 32, 32);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    var undrawnFrames = 0;
    function frame() {
        requestAnimationFrame(frame);
        if (!idle)
            return;
        if (state !== 'restored' && state !== 'undrawn')
            draw(kept);
        var keptRed = red(kept), idleRed = red(idle);
        if (state === 'loading' && keptRed === 255 && idleRed === 255) {
            state = 'resident';
            console.log('memory: textures resident');
        } else if (state === 'resident' && idleRed === 0) {
            state = 'drawn';
            console.log('memory: idle texture shrunk, drawn texture ' + (keptRed === 255 ? 'kept' : 'shrunk'));
            draw(idle);
            console.log('memory: idle texture drawn');
        } else if (state === 'drawn' && idleRed === 255) {
            state = 'restored';
            console.log('memory: idle texture restored, drawn texture ' + (keptRed === 255 ? 'kept' : 'shrunk'));
        } else if (state === 'restored' && ++undrawnFrames === 120) {
            state = 'undrawn';
            console.log('memory: kept texture left undrawn');
        } else if (state === 'undrawn' && keptRed === 0) {
            state = 'done';
            console.log('memory: the texture no longer drawn shrunk');
        }
    }
    requestAnimationFrame(frame);
});
)JS");
}

} // namespace

// The system's memory warning, injected through the host's own source (a
// cgroup "memory.events" whose shortage counts rise): the texture manager
// shrinks the texture no draw used and keeps the one drawArrays draws, the
// host shows its memory alert, and the game's next draw of the shrunk texture
// brings it back without another warning. A texture the game stops drawing
// is shrunk at a later warning.
TEST(HostExecutable, AMemoryWarningShrinksAnUnusedTextureUntilItIsDrawn)
{
    TempDir dir;
    writeMemoryPage(dir.path() / "page");
    const auto events = dir.path() / "memory.events";
    writeFile(events, "high 0\nmax 0\noom 0\n");
    HostOptions options;
    options.headless = true;
    options.dataFolder = (dir.path() / "data").string();
    options.entryUrl = (dir.path() / "page").string();
    options.bundleFolder = (std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle").string();
    options.memoryEventsPath = events.string();
    // Only a bound for a broken run: a passing one stops when it has seen all.
    options.frames = 3600;
    HostApplication application(options);

    vorel::test::LogCapture capture;
    struct Step {
        const char* awaited;
        const char* events; // written once the awaited line is logged ("": none); null: stop the run
    } steps[] = {
        { "memory: textures resident", "high 1\nmax 0\noom 0\n" },
        { "memory: idle texture restored", "" },
        { "memory: kept texture left undrawn", "high 2\nmax 0\noom 0\n" },
        { "memory: the texture no longer drawn shrunk", nullptr },
    };
    size_t next = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            if (next == std::size(steps) || capture.text().find(steps[next].awaited) == std::string::npos)
                return;
            if (!steps[next].events)
                RunLoop::main().stop();
            else if (*steps[next].events)
                writeFile(events, steps[next].events);
            ++next;
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;

    const std::string log = capture.text();
    EXPECT_EQ(exitCode, 0) << readFile(outputPath);
    ASSERT_EQ(next, std::size(steps)) << log;
    EXPECT_NE(log.find("memory: idle texture shrunk, drawn texture kept"), std::string::npos) << log;
    EXPECT_NE(log.find("memory: idle texture restored, drawn texture kept"), std::string::npos) << log;
    EXPECT_NE(log.find("_lowMemory = true;"), std::string::npos) << log;
    const UIAlertController* alert = application.alerts().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "手机内存已满，请及时释放内存,否则游戏会有闪退风险！");
}

// The loading view shows the bundle's loading picture ("bg", aspect fill)
// over the game until the game's first frame: a page that never draws (and
// never asks for a login) leaves it on the screen.
TEST(HostExecutable, ShowsTheLoadingPictureUntilTheFirstFrame)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    TempDir dir;
    writeFile(dir.path() / "page" / "index.html", "<!DOCTYPE html><html><body><p>nothing drawn</p></body></html>");
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("DISPLAY=" + display.name(),
        { "--entry", (dir.path() / "page").string(), "--frames", "60", "--data", (dir.path() / "data").string(),
            "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("State: running"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    auto picture = readPng(std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle" / "bg.png");
    ASSERT_TRUE(picture);
    // The window is 960 x 540 and the picture 160 x 90: six pixels for one,
    // smoothed as scaled pictures are, so within a few levels of the texel.
    for (auto [x, y] : { std::pair { 0, 0 }, { 480, 270 }, { 959, 539 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const uint8_t* shown = &image->pixels[(size_t(y) * image->width + x) * 4];
        const uint8_t* expected = &picture->pixels[(size_t(y / 6) * picture->width + x / 6) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown[c], expected[c], 3) << "channel " << c;
    }
}

// A landscape game ("deviceOrientation" of its "game.json") gets a landscape
// window, whatever size the window opened with.
TEST(HostExecutable, ALandscapeMiniGameTurnsThePortraitWindow)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    TempDir dir;
    const auto package = dir.path() / "landscape.zip";
    writeZip(package,
        { { "game.json", R"({"deviceOrientation": "landscape"})" },
            { "game.js",
                "var info = wx.getSystemInfoSync();"
                "console.log('mini-game screen: ' + info.windowWidth + 'x' + info.windowHeight);" } });
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("DISPLAY=" + display.name(),
        { "--entry", package.string(), "--size", "360x640", "--frames", "30", "--data", (dir.path() / "data").string(),
            "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Showing the game in a 360x640 window"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("mini-game screen: 640x360"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 360);
}
