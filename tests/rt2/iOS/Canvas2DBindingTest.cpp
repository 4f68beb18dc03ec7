// The script class CanvasRenderingContext2D in a started runtime: a main
// canvas drawn through the binding and presented, the argument rules of its
// functions, what it does with objects that are not 2D contexts, and the
// page's 2D API of the built-in shims over it, with and without the GL batch.
#include "Canvas2DRuntime.h"

#include "rt2/scripts/BuiltinScriptBundle.h"
#include "rt2/scripts/BuiltinScriptOrder.h"
#include "tests/support/LogCapture.h"

#include <charconv>
#include <sstream>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr Pixel transparent { 0, 0, 0, 0 };
constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel green { 0, 255, 0, 255 };

class Canvas2DBinding : public Canvas2DRuntimeTest { };

TEST_F(Canvas2DBinding, MainCanvasDrawnThroughTheBindingIsPresented)
{
    eval(R"JS(
        var canvas = vorel_native.createCanvas(true);
        canvas.width = 64; canvas.height = 64;
        var c = vorel_native.getContext(canvas, 0, 7);
        c.nativeSetFillStyle(0x204080ff);
        c.fillRect(0, 0, 64, 64);
        c.nativeSetFillStyle(0xff0000ff);
        c.save();
        c.translate(32, 32);
        c.rotate(Math.PI / 4);
        c.fillRect(-8, -8, 16, 16);
        c.restore();
        c.nativeSetStrokeStyle(0x00ff00ff);
        c.nativeSetLineWidth(4);
        c.beginPath(); c.moveTo(4, 60); c.lineTo(60, 60); c.stroke();
    )JS");
    EXPECT_EQ("[object CanvasRenderingContext2D]", evalString("String(c)"));
    m_context->presentMainCanvas();
    m_context->glContext->swapBuffers();
    EXPECT_TRUE(pixelNear(screenPixel(32, 32), red));
    // The rotated square's corner reaches 8 * sqrt(2) from the centre along the axes.
    EXPECT_TRUE(pixelNear(screenPixel(32, 23), red));
    EXPECT_TRUE(pixelNear(screenPixel(22, 22), { 0x20, 0x40, 0x80, 255 }));
    EXPECT_TRUE(pixelNear(screenPixel(32, 60), { 0, 255, 0, 255 }));
    EXPECT_TRUE(pixelNear(screenPixel(32, 2), { 0x20, 0x40, 0x80, 255 })) << "row 0 of the canvas is the top";
}

TEST_F(Canvas2DBinding, ArgumentRules)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 32, 16);
    ASSERT_TRUE(c);
    eval("var image = new vorel_native.Image();");
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        { "c.nativeDrawImage(image, 0, 0, 4)", "undefined" },
        { "c.nativeDrawImage(null, 0, 0)", "undefined" },
        { "c.nativeDrawCanvas({}, 0, 0, 1, 2, 3)", "undefined" },
        { "c.nativeSetFillStyle(0xff0000ff, 1, 2)", "undefined" },
        { "c.nativeGetTextWidth('')", "0" },
        { "typeof c.toTempFilePathSync(0, 0, 0, 0, 0, 0, false, 1)", "string" },
        { "CanvasRenderingContext2D = vorel_native.CanvasRenderingContext2D;"
          "String(CanvasRenderingContext2D.prototype.scale.call({}, 1, 2))",
            "undefined" },
        { "String(vorel_native.CanvasRenderingContext2D.prototype.fillRect.call(image, 0, 0, 4, 4))", "undefined" },
        { "try { new vorel_native.CanvasRenderingContext2D(); 'made' } catch (e) { 'thrown' }", "thrown" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.script);
        EXPECT_EQ(item.result, evalString(item.script));
    }
    EXPECT_FALSE(c->isInFrame()) << "none of these drew";

    // scale(NaN, 2) scales by (0, 2).
    eval("c.scale(NaN, 2)");
    EXPECT_EQ((VectorTransform { 0, 0, 0, 2, 0, 0 }), c->currentTransform());
    eval("c.setTransform(1, 0, 0, 1, 0, 0); c.translate(undefined, 3);");
    EXPECT_EQ((VectorTransform { 1, 0, 0, 1, 0, 3 }), c->currentTransform());

    // A three-argument fill style changes nothing: the red stays.
    eval("c.setTransform(1, 0, 0, 1, 0, 0); c.nativeSetFillStyle(0xff0000ff);"
         "c.nativeSetFillStyle(0x00ff00ff, 0, 0); c.fillRect(0, 0, 4, 4);");
    EXPECT_TRUE(pixelNear(pixel(*c, 1, 1), red));
}

TEST_F(Canvas2DBinding, FillTextWithoutTextDrawsUndefined)
{
    CanvasRenderingContext2D* missing = makeCanvas("a", 96, 24);
    CanvasRenderingContext2D* spelled = makeCanvas("b", 96, 24);
    ASSERT_TRUE(missing && spelled);
    eval("[a, b].forEach(function (c) { c.nativeSetFontPath('sans-serif'); c.nativeSetFontInfo(16, false, false);"
         "c.nativeSetTextBaseline('top'); c.nativeSetFillStyle(0x000000ff); });"
         "a.fillText(); b.fillText('undefined', 0, 0);");
    const std::vector<uint8_t> fromMissing = pixelsOf(*missing);
    EXPECT_TRUE(fromMissing == pixelsOf(*spelled));
    EXPECT_TRUE(std::any_of(fromMissing.begin(), fromMissing.end(), [](uint8_t b) { return b != 0; }));
    EXPECT_EQ(evalString("String(b.nativeGetTextWidth('undefined'))"), evalString("String(a.nativeGetTextWidth())"));
}

TEST_F(Canvas2DBinding, ImageDataThroughTypedArrays)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 16, 16);
    ASSERT_TRUE(c);
    LogCapture capture;
    const std::string result = evalString(R"JS(
        var pixels = new Uint8Array(4 * 4 * 4);
        for (var i = 0; i < pixels.length; i += 4) { pixels[i] = 255; pixels[i + 3] = 255; }
        c.nativePutImageData(pixels, 4, 4, 2, 2, 0, 0, 4, 4);
        var small = new Uint8Array(4);
        c.nativeGetImageData(0, 0, 100, 100, small);
        var one = new Uint8ClampedArray(4);
        c.nativeGetImageData(3, 3, 1, 1, one);
        var plain = [9, 9, 9, 9];
        c.nativeGetImageData(0, 0, 1, 1, plain);
        Array.prototype.join.call(small) + '/' + Array.prototype.join.call(one) + '/' + plain.join();
    )JS");
    EXPECT_EQ("0,0,0,0/255,0,0,255/0,0,0,0", result);
    EXPECT_NE(std::string::npos, capture.text().find("getImageData: 100 x 100 pixels need"));
    EXPECT_TRUE(pixelNear(pixel(*c, 5, 5), red));
    EXPECT_TRUE(pixelNear(pixel(*c, 6, 6), transparent));
}

TEST_F(Canvas2DBinding, AHugePathIsCutAtItsLimit)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 32, 32);
    ASSERT_TRUE(c);
    const struct {
        const char* name;
        const char* path;
        std::array<int, 2> inside; // drawn by what the path kept
        std::array<int, 2> outside;
    } paths[] = {
        // The left half, filled, then 70,000 points zigzagging down its left edge.
        { "lines",
            "c.moveTo(0, 0); c.lineTo(16, 0); c.lineTo(16, 32); c.lineTo(0, 32);"
            "for (var i = 0; i < 70000; ++i) c.lineTo(i % 2 ? 0 : 0.5, 32 - (i % 64) * 0.5);"
            "c.fill(); c.fill();",
            { 12, 16 }, { 28, 4 } },
        // 10,000 turns round one circle (16 points each), stroked.
        { "arcs",
            "c.nativeSetLineWidth(4); for (var i = 0; i < 10000; ++i) c.nativeArc(16, 16, 8, 0, 2 * Math.PI, false);"
            "c.stroke(); c.stroke();",
            { 24, 16 }, { 16, 16 } },
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        eval("c.clearRect(0, 0, 32, 32); c.nativeSetFillStyle(0xff0000ff); c.nativeSetStrokeStyle(0xff0000ff);"
             "c.beginPath();");
        LogCapture capture;
        eval(path.path);
        const std::string log = capture.text();
        const std::string message = "VectorContext: a path past 65536 points is cut";
        const size_t cut = log.find(message);
        EXPECT_NE(std::string::npos, cut) << log;
        EXPECT_EQ(std::string::npos, log.find(message, cut + 1)) << "logged once per path: " << log;
        EXPECT_TRUE(pixelNear(pixel(*c, path.inside[0], path.inside[1]), red));
        EXPECT_TRUE(pixelNear(pixel(*c, path.outside[0], path.outside[1]), transparent));
    }
}

} // namespace

namespace {

// The page's 2D API of the built-in shims over the script class, with the GL
// command batch writer off and on: the same drawing reads back the same.
class Canvas2DPageShim : public Canvas2DRuntimeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        m_nativeGLBatch = GetParam();
        Canvas2DRuntimeTest::SetUp();
        static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        ASSERT_TRUE(bundle);
        for (BuiltinScriptId id : builtinScriptsForMode(0))
            m_context->scriptEngine->loadScript(bundle->script(id).text, bundle->script(id).sourceName, 0);
    }

    // The pixels of a 100 x 50 page canvas, top row first, after it was
    // filled green and `draw` ran with `c` its 2D context and red its fill.
    std::vector<uint8_t> drawnOnGreen(const std::string& draw)
    {
        const std::string data = evalString(R"JS(
            (function () {
                var canvas = document.createElement('canvas');
                canvas.width = 100; canvas.height = 50;
                var c = canvas.getContext('2d');
                c.fillStyle = '#00ff00';
                c.fillRect(0, 0, 100, 50);
                c.fillStyle = '#ff0000';
                )JS"
            + draw + R"JS(
                return Array.prototype.join.call(c.getImageData(0, 0, 100, 50).data);
            })();
        )JS");
        std::vector<uint8_t> pixels;
        std::istringstream values(data);
        for (std::string value; std::getline(values, value, ',');) {
            int channel = -1;
            std::from_chars(value.data(), value.data() + value.size(), channel);
            if (channel < 0 || channel > 255)
                return {}; // not image data: the script failed
            pixels.push_back(uint8_t(channel));
        }
        return pixels;
    }
};

TEST_P(Canvas2DPageShim, DrawsTheSameWithAndWithoutTheBatch)
{
    ASSERT_EQ(GetParam() ? "true" : "false", evalString("String(vorel_native.nativeGLBatch)"));
    const std::string pixels = evalString(R"JS(
        var canvas = vorel_native.createCanvas(false);
        canvas.width = 16; canvas.height = 16;
        var c = canvas.getContext('2d');
        var source = vorel_native.createCanvas(false);
        source.width = 4; source.height = 4;
        var s = source.getContext('2d');
        s.fillStyle = '#00ff00';
        s.fillRect(0, 0, 4, 4);
        c.fillStyle = 'red';
        c.fillRect(0, 0, 8, 8);
        c.save();
        c.translate(8, 0);
        c.globalAlpha = 0.5;
        c.fillStyle = 'rgb(0, 0, 255)';
        c.fillRect(0, 0, 8, 8);
        c.restore();
        c.strokeStyle = '#ffffff';
        c.lineWidth = 2;
        c.beginPath(); c.moveTo(0, 12); c.lineTo(16, 12); c.stroke();
        c.drawImage(source, 12, 12);
        var data = c.getImageData(0, 0, 16, 16).data;
        [0, 12, 1 * 16 + 1, 1 * 16 + 9, 12 * 16 + 4, 14 * 16 + 14, 15 * 16 + 2].map(function (i) {
            return Array.prototype.slice.call(data, i * 4, i * 4 + 4).join(',');
        }).join(' ');
    )JS");
    EXPECT_EQ("255,0,0,255 0,0,128,128 255,0,0,255 0,0,128,128 255,255,255,255 0,255,0,255 0,0,0,0", pixels);
}

// The properties follow save and restore as a browser's do: after a restore
// they read what was saved, setting a saved value again reaches the native
// side (the change checks compare with the restored value), and text settings
// the native state does not keep are sent again.
TEST_P(Canvas2DPageShim, PropertiesFollowSaveAndRestore)
{
    const std::string result = evalString(R"JS(
        var canvas = vorel_native.createCanvas(false);
        canvas.width = 16; canvas.height = 16;
        var c = canvas.getContext('2d');
        c.save();
        c.globalAlpha = 0.5;
        c.fillStyle = '#0000ff';
        c.textAlign = 'right';
        c.font = 'bold 12px sans-serif';
        c.restore();
        c.restore(); // one too many: nothing to take back
        var read = [c.globalAlpha, c.fillStyle, c.textAlign, c.font].join('|');
        c.globalAlpha = 0.5;
        c.fillStyle = '#ff0000';
        c.fillRect(0, 0, 4, 4);
        c.globalAlpha = 1;
        c.fillStyle = '#ffffff';
        c.font = '16px sans-serif';
        c.fillText('MMM', 0, 14);
        var data = c.getImageData(0, 0, 16, 16).data;
        var ink = 0;
        for (var i = 0; i < 16 * 16; i++)
            if (i % 16 >= 4 && data[i * 4 + 3] > 0) ink++;
        read + ' ' + Array.prototype.slice.call(data, 0, 4).join(',') + ' ' + (ink > 0);
    )JS");
    EXPECT_EQ("1|#fff|left|10px sans-serif 128,0,0,128 true", result);
}

// A gradient fill beside a gradient stroke: both styles are set again when
// the next frame begins, and each keeps its own gradient.
TEST_P(Canvas2DPageShim, GradientFillAndStrokeHoldFrameAfterFrame)
{
    const std::string pixels = evalString(R"JS(
        var canvas = vorel_native.createCanvas(false);
        canvas.width = 16; canvas.height = 16;
        var c = canvas.getContext('2d');
        function solid(colour) {
            var g = c.createLinearGradient(0, 0, 16, 0);
            g.addColorStop(0, colour);
            g.addColorStop(1, colour);
            return g;
        }
        function at(x, y) { return Array.prototype.join.call(c.getImageData(x, y, 1, 1).data); }
        c.fillStyle = solid('#ff0000');
        c.strokeStyle = solid('#0000ff');
        c.lineWidth = 2;
        c.fillRect(0, 0, 8, 8);
        var seen = [at(4, 4)];
        c.fillRect(8, 8, 8, 8);
        c.beginPath(); c.moveTo(0, 13); c.lineTo(8, 13); c.stroke();
        seen.push(at(12, 12), at(4, 13));
        c.fillRect(8, 0, 8, 4);
        seen.push(at(12, 2));
        seen.join(' ');
    )JS");
    EXPECT_EQ("255,0,0,255 255,0,0,255 0,0,255,255 255,0,0,255", pixels);
}

// A negative size reads (or makes) the rectangle of its absolute size, the
// one that reaches left of x and above y, as browsers do.
TEST_P(Canvas2DPageShim, NegativeImageDataSizesAreTheirAbsoluteValues)
{
    const std::string result = evalString(R"JS(
        var canvas = vorel_native.createCanvas(false);
        canvas.width = 16; canvas.height = 16;
        var c = canvas.getContext('2d');
        c.fillStyle = '#00ff00';
        c.fillRect(0, 0, 16, 16);
        c.fillStyle = '#ff0000';
        c.fillRect(0, 0, 4, 4);
        var image = c.getImageData(10, 10, -20, -20);
        var made = c.createImageData(-1, -3);
        function pixel(x, y) { return Array.prototype.slice.call(image.data, (y * 20 + x) * 4, (y * 20 + x) * 4 + 4).join(','); }
        [image.width, image.height, image.data.length, pixel(0, 0), pixel(12, 12), pixel(19, 19),
            made.width, made.height, made.data.length].join(' ');
    )JS");
    // The rectangle runs from (-10, -10) to (10, 10): outside the canvas is
    // transparent, (2, 2) is red, (9, 9) green.
    EXPECT_EQ("20 20 1600 0,0,0,0 255,0,0,255 0,255,0,255 1 3 12", result);
}

// A fill adds coverage only where its shape has area, after the transform,
// as browsers do: before, a rectangle or path of no area got the coverage of
// a line from the fill's anti-aliasing fringe (a zero-width health bar showed
// up as a red line). Each case draws red on a green 100 x 50 canvas, and every
// pixel, on the line and beside it, stays green.
TEST_P(Canvas2DPageShim, AShapeWithNoAreaPaintsNothing)
{
    struct Case {
        const char* name;
        const char* draw;
        std::array<int, 2> line; // where the line showed
        std::array<int, 2> beside;
    } cases[] = {
        { "fillRect of width 0", "c.fillRect(50, 0, 0, 50);", { 50, 25 }, { 49, 25 } },
        { "fillRect of height 0", "c.fillRect(0, 25, 100, 0);", { 50, 25 }, { 50, 24 } },
        { "fillRect of width 0 between pixels", "c.fillRect(50.5, 0, 0, 50);", { 50, 25 }, { 51, 25 } },
        { "fillRect of width 0 drawn leftwards", "c.fillRect(50, 50, -0, -50);", { 50, 25 }, { 49, 25 } },
        { "rect of width 0, filled", "c.beginPath(); c.rect(50, 0, 0, 50); c.fill();", { 50, 25 }, { 49, 25 } },
        { "moveTo and lineTo, filled", "c.beginPath(); c.moveTo(50, 0); c.lineTo(50, 50); c.fill();", { 50, 25 },
            { 49, 25 } },
        { "a closed path on one slanted line",
            "c.beginPath(); c.moveTo(10, 10); c.lineTo(90, 40); c.lineTo(50, 25); c.closePath(); c.fill();", { 50, 25 },
            { 50, 23 } },
        { "a rotated line there and back",
            "c.translate(50, 25); c.rotate(0.3); c.beginPath(); c.moveTo(-40, 0); c.lineTo(40, 0); c.lineTo(-10, 0);"
            "c.fill();",
            { 50, 25 }, { 50, 24 } },
        { "fillRect losing its area under scale(0, 1)", "c.translate(50, 0); c.scale(0, 1); c.fillRect(0, 0, 100, 50);",
            { 50, 25 }, { 49, 25 } },
        { "rect losing its area under scale(1, 0)",
            "c.translate(0, 25); c.scale(1, 0); c.beginPath(); c.rect(0, 0, 100, 50); c.fill();", { 50, 25 },
            { 50, 24 } },
        { "fillRect under a singular skew", "c.setTransform(1, 0.5, 2, 1, 10, 0); c.fillRect(0, 0, 40, 20);",
            { 45, 17 }, { 45, 15 } },
        { "a circle squashed to a line",
            "c.translate(50, 25); c.scale(0, 1); c.beginPath();"
            "c.arc(0, 0, 20, 0, 2 * Math.PI); c.fill();",
            { 50, 25 }, { 49, 25 } },
        { "clearRect losing its area under scale(0, 1)",
            "c.translate(50, 0); c.scale(0, 1); c.clearRect(0, 0, 100, 50);", { 50, 25 }, { 49, 25 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::vector<uint8_t> pixels = drawnOnGreen(item.draw);
        ASSERT_EQ(size_t(100 * 50 * 4), pixels.size());
        EXPECT_TRUE(pixelNear(pixelAt(pixels, 100, item.line[0], item.line[1]), green, 0)) << "on the line";
        EXPECT_TRUE(pixelNear(pixelAt(pixels, 100, item.beside[0], item.beside[1]), green, 0)) << "beside it";
        int painted = 0;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 100; x++)
                if (!pixelNear(pixelAt(pixels, 100, x, y), green, 0) && painted++ == 0)
                    ADD_FAILURE() << "first painted pixel " << x << "," << y;
        EXPECT_EQ(0, painted) << "pixels painted";
    }
}

// What still has area keeps its coverage: a shape thinner than a pixel its
// partial coverage, a path whose other subpath has no area its good one, and
// paths whose signed areas cancel (a bow-tie) both their halves.
TEST_P(Canvas2DPageShim, ShapesWithAreaStillPaint)
{
    struct Case {
        const char* name;
        const char* draw;
        std::vector<std::pair<std::array<int, 2>, Pixel>> probes;
        int tolerance;
    } cases[] = {
        // 0.1 pixel of red over column 50: about 10 %.
        { "a rectangle a tenth of a pixel wide", "c.translate(50, 0); c.scale(0.001, 1); c.fillRect(0, 0, 100, 50);",
            { { { 50, 25 }, { 26, 230, 0, 255 } }, { { 48, 25 }, green }, { { 52, 25 }, green } }, 8 },
        { "a degenerate subpath beside a good one",
            "c.beginPath(); c.moveTo(10, 0); c.lineTo(10, 50); c.rect(60, 10, 20, 20); c.fill();",
            { { { 70, 20 }, red }, { { 10, 25 }, green }, { { 85, 20 }, green } }, 2 },
        { "a bow-tie whose signed areas cancel",
            "c.beginPath(); c.moveTo(0, 0); c.lineTo(40, 40); c.lineTo(40, 0); c.lineTo(0, 40); c.closePath(); "
            "c.fill();",
            { { { 5, 20 }, red }, { { 35, 20 }, red }, { { 20, 5 }, green }, { { 20, 35 }, green } }, 2 },
        { "a figure-eight of two arcs",
            "c.beginPath(); c.arc(30, 25, 15, 0, 2 * Math.PI, false); c.arc(70, 25, 15, Math.PI, -Math.PI, true);"
            "c.fill();",
            { { { 30, 25 }, red }, { { 70, 25 }, red }, { { 50, 5 }, green } }, 2 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::vector<uint8_t> pixels = drawnOnGreen(item.draw);
        ASSERT_EQ(size_t(100 * 50 * 4), pixels.size());
        for (const auto& [at, expected] : item.probes) {
            SCOPED_TRACE(testing::Message() << "probe " << at[0] << "," << at[1]);
            EXPECT_TRUE(pixelNear(pixelAt(pixels, 100, at[0], at[1]), expected, item.tolerance));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, Canvas2DPageShim, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; });

} // namespace
