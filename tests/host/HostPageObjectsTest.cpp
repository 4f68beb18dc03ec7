// The page's browser objects in the real vorel-host binary: an unmodified
// browser page fetches its level with XMLHttpRequest from a loopback server,
// keeps it in localStorage, loads an Image and draws it as a WebGL texture; a
// second run on the same data folder takes the level from storage.
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// A 2 x 2 picture: red and green on the first row, blue and white on the second.
constexpr uint8_t tilePixels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };

std::string tilePng()
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 2;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, tilePixels, 0, nullptr))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, tilePixels, 0, nullptr))
        return {};
    return bytes;
}

TEST(HostPageObjects, APageKeepsItsFetchedLevelAndDrawsItsTileOnTheNextRunToo)
{
    TestHttpServer server;
    const std::filesystem::path pages = VOREL_TEST_PAGES;
    const std::string level = R"({"name":"meadow","tile":"tile.png","box":[-0.5,-0.5,0.5,0.5]})";
    server.route("/game/index.html", TestResponse::withBody(readFile(pages / "stored-level.html")));
    server.route("/game/stored-level.js", TestResponse::withBody(readFile(pages / "stored-level.js")));
    server.route("/game/level.json", TestResponse::withBody(level));
    const std::string tile = tilePng();
    ASSERT_FALSE(tile.empty());
    server.route("/game/tile.png", TestResponse::withBody(tile));
    TempDir dir;

    struct {
        const char* name;
        std::string logged;
    } runs[] = {
        { "first run", "level from the server: " + level },
        { "second run", "level from storage: " + level },
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const auto screenshot = dir.path() / (std::string(run.name) + ".png");
        HostRun host = runHost("",
            { "--headless", "--entry", server.url("/game/index.html"), "--frames", "30", "--data",
                (dir.path() / "data").string(), "--screenshot", screenshot.string() });
        ASSERT_EQ(host.exitCode, 0) << host.output;
        EXPECT_NE(host.output.find(run.logged), std::string::npos) << host.output;
        EXPECT_NE(host.output.find("tile 2x2 loaded"), std::string::npos) << host.output;
        EXPECT_NE(
            host.output.find("browser objects: function object function function function function object function"),
            std::string::npos)
            << host.output;
        EXPECT_EQ(host.output.find("JS:ERROR"), std::string::npos) << host.output;

        auto image = readPng(screenshot);
        ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
        auto pixel = [&](int x, int y) {
            const uint8_t* p = &image->pixels[(size_t(y) * image->width + x) * 4];
            return std::vector<int>(p, p + 4);
        };
        const int w = image->width;
        const int h = image->height;
        // Black around the box; inside it the tile's four quarters, its first row on top.
        EXPECT_EQ(std::vector<int>({ 0, 0, 0, 255 }), pixel(w / 8, h / 8));
        EXPECT_EQ(std::vector<int>({ 255, 0, 0, 255 }), pixel(w * 3 / 8, h * 3 / 8));
        EXPECT_EQ(std::vector<int>({ 0, 255, 0, 255 }), pixel(w * 5 / 8, h * 3 / 8));
        EXPECT_EQ(std::vector<int>({ 0, 0, 255, 255 }), pixel(w * 3 / 8, h * 5 / 8));
        EXPECT_EQ(std::vector<int>({ 255, 255, 255, 255 }), pixel(w * 5 / 8, h * 5 / 8));
        auto box = boxOfPixelsUnlike(*image, 0, 0);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->left, w / 4, 2);
        EXPECT_NEAR(box->right, w * 3 / 4, 2);
        EXPECT_NEAR(box->top, h / 4, 2);
        EXPECT_NEAR(box->bottom, h * 3 / 4, 2);
    }
    // The level came from the server once; the second run read the kept copy.
    size_t levelRequests = 0;
    for (const auto& request : server.requests())
        levelRequests += request.target == "/game/level.json";
    EXPECT_EQ(1u, levelRequests);
}

} // namespace
} // namespace vorel::test
