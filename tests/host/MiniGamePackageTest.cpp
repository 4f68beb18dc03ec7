// A mini-game package played by the real vorel-host binary, headless: it
// draws with WebGL on wx.createCanvas(), uses the file-system manager and the
// storage, fetches JSON with wx.request and mounts a sub-package from a
// loopback server; a second run reads what the first one stored.
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <zip.h>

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

struct HostRun {
    int exitCode { -1 };
    std::string output;
};

HostRun runHost(const std::vector<std::string>& arguments)
{
    std::string command
        = "LSAN_OPTIONS=suppressions=" + quoted(VOREL_LSAN_SUPPRESSIONS) + " " + quoted(VOREL_HOST_PATH);
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    command += " 2>&1";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 256> buffer;
    while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Image {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels;

    std::vector<int> at(int x, int y) const
    {
        const uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
        return { pixel[0], pixel[1], pixel[2], pixel[3] };
    }
};

std::optional<Image> readPng(const std::filesystem::path& path)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image image { int(png.width), int(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png)) };
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        return std::nullopt;
    return image;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

void writeZip(const std::filesystem::path& path, const Entries& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info {};
        ASSERT_EQ(
            ZIP_OK, zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, content.data(), unsigned(content.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::array<char, 4096> buffer;
        while (size_t read = std::fread(buffer.data(), 1, buffer.size(), file))
            bytes.append(buffer.data(), read);
        std::fclose(file);
    }
    return bytes;
}

// The game: the screen blue with its lower left quarter red, redrawn each
// frame; one log line per function it tries.
const char* const gameScript = R"JS(
var canvas = wx.createCanvas();
var gl = canvas.getContext('webgl');
function draw() {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 0, canvas.width / 2, canvas.height / 2);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
console.log('canvas: ' + canvas.width + 'x' + canvas.height + ' ' + (gl ? 'webgl' : 'none'));

var fsm = wx.getFileSystemManager();
try {
    fsm.accessSync('user://user/notes');
} catch (e) {
    fsm.mkdirSync('user://user/notes', true);
}
fsm.writeFileSync('user://user/notes/a.txt', 'hello file');
var stats = fsm.statSync('user://user/notes/a.txt');
console.log('fs: ' + fsm.readFileSync('user://user/notes/a.txt', 'utf8') + ' ' + stats.size + ' ' + stats.isFile());

var runs = wx.getStorageSync('runs') || 0;
wx.setStorageSync('runs', runs + 1);
console.log('runs before: ' + runs);

wx.request({
    url: LEVEL_URL,
    success: function (r) { console.log('request: ' + r.statusCode + ' level ' + r.data.level + ' of ' + r.data.names.length); },
    fail: function (r) { console.log('request failed: ' + r.errMsg); }
});

wx.loadSubpackage({
    name: 'stage',
    success: function () { console.log('subpackage: ' + GameGlobal.stageName); },
    fail: function (r) { console.log('subpackage failed: ' + r.errMsg); }
});
)JS";

} // namespace

TEST(MiniGamePackage, DrawsStoresFetchesAndMountsASubpackage)
{
    TestHttpServer server;
    TestResponse level = TestResponse::withBody(R"({"level":3,"names":["a","b"]})");
    level.headers.push_back({ "Content-Type", "application/json" });
    server.route("/api/level.json", level);

    TempDir dir;
    const auto stage = dir.path() / "stage.zip";
    writeZip(stage,
        { { "stage/game.js", "GameGlobal.stageName = require('./name').text;" },
            { "stage/name.js", "exports.text = 'the second stage';" } });
    server.route("/sub/stage.zip", TestResponse::withBody(readFileBytes(stage)));

    const auto package = dir.path() / "mini.zip";
    std::string script = gameScript;
    script.replace(script.find("LEVEL_URL"), 9, "'" + server.url("/api/level.json") + "'");
    writeZip(package,
        { { "game.json",
              R"({"deviceOrientation": "landscape", "subpackages": [{"name": "stage", "root": "stage/"}]})" },
            { "game.js", script } });

    const auto data = dir.path() / "data";
    const auto screenshot = dir.path() / "shot.png";
    const std::vector<std::string> arguments { "--headless", "--entry", package.string(), "--frames", "60", "--data",
        data.string(), "--size", "400x300", "--option", "wx.packHost=" + server.url("/sub/"), "--screenshot",
        screenshot.string() };

    HostRun first = runHost(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    for (const char* line : { "canvas: 400x300 webgl", "fs: hello file 10 true", "runs before: 0",
             "request: 200 level 3 of 2", "subpackage: the second stage" }) {
        SCOPED_TRACE(line);
        EXPECT_NE(first.output.find(line), std::string::npos) << first.output;
    }
    EXPECT_EQ(first.output.find("JS:ERROR"), std::string::npos) << first.output;

    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    ASSERT_EQ(400, image->width);
    ASSERT_EQ(300, image->height);
    const std::vector<int> blue { 0, 0, 255, 255 };
    const std::vector<int> red { 255, 0, 0, 255 };
    EXPECT_EQ(blue, image->at(0, 0));
    EXPECT_EQ(blue, image->at(399, 0));
    EXPECT_EQ(blue, image->at(399, 299));
    EXPECT_EQ(red, image->at(0, 299)) << "the lower left quarter";
    EXPECT_EQ(red, image->at(199, 150));
    EXPECT_EQ(blue, image->at(200, 150));
    EXPECT_EQ(blue, image->at(199, 149));

    HostRun second = runHost(arguments);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("runs before: 1"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("subpackage: the second stage"), std::string::npos) << second.output;
    size_t downloads = 0;
    for (const auto& request : server.requests())
        downloads += request.target == "/sub/stage.zip";
    EXPECT_EQ(1u, downloads) << "the second run finds the sub-package on disk";
}
