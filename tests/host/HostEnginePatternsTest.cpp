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

// A physics engine's renderer (matter-js) deep-extends its options into its
// defaults, copying only plain objects: the page's body, the canvas and its
// context and the engine stay themselves, so the canvas joins the body, is
// the screen and shows what every frame draws.
TEST(HostEnginePatterns, ADeepExtendKeepsNativeObjectsAndTheirCanvasIsShown)
{
    const PageRun run = runPage("deep-extend");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    const std::string& output = run.host.output;
    EXPECT_NE(std::string::npos, output.find("deep extend kept: true,true,true,true")) << output;
    EXPECT_NE(std::string::npos, output.find("deep extend merged: 400,300,#14151f,false")) << output;
    EXPECT_NE(std::string::npos, output.find("deep extend drew 10 frames, clock true")) << output;
    EXPECT_EQ(std::string::npos, output.find("JS:ERROR")) << output;
    ASSERT_TRUE(run.image) << output;
    EXPECT_EQ((Rgba { 20, 21, 31, 255 }), run.pixel(50, 50)) << "the background";
    EXPECT_EQ((Rgba { 255, 0, 0, 255 }), run.pixel(400, 300)) << "the red square in the middle";
    EXPECT_EQ((Rgba { 20, 21, 31, 255 }), run.pixel(750, 550)) << "the background";
}

// Each class of native objects: its prototype leads back to its constructor
// without being enumerated, the constructor bears the class's name, and its
// objects answer `constructor` and `instanceof` with it.
TEST(HostEnginePatterns, NativeObjectsKnowTheirConstructor)
{
    const PageRun run = runPage("native-classes");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    const std::string& output = run.host.output;
    struct Row {
        const char* name;
        bool hasObject;
    };
    const Row rows[] = {
        { "Node", false },
        { "Text", true },
        { "HTMLElement", true },
        { "HTMLAnchorElement", true },
        { "HTMLCanvasElement", true },
        { "HTMLVideoElement", true },
        { "HTMLInputElement", true },
        { "HTMLTextAreaElement", true },
        { "HTMLScriptElement", true },
        { "DomParser", true },
        { "CanvasRenderingContext2D", true },
        { "WebGLRenderingContext", true },
        { "WebGLObject", false },
        { "WebGLBuffer", true },
        { "WebGLFramebuffer", true },
        { "WebGLProgram", true },
        { "WebGLRenderbuffer", true },
        { "WebGLShader", true },
        { "WebGLTexture", true },
        { "WebGLExtension", false },
        { "WebGLCompressedTextureETC1", false },
        { "WebGLCompressedTexturePVRTC", false },
        { "OES_texture_float", true },
        { "OES_standard_derivatives", true },
        { "GLBatch", true },
        { "BatchObject", true },
        { "Image", true },
        { "NativeAudio", true },
        { "NativeVideo", true },
        { "WebSocket", true },
        { "TextInput", true },
        { "indexedDB", false },
        { "NrNode", true },
        { "NativeBitmapData", true },
        { "NativeFilter", true },
        { "NativeRenderBuffer", true },
    };
    for (const Row& row : rows) {
        const std::string line
            = std::string("class ") + row.name + ": true,true,true," + (row.hasObject ? "true,true" : "none");
        EXPECT_NE(std::string::npos, output.find(line + "\n")) << line << "\n" << output;
    }
    EXPECT_NE(std::string::npos,
        output.find("window classes: true,true,true,HTMLElement,HTMLCanvasElement,CanvasRenderingContext2D,"
                    "WebGLRenderingContext"))
        << output;
    EXPECT_EQ(std::string::npos, output.find("JS:ERROR")) << output;
}

// The window's functions called without a receiver at the top level act on
// the window: listeners added bare or through `window` hear events
// dispatched either way, and a bare remove takes one off.
TEST(HostEnginePatterns, TheWindowsFunctionsCalledBareActOnTheWindow)
{
    const PageRun run = runPage("bare-listeners");
    ASSERT_EQ(0, run.host.exitCode) << run.host.output;
    const std::string& output = run.host.output;
    EXPECT_NE(std::string::npos, output.find("bare listeners: bare boot 7,window boot,blur true\n")) << output;
    EXPECT_NE(std::string::npos, output.find("bare functions: vorel,number,,,timeout,number")) << output;
    EXPECT_EQ(std::string::npos, output.find("JS:ERROR")) << output;
}

} // namespace
} // namespace vorel::test
