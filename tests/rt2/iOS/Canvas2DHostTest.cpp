// A browser page that draws with the 2D context, served from a loopback
// server and run by the real vorel-host binary headless: the screenshot shows
// its drawing. The host's frames follow a real-time timer while the page
// downloads on another thread, so three frames are not always enough for the
// page to arrive; sixty leave it a second.
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using vorel::test::HostRun;
using vorel::test::readFile;
using vorel::test::readPng;
using vorel::test::runHost;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;

namespace {

TEST(Canvas2DHost, APageDrawnWithThe2DContextIsOnTheScreenshot)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_CANVAS2D_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "canvas2d.html")));
    server.route("/game/canvas2d.js", TestResponse::withBody(readFile(pages / "canvas2d.js")));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    const HostRun host = runHost("",
        { "--headless", "--entry", server.url("/game/index.html"), "--frames", "60", "--data",
            (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(0, host.exitCode) << host.output;
    EXPECT_NE(std::string::npos, host.output.find("canvas2d page drew")) << host.output;

    const auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot << "\n" << host.output;
    const int width = image->width;
    const int height = image->height;
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &image->pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    using Rgba = std::array<int, 4>;
    EXPECT_EQ((Rgba { 0, 0, 255, 255 }), pixel(1, 1)) << "blue in the top-left corner";
    EXPECT_EQ((Rgba { 255, 0, 0, 255 }), pixel(width / 2, height / 2)) << "the red disc in the middle";
    EXPECT_EQ((Rgba { 0, 0, 255, 255 }), pixel(width / 2, height / 2 - height / 4 - 3)) << "above the disc";
    EXPECT_EQ((Rgba { 0, 255, 0, 255 }), pixel(width / 2, height - 3)) << "the green bar at the bottom";
}

} // namespace
