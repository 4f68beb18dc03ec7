// WebGL as a browser page sees it in the real vorel-host, call by call and
// through the batched GL command stream: what a context draws and reads back
// from its first call on, and whatever else draws in the runtime (the shown
// canvas's copy to the screen) leaving the page's state alone.
#include "host/HostApplication.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace vorel;
using vorel::test::HostRun;
using vorel::test::readFile;
using vorel::test::runHost;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;

namespace {

// Serves the pages of this test and runs the host on one of them.
class HostWebGL : public testing::TestWithParam<bool> {
protected:
    HostWebGL()
    {
        const std::filesystem::path pages = VOREL_TEST_PAGES;
        for (const char* name : { "webgl-state.html", "webgl-state.js" })
            m_server.route(std::string("/game/") + name, TestResponse::withBody(readFile(pages / name)));
    }

    bool batched() const { return GetParam(); }
    std::string batchOption() const { return batched() ? "YES" : "NO"; }

    // The page's "webgl-state: WHEN WHAT" lines, by WHEN.
    std::map<std::string, std::string> run(
        const std::string& query, int frames, const std::vector<std::string>& more = {})
    {
        TempDir dir;
        std::vector<std::string> arguments = { "--headless", "--entry", m_server.url("/game/webgl-state.html") + query,
            "--frames", std::to_string(frames), "--data", (dir.path() / "data").string(), "--setting",
            std::string("nativeGLBatch=") + (batched() ? "true" : "false") };
        arguments.insert(arguments.end(), more.begin(), more.end());
        HostRun run = runHost("", arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        m_output = run.output;
        std::map<std::string, std::string> lines;
        std::istringstream output(run.output);
        const std::string prefix = "webgl-state: ";
        for (std::string line; std::getline(output, line);) {
            const size_t start = line.find(prefix);
            if (start == std::string::npos)
                continue;
            line.erase(0, start + prefix.size());
            // WHEN is "load", "scene" or "frame N".
            size_t split = line.find(' ');
            if (line.compare(0, 6, "frame ") == 0)
                split = line.find(' ', 6);
            lines[line.substr(0, split)] = split == std::string::npos ? "" : line.substr(split + 1);
        }
        return lines;
    }

    const std::string& output() const { return m_output; }

private:
    TestHttpServer m_server;
    std::string m_output;
};

std::string boxOf(int width, int height)
{
    return "0,0," + std::to_string(width) + "," + std::to_string(height);
}

const std::string green = "0,255,0,255 0,255,0,255";

} // namespace

// A context's first viewport and scissor box are in GL from its first call:
// draws at load and in the first frame cover the canvas, and getParameter
// answers what GL has. The boxes are the canvas's, on the screen (where the
// canvas's pixels are the screen's, so GL has them unchanged) as offscreen,
// and a scissor test with no scissor call lets the whole canvas through. A
// canvas of the window's size has the screen's boxes.
TEST_P(HostWebGL, TheFirstDrawsCoverTheCanvasWithoutAViewportCall)
{
    const std::string screen = boxOf(HostApplication::headlessWidth, HostApplication::headlessHeight);
    const struct {
        const char* query;
        const char* scene;
        std::string boxes;
    } cases[] = {
        { "?case=screen", "screen", "viewport " + boxOf(4, 4) + " scissor " + boxOf(4, 4) },
        { "?case=screen&full", "screen", "viewport " + screen + " scissor " + screen },
        { "?case=offscreen", "offscreen", "viewport " + boxOf(64, 64) + " scissor " + boxOf(64, 64) },
        { "?case=offscreen&scissor", "offscreen", "viewport " + boxOf(64, 64) + " scissor " + boxOf(64, 64) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto lines = run(c.query, 4);
        ASSERT_EQ(lines["scene"], std::string(c.scene) + " batch " + batchOption()) << output();
        for (const char* when : { "load", "frame 1" }) {
            SCOPED_TRACE(when);
            EXPECT_EQ(green + " " + c.boxes, lines[when]) << output();
        }
    }
}

// A shown canvas smaller than the screen draws over itself, not over the
// screen, when the page never calls viewport: a red triangle in the middle of
// clip space over a blue clear reads red inside it at (20, 15) and blue at
// the canvas's corners (0, 0) and (0, 49), at load and in the first frame.
TEST_P(HostWebGL, AShownCanvasSmallerThanTheScreenDrawsOverItself)
{
    const std::string blue = "0,0,255,255";
    const std::string expected
        = "255,0,0,255 " + blue + " " + blue + " viewport " + boxOf(50, 50) + " scissor " + boxOf(50, 50);
    auto lines = run("?case=small", 4, { "--size", "800x600" });
    ASSERT_EQ(lines["scene"], "small batch " + batchOption()) << output();
    for (const char* when : { "load", "frame 1" }) {
        SCOPED_TRACE(when);
        EXPECT_EQ(expected, lines[when]) << output();
    }
}

// The viewport does not follow the canvas: a shown 4 x 4 canvas that grows to
// 8 x 8 still draws a cover of clip space over its lower-left 4 x 4 only, so
// (6, 6) keeps the blue clear, until the page sets the viewport to 8 x 8.
TEST_P(HostWebGL, TheViewportStaysWhenTheShownCanvasGrows)
{
    const std::string red = "255,0,0,255";
    const std::string blue = "0,0,255,255";
    auto lines = run("?case=grow", 4);
    ASSERT_EQ(lines["scene"], "grow batch " + batchOption()) << output();
    const std::string small = " viewport " + boxOf(4, 4) + " scissor " + boxOf(4, 4);
    EXPECT_EQ(red + " " + red + small, lines["load"]) << output();
    EXPECT_EQ(red + " " + red + " " + blue + small, lines["grown"]) << output();
    EXPECT_EQ(red + " " + red + " " + red + " viewport " + boxOf(8, 8) + " scissor " + boxOf(4, 4), lines["viewport"])
        << output();
}

// A context whose GL context attaches at its first call behaves as if it had
// attached when it was made: a canvas that is not shown, 16 x 16 at
// getContext and 32 x 32 before the first call, keeps the scissor box of
// 16 x 16, so a scissored green clear reaches (1, 1) but not (20, 20), as in
// a browser. Everything else is what the same resize after a first call gives
// (the control), beside a shown canvas (offscreen, where GL's viewport
// follows the resize) and with no canvas shown (on the screen) alike.
TEST_P(HostWebGL, AResizeBeforeTheFirstCallKeepsTheBoxesTheContextWasMadeWith)
{
    const std::string pixels = "0,255,0,255 0,0,0,0 viewport ";
    const std::string scissor = " scissor " + boxOf(16, 16);
    for (const char* query : { "?case=resized", "?case=resized&alone" }) {
        SCOPED_TRACE(query);
        auto lines = run(query, 4);
        ASSERT_EQ(lines["scene"], "resized batch " + batchOption()) << output();
        const std::string& load = lines["load"];
        EXPECT_EQ(pixels, load.substr(0, pixels.size())) << output();
        EXPECT_TRUE(load.ends_with(scissor)) << output();
        auto control = run(query + std::string("&called"), 4);
        EXPECT_EQ(load, control["load"]) << output();
    }
}

// A WebGL canvas beside the shown canvas sets its one attribute once, at
// load; every frame it clears red and draws green, while the runtime copies
// the shown canvas (a 2D one, or a WebGL one drawing offscreen) to the
// screen. Every frame reads green and nothing is logged as a WebGL error.
TEST_P(HostWebGL, TheShownCanvasesCopyLeavesAnotherContextsStateAlone)
{
    for (const char* query : { "?case=beside2d", "?case=beside2d&late", "?case=besidewebgl" }) {
        SCOPED_TRACE(query);
        auto lines = run(query, 10);
        ASSERT_EQ(lines["scene"].substr(lines["scene"].find(" batch ")), " batch " + batchOption()) << output();
        EXPECT_EQ(green, lines["load"].substr(0, green.size())) << output();
        for (int frame = 1; frame <= 6; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(green, lines["frame " + std::to_string(frame)].substr(0, green.size())) << output();
        }
        EXPECT_EQ(std::string::npos, output().find("WebGL.")) << output();
    }
}

// The host's setting decides whether the calls are batched: a runtime option
// that says otherwise is replaced at the start, and the log says which setting
// decides.
TEST_P(HostWebGL, TheHostSettingDecidesTheBatchAndSaysSoOverAnOption)
{
    const std::string option = batched() ? "NO" : "YES";
    auto lines = run("?case=screen", 4, { "--option", "nativeGLBatch=" + option });
    EXPECT_EQ(lines["scene"], "screen batch " + batchOption()) << output();
    EXPECT_NE(output().find("option nativeGLBatch=" + option + " is replaced by " + batchOption()
                  + " from the configuration's enableGLBatch"),
        std::string::npos)
        << output();
}

INSTANTIATE_TEST_SUITE_P(CallByCallAndBatched, HostWebGL, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; });
