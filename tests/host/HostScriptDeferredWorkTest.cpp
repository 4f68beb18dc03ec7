// The real vorel-host, headless and in a window, plays a page that
// instantiates a WebAssembly module at start-up and draws with the instance
// from its first frames: the promise settles while frames run, and the page
// draws. Skips the window when no display can be started.
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <optional>

namespace vorel::test {
namespace {

TEST(HostScriptDeferredWork, APageDrawsWithAModuleInstantiatedAtStartUp)
{
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    struct {
        const char* name;
        bool window;
    } cases[] = { { "headless", false }, { "in a window", true } }; // the window last: it may skip
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<XvfbDisplay> display;
        std::string environment;
        std::vector<std::string> arguments { "--headless" };
        if (c.window) {
            display.emplace();
            if (!display->isRunning())
                GTEST_SKIP() << "no X display for a window: " << display->failure();
            environment = "DISPLAY=" + display->name();
            arguments.clear();
        }
        TempDir dir;
        writeFile(dir.path() / "page" / "index.html", readFile(pages / "instantiate-at-start.html"));
        writeFile(dir.path() / "page" / "instantiate-at-start.js", readFile(pages / "instantiate-at-start.js"));
        const auto screenshot = dir.path() / "shot.png";
        // The frames are counted from the game's first frame on the screen,
        // which comes only with the instance; a page that shows none within
        // as many frames of its load ends the run there.
        arguments.insert(arguments.end(),
            { "--entry", (dir.path() / "page").string(), "--frames", "120", "--data", (dir.path() / "data").string(),
                "--screenshot", screenshot.string() });
        HostRun run = runHost(environment, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("instantiated after"), std::string::npos) << run.output;
        auto image = readPng(screenshot);
        ASSERT_TRUE(image) << "no readable PNG at " << screenshot << "\n" << run.output;
        const uint8_t* centre = &image->pixels[(size_t(image->height / 2) * image->width + image->width / 2) * 4];
        EXPECT_EQ(std::vector<int>({ 0, 128, 255, 255 }), std::vector<int>(centre, centre + 4)) << "add(100, 28)";
    }
}

} // namespace
} // namespace vorel::test
