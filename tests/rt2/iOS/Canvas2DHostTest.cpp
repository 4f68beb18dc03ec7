// A browser page that draws with the 2D context, served from a loopback
// server and run by the real vorel-host binary headless: the screenshot shows
// its drawing. The host's frames follow a real-time timer while the page
// downloads on another thread, so three frames are not always enough for the
// page to arrive; sixty leave it a second.
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using vorel::test::readFile;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;

namespace {

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The host's exit code and what it printed.
std::pair<int, std::string> runHost(const std::vector<std::string>& arguments)
{
    std::string command = quoted(VOREL_HOST_PATH);
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    command += " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return { -1, output };
    std::array<char, 256> buffer;
    while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), read);
    const int status = pclose(pipe);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output };
}

TEST(Canvas2DHost, APageDrawnWithThe2DContextIsOnTheScreenshot)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_CANVAS2D_PAGES;
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "canvas2d.html")));
    server.route("/game/canvas2d.js", TestResponse::withBody(readFile(pages / "canvas2d.js")));
    TempDir dir;
    const auto screenshot = dir.path() / "shot.png";
    auto [exitCode, output] = runHost({ "--headless", "--entry", server.url("/game/index.html"), "--frames", "60",
        "--data", (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(0, exitCode) << output;
    EXPECT_NE(std::string::npos, output.find("canvas2d page drew")) << output;

    int width = 0, height = 0, channels = 0;
    stbi_uc* image = stbi_load(screenshot.c_str(), &width, &height, &channels, 4);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot << "\n" << output;
    auto pixel = [&](int x, int y) {
        const stbi_uc* p = image + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    using Rgba = std::array<int, 4>;
    EXPECT_EQ((Rgba { 0, 0, 255, 255 }), pixel(1, 1)) << "blue in the top-left corner";
    EXPECT_EQ((Rgba { 255, 0, 0, 255 }), pixel(width / 2, height / 2)) << "the red disc in the middle";
    EXPECT_EQ((Rgba { 0, 0, 255, 255 }), pixel(width / 2, height / 2 - height / 4 - 3)) << "above the disc";
    EXPECT_EQ((Rgba { 0, 255, 0, 255 }), pixel(width / 2, height - 3)) << "the green bar at the bottom";
    stbi_image_free(image);
}

} // namespace
