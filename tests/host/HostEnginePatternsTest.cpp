// Pages of our own in the patterns that browser game engines use at boot and
// in their render loops, served from a loopback server and run unmodified by
// the real vorel-host binary headless at 800 x 600 for three seconds of frames
// (so a loaded machine still fetches the scripts in time): each logs its
// result lines, and the screenshot shows what it drew.
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vorel::test {
namespace {

using Rgba = std::array<int, 4>;

struct PageRun {
    HostRun host;
    std::optional<Screenshot> image;

    Rgba pixel(int x, int y) const
    {
        const uint8_t* p = &image->pixels[(size_t(y) * size_t(image->width) + size_t(x)) * 4];
        return { p[0], p[1], p[2], p[3] };
    }
};

// Runs the page `name`.html with its script `name`.js.
PageRun runPage(const std::string& name)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / (name + ".html"))));
    server.route("/game/" + name + ".js", TestResponse::withBody(readFile(pages / (name + ".js"))));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    PageRun run;
    run.host = runHost("",
        { "--headless", "--size", "800x600", "--entry", server.url("/game/index.html"), "--frames", "180", "--data",
            (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    run.image = readPng(screenshot);
    return run;
}

// document.documentElement is the <html> element with a style and the
// window's size, nodes come back from appendChild, insertBefore and
// removeChild, and an async function's unhandled failure reaches the log and
// the page's "unhandledrejection" listener.
TEST(HostEnginePatterns, BootStepsOfBrowserEngines)
{
    const PageRun run = runPage("engine-boot");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    const std::string& output = run.host.output;
    EXPECT_NE(std::string::npos, output.find("boot documentElement: true,true,true,true,true")) << output;
    EXPECT_NE(std::string::npos, output.find("boot chained nodes: function,true,true")) << output;
    EXPECT_NE(std::string::npos, output.find("Uncaught (in promise): Error: engine boot failed")) << output;
    EXPECT_NE(std::string::npos, output.find("at boot (")) << "the reason's stack: " << output;
    EXPECT_NE(std::string::npos, output.find("boot unhandledrejection: engine boot failed")) << output;
    EXPECT_EQ(std::string::npos, output.find("JS:ERROR")) << output;
}

// The view canvas is made by script after a WebGL probe on another canvas
// took the screen's context, renders with preserveDrawingBuffer false on
// every animation frame, and joins the document after its first frame: every
// later frame is on the screen, not only the one in which it joined.
TEST(HostEnginePatterns, AWebGLViewAttachedAfterItsFirstFrameIsShown)
{
    const PageRun run = runPage("late-canvas");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    EXPECT_NE(std::string::npos, run.host.output.find("webgl probe: true")) << run.host.output;
    EXPECT_NE(std::string::npos, run.host.output.find("late canvas first frame: centre 255,0,0,255"))
        << run.host.output;
    ASSERT_TRUE(run.image) << run.host.output;
    ASSERT_EQ(800, run.image->width);
    EXPECT_EQ((Rgba { 0, 128, 0, 255 }), run.pixel(10, 10)) << "the clear colour in the corner";
    EXPECT_EQ((Rgba { 255, 0, 0, 255 }), run.pixel(400, 300)) << "the red square in the middle";
    EXPECT_EQ((Rgba { 0, 128, 0, 255 }), run.pixel(400, 200)) << "above the square";
}

// A 2D canvas sized by its markup (400 x 300, shown on the 800 x 600 screen)
// and cleared every frame with "transparent" under "source-in": what only
// the first frame drew is gone, a colour that does not parse keeps the blue
// set before it, and the red quarter that only a 400 x 300 canvas holds is
// there.
TEST(HostEnginePatterns, A2DCanvasSizedByItsMarkupAndClearedWithTransparent)
{
    const PageRun run = runPage("markup-canvas");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    EXPECT_NE(std::string::npos, run.host.output.find("markup canvas 400x300")) << run.host.output;
    EXPECT_NE(std::string::npos, run.host.output.find("markup canvas drew 10 frames")) << run.host.output;
    ASSERT_TRUE(run.image) << run.host.output;
    EXPECT_EQ((Rgba { 0, 0, 255, 255 }), run.pixel(100, 100)) << "the left half, blue";
    EXPECT_EQ((Rgba { 0, 0, 0, 0 }), run.pixel(600, 100)) << "the first frame's green, cleared";
    EXPECT_EQ((Rgba { 0, 0, 0, 0 }), run.pixel(500, 500)) << "never drawn";
    EXPECT_EQ((Rgba { 255, 0, 0, 255 }), run.pixel(700, 500)) << "the bottom-right quarter, red";
}

} // namespace
} // namespace vorel::test
