// A mini-game package played by the real vorel-host binary, headless: it
// draws with WebGL on wx.createCanvas(), uses the file-system manager and the
// storage, fetches JSON with wx.request and mounts a sub-package from a
// loopback server; a second run reads what the first one stored. A package
// may also hold a page game, played in runtime mode 2.
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

using vorel::test::HostRun;
using vorel::test::readFile;
using vorel::test::readPng;
using vorel::test::runHost;
using vorel::test::Screenshot;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;
using vorel::test::writeZip;
using vorel::test::ZipEntrySpec;

namespace {

// Returns the red, green, blue and alpha bytes as ints, so that a failed comparison prints numbers
// rather than characters. Row 0 is the top of the picture, and x and y must lie inside the image,
// since nothing here checks them.
std::vector<int> pixelAt(const Screenshot& image, int x, int y)
{
    // Rows are packed without padding, four bytes to a pixel: in a 400 wide image (199, 150)
    // starts at byte (150 * 400 + 199) * 4 = 240796.
    const uint8_t* pixel = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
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

// Both runs get the same arguments, data folder and server, so whatever differs in the second
// run's output comes from what the first left on disk. The server must outlive both, as its
// request list is counted at the end.
TEST(MiniGamePackage, DrawsStoresFetchesAndMountsASubpackage)
{
    TestHttpServer server;
    TestResponse level = TestResponse::withBody(R"({"level":3,"names":["a","b"]})");
    level.headers.push_back({ "Content-Type", "application/json" });
    server.route("/api/level.json", level);

    TempDir dir;
    const auto stage = dir.path() / "stage.zip";
    server.route("/sub/stage.zip",
        TestResponse::withBody(writeZip(stage,
            { { "stage/game.js", "GameGlobal.stageName = require('./name').text;" },
                { "stage/name.js", "exports.text = 'the second stage';" } })));

    const auto package = dir.path() / "mini.zip";
    std::string script = gameScript;
    // The server's address is known only at run time, so the 9 characters of LEVEL_URL give way to
    // a quoted JavaScript string. The script must keep that placeholder: without it find returns
    // npos and replace throws.
    script.replace(script.find("LEVEL_URL"), 9, "'" + server.url("/api/level.json") + "'");
    writeZip(package,
        { { "game.json",
              R"({"deviceOrientation": "landscape", "subpackages": [{"name": "stage", "root": "stage/"}]})" },
            { "game.js", script } });

    // The folder lies in a fresh temporary directory, so the first run finds no stored count and
    // the script falls back to 0.
    const auto data = dir.path() / "data";
    const auto screenshot = dir.path() / "shot.png";
    // wx.packHost names only the folder on the server; the sub-package is then asked for as
    // /sub/stage.zip, the target counted below.
    const std::vector<std::string> arguments { "--headless", "--entry", package.string(), "--frames", "60", "--data",
        data.string(), "--size", "400x300", "--option", "wx.packHost=" + server.url("/sub/"), "--screenshot",
        screenshot.string() };

    HostRun first = runHost("", arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Each line is looked for on its own, in no set order, because the request and the sub-package
    // answer through callbacks. The expected values follow from the fixtures: "hello file" is 10
    // bytes long, and the JSON holds level 3 and two names.
    for (const char* line : { "canvas: 400x300 webgl", "fs: hello file 10 true", "runs before: 0",
             "request: 200 level 3 of 2", "subpackage: the second stage" }) {
        SCOPED_TRACE(line);
        EXPECT_NE(first.output.find(line), std::string::npos) << first.output;
    }
    // An error thrown elsewhere, such as in a later frame, could leave all the lines above in
    // place, so it is checked separately.
    EXPECT_EQ(first.output.find("JS:ERROR"), std::string::npos) << first.output;

    // Read before the second run, which is given the same screenshot path.
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    // The sizes are asserted first because the pixel positions below index straight into the
    // image.
    ASSERT_EQ(400, image->width);
    ASSERT_EQ(300, image->height);
    const std::vector<int> blue { 0, 0, 255, 255 };
    const std::vector<int> red { 255, 0, 0, 255 };
    // WebGL counts rows from the bottom and the image from the top. The scissor box of 200 by 150
    // at (0, 0) therefore covers columns 0 to 199 and image rows 150 to 299.
    EXPECT_EQ(blue, pixelAt(*image, 0, 0));
    EXPECT_EQ(blue, pixelAt(*image, 399, 0));
    EXPECT_EQ(blue, pixelAt(*image, 399, 299));
    EXPECT_EQ(red, pixelAt(*image, 0, 299)) << "the lower left quarter";
    // The red area's inner corner; the next two checks step one pixel right and one pixel up, so
    // an edge that is off by one shows.
    EXPECT_EQ(red, pixelAt(*image, 199, 150));
    EXPECT_EQ(blue, pixelAt(*image, 200, 150));
    EXPECT_EQ(blue, pixelAt(*image, 199, 149));

    HostRun second = runHost("", arguments);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("runs before: 1"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("subpackage: the second stage"), std::string::npos) << second.output;
    // The list covers both runs, so a total of one means that the first run downloaded the archive
    // and the second did not.
    size_t downloads = 0;
    for (const auto& request : server.requests())
        downloads += request.target == "/sub/stage.zip";
    EXPECT_EQ(1u, downloads) << "the second run finds the sub-package on disk";
}

// A package whose game is a page (runtime mode 2): the entry page comes out of
// the mounted package by its name there, its inline script and the script it
// names run, and the canvas that script draws is on the screenshot.
TEST(MiniGamePackage, PlaysThePageInsideAPackage)
{
    TempDir dir;
    const auto package = dir.path() / "page.zip";
    // The inline script stands after the paragraph, so the element already exists when it is
    // looked up. The canvas takes its size from the window.
    writeZip(package,
        { { "game.json", "{}" },
            { "index.html",
                "<!DOCTYPE html><html><body><p id='note'>from the package</p>"
                "<script>console.log('inline: note ' + (document.getElementById('note') ? 'found' : 'missing'));"
                "</script>"
                "<script src='draw.js'></script></body></html>" },
            { "draw.js",
                "var canvas = document.createElement('canvas');\n"
                "canvas.width = window.innerWidth; canvas.height = window.innerHeight;\n"
                "document.body.appendChild(canvas);\n"
                "var ctx = canvas.getContext('2d');\n"
                "function draw() { ctx.fillStyle = '#00ff00'; ctx.fillRect(0, 0, canvas.width, canvas.height);"
                " requestAnimationFrame(draw); }\n"
                "requestAnimationFrame(draw);\n"
                "console.log('script: draw.js ran');\n" } });
    const auto screenshot = dir.path() / "shot.png";
    HostRun run = runHost("",
        { "--headless", "--entry", package.string(), "--option", "runtime.mode=2", "--frames", "30", "--size",
            "200x100", "--data", (dir.path() / "data").string(), "--screenshot", screenshot.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("inline: note found"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("script: draw.js ran"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("could not be read"), std::string::npos) << run.output;
    auto image = readPng(screenshot);
    ASSERT_TRUE(image) << "no readable PNG at " << screenshot;
    // The centre of the 200 by 100 window. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int> { 0, 255, 0, 255 }), pixelAt(*image, 100, 50));
}
