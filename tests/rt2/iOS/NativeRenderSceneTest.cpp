// A game scene built only through the window shim's native-render objects,
// as a game engine builds it: NativeDisplayObject nodes, bitmap data from a
// page Image and from a NativeRenderSurface, a colour filter, a graphics
// node, a text field and a particle system, flushed with updateNativeRender
// and advanced by the engine's tick (a stand-in `vorel` whose clock the test
// drives). The real display-list natives draw it on Mesa; each frame is read
// back with nrGetPixels and compared with a reference computed here.
#include "NativeRenderScreenTest.h"
#include "RecordingRuntime.h"

#include "platform/eagl/HeadlessDrawable.h"

#include "rt2/base/Base64.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/BitmapDataTable.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FilterRecord.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/scripts/BuiltinScriptBundle.h"
#include "rt2/scripts/BuiltinScriptOrder.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/LogCapture.h"

#include <JavaScriptCore/JSTypedArray.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int W = 128;
constexpr int H = 80;
using Pixel = std::array<int, 4>;
const Pixel red { 255, 0, 0, 255 };
const Pixel green { 0, 255, 0, 255 };
const Pixel white { 255, 255, 255, 255 };
const Pixel blue { 0, 0, 255, 255 };
const Pixel cyan { 0, 255, 255, 255 };
const Pixel yellow { 255, 255, 0, 255 };
const Pixel purple { 128, 0, 128, 255 };
const Pixel clear { 0, 0, 0, 0 };

// The engine's `vorel` object: its clock, which only the test moves, and
// its error report. `tick(ms)` moves the clock on and runs the engine's
// tick, as its frame loop would.
constexpr const char* engineScript = R"JS(
var flushes = 0;
var engineErrors = [];
var vorel = {
    now: 5000,
    getTimer: function () { return this.now; },
    startTick: function (callback, thisObject) { this.tickCallback = callback; this.tickThis = thisObject; },
    error: function (text) { engineErrors.push(text); }
};
function tick(ms) {
    vorel.now += ms;
    vorel.tickCallback.call(vorel.tickThis, vorel.now);
}
)JS";

// Counts the flushes that reach the real nrUpdate.
constexpr const char* flushCounter = R"JS(
(function () {
    var update = vorel_native.nrUpdate;
    vorel_native.nrUpdate = function (buffer) {
        ++flushes;
        return update.call(vorel_native, buffer);
    };
})();
)JS";

// The scene, built the way an engine mirrors its display tree.
constexpr const char* sceneScript = R"JS(
var N = vorel_native;
var S = N.NativeDisplayObject;
var children = new Map();
// The engine's display objects and bitmap data, which hold their native
// counterparts for as long as the engine uses them.
var engineObjects = [];
function add(parent, node) {
    var index = children.get(parent) || 0;
    parent.addChildAt(node.id, index);
    children.set(parent, index + 1);
}
function node(kind, parent, x, y) {
    var made = new S(kind);
    engineObjects.push(made);
    if (parent)
        add(parent, made);
    made.setX(x);
    made.setY(y);
    return made;
}
// An engine BitmapData over `source` (an image or a render surface).
function bitmapData(source) {
    var nativeData = new N.NativeBitmapData();
    engineObjects.push(nativeData);
    nativeData.$init();
    S.setSourceToNativeBitmapData(nativeData, source);
    return { source: source, $nativeBitmapData: nativeData };
}
function texture(data, size) {
    return { $bitmapData: data, $bitmapX: 0, $bitmapY: 0, $bitmapWidth: size, $bitmapHeight: size,
        $offsetX: 0, $offsetY: 0, $textureWidth: size, $textureHeight: size, $sourceWidth: size,
        $sourceHeight: size, $rotated: false };
}
function bitmap(parent, tex, x, y, scale) {
    var made = node(1, parent, x, y);
    made.setTexture(tex);
    made.setScaleX(scale);
    made.setScaleY(scale);
    return made;
}

// The screen is sized before native rendering starts.
N.nrResize(128, 80);
N.initNativeRender();
var stage = new S(13);
var imageTexture = texture(bitmapData(image), 8);
var maskData = bitmapData(image).$nativeBitmapData;
var maskedData = bitmapData(maskData).$nativeBitmapData;

// A container holding the image twice its size and a yellow square.
var group = node(0, stage, 4, 4);
bitmap(group, imageTexture, 0, 0, 2);
var square = node(8, group, 20, 2);
square.setBeginFill(0xffff00, 1);
square.setDrawRect(0, 0, 12, 12);
square.setEndFill();

// The image through a colour filter: red dropped, blue added.
var colourFilter = { type: 'colorTransform', $uniforms: {
    matrix: [0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], colorAdd: { x: 0, y: 0, z: 1, w: 0 } } };
S.createFilter(colourFilter);
S.setDataToFilter(colourFilter);
var filtered = bitmap(stage, imageTexture, 44, 4, 2);
filtered.setFilters([colourFilter]);

// A render surface drawn from a tree of its own, then shown by a bitmap.
var surface = new N.NativeRenderSurface(null, 16, 16, false);
var surfaceSource = node(0, null, 0, 0);
var surfaceImage = bitmap(surfaceSource, imageTexture, 0, 0, 2);
bitmap(stage, texture(bitmapData(surface), 16), 64, 4, 1);
function redrawSurface() {
    N.updateNativeRender();
    N.activateBuffer({ surface: surface });
    N.nrRenderDisplayObject2(surfaceSource.id, 0, 0);
    N.activateBuffer(null);
}

// Particles of the image moving right at 40 px/s, two at most, each living a second.
var emitter = node(10, stage, 44, 28);
emitter.setBitmapDataToParticle(imageTexture);
emitter.setStartToParticle([0, 4, 1, 8, 2, -1, 3, 2, 8, 40, 10, 1000, 12, 0, 14, 8, 16, 8, 26, 1, 28, 1]);

// A text field with a background.
var label = node(7, stage, 4, 56);
label.setTextFieldWidth(80);
label.setTextFieldHeight(20);
label.setFontSize(12);
label.setTextColor(0xffffff);
label.setBackground(true);
label.setBackgroundColor(0x800080);
label.setText('ab');

redrawSurface();

var pixels = new Uint8Array(128 * 80 * 4);
function frame() {
    N.updateNativeRender();
    N.nrRender();
    N.nrGetPixels(0, 0, 128, 80, pixels);
}
var sceneBuilt = true;
)JS";

// Where things are on the screen in one frame.
struct Layout {
    float groupX { 4 };
    float groupY { 4 };
    // The size of the image in the render surface shown at (64, 4).
    float surfaceImage { 16 };
    std::vector<std::array<float, 2>> particleCentres;
};

class NativeRenderSceneTest : public NativeRenderScreenTest {
protected:
    NativeRenderSceneTest()
        : NativeRenderScreenTest(W, H)
    {
    }
    void SetUp() override
    {
        NativeRenderScreenTest::SetUp();
        if (!HasFatalFailure())
            loadScripts();
    }
    // The engine's stand-ins and the built-in scripts of a web-page game.
    void loadScripts()
    {
        eval(engineScript);
        eval(flushCounter);
        static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        ASSERT_TRUE(bundle);
        for (BuiltinScriptId id : builtinScriptsForMode(0))
            m_context->scriptEngine->loadScript(bundle->script(id).text, bundle->script(id).sourceName, 0);
        ASSERT_EQ("function", evalString("typeof vorel_native.NativeDisplayObject"));
    }

    // The page's `image`: 8 x 8 texels, red top left, green top right, white below.
    void loadImage()
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Pixel& p = y >= 4 ? white : x < 4 ? red : green;
                texels.insert(texels.end(), p.begin(), p.end());
            }
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, texels.data(), 8, 8, length);
        const std::string url = "data:image/png;base64," + base64EncodeToString(png.get(), length);
        eval("var image = new Image(); image.src = '" + url + "';");
        drainUntil([&] { return evalString("image.complete") == "true"; }, "the image never loaded");
    }

    // Collects every script object nothing holds, as a busy game's heap
    // would sooner or later: what the scene keeps must not depend on luck.
    void collectGarbage()
    {
        clobberStack();
        JSGarbageCollect(ctx());
        JSSynchronousGarbageCollectForDebugging(ctx());
    }
    __attribute__((noinline)) static void clobberStack()
    {
        volatile char junk[16384];
        for (char& c : const_cast<char(&)[16384]>(junk))
            c = 0;
    }

    // Runs the engine's changes of one frame, lets the collector run, then
    // flushes, draws and reads the screen back; gives the flushes the frame made.
    int drawFrame(const std::string& changes)
    {
        eval(changes);
        collectGarbage();
        const double before = evalNumber("flushes");
        eval("frame();");
        return int(evalNumber("flushes") - before);
    }

    // The screen the script read last, rows top down.
    std::vector<Pixel> screen()
    {
        JSObjectRef array = JSValueToObject(ctx(), eval("pixels"), nullptr);
        const auto* bytes
            = array ? static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx(), array, nullptr)) : nullptr;
        std::vector<Pixel> out;
        if (!bytes) {
            ADD_FAILURE() << "no pixels were read";
            return std::vector<Pixel>(size_t(W * H), clear);
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t o = (size_t(H - 1 - y) * W + size_t(x)) * 4;
                out.push_back({ bytes[o], bytes[o + 1], bytes[o + 2], bytes[o + 3] });
            }
        return out;
    }

    using Judged = std::optional<Pixel>;
    // The image drawn `size` pixels wide at (left, top), its colours mapped by
    // `colours` (top left, top right, bottom). Nothing when (x, y) is outside
    // it; an unjudged pixel at its edges and where its colours meet.
    static std::optional<Judged> picture(
        float x, float y, float left, float top, float size, const std::array<Pixel, 3>& colours)
    {
        if (x < left - 1 || y < top - 1 || x > left + size + 1 || y > top + size + 1)
            return std::nullopt;
        const float half = size / 2;
        if (x < left + 1 || y < top + 1 || x > left + size - 1 || y > top + size - 1
            || std::abs(x - (left + half)) < 1.5f || std::abs(y - (top + half)) < 1.5f)
            return Judged();
        if (y >= top + half)
            return Judged(colours[2]);
        return Judged(x < left + half ? colours[0] : colours[1]);
    }
    // A rectangle of one colour, judged as a picture is.
    static std::optional<Judged> box(float x, float y, float left, float top, float width, float height, Pixel colour)
    {
        if (x < left - 1 || y < top - 1 || x > left + width + 1 || y > top + height + 1)
            return std::nullopt;
        if (x < left + 1 || y < top + 1 || x > left + width - 1 || y > top + height - 1)
            return Judged();
        return Judged(colour);
    }

    // Compares the screen with the scene at `layout`, the text field's box
    // aside (expectText judges it).
    void expectScene(const std::vector<Pixel>& pixels, const Layout& layout)
    {
        const std::array<Pixel, 3> plain { red, green, white };
        const std::array<Pixel, 3> filtered { blue, cyan, cyan };
        int mismatches = 0;
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const float x = float(px) + 0.5f;
                const float y = float(py) + 0.5f;
                std::vector<std::optional<Judged>> areas {
                    picture(x, y, layout.groupX, layout.groupY, 16, plain),
                    box(x, y, layout.groupX + 20, layout.groupY + 2, 12, 12, yellow),
                    picture(x, y, 44, 4, 16, filtered),
                    picture(x, y, 64, 4, layout.surfaceImage, plain),
                };
                for (const auto& centre : layout.particleCentres)
                    areas.push_back(picture(x, y, centre[0] - 4, centre[1] - 4, 8, plain));
                Judged expected = clear;
                for (const auto& area : areas)
                    if (area) {
                        expected = *area;
                        break;
                    }
                if (!expected || inTextBox(px, py, 1))
                    continue;
                const Pixel got = pixels[size_t(py * W + px)];
                bool same = true;
                for (size_t c = 0; c < 4; ++c)
                    same &= std::abs(got[c] - (*expected)[c]) <= 2;
                if (!same && mismatches++ < 8)
                    ADD_FAILURE() << "pixel " << px << "," << py << ": got " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3] << ", expected " << (*expected)[0] << " " << (*expected)[1] << " "
                                  << (*expected)[2] << " " << (*expected)[3];
            }
        EXPECT_EQ(0, mismatches);
        if (mismatches)
            printScreen(pixels);
    }

    // The screen as a map for a failure's message: '.' clear, 'p' the text
    // background, '#' other opaque colours, '?' anything partly transparent.
    static void printScreen(const std::vector<Pixel>& pixels)
    {
        std::string map;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Pixel& p = pixels[size_t(y * W + x)];
                map += p == clear ? '.' : p == purple ? 'p' : p[3] == 255 ? '#' : '?';
            }
            map += '\n';
        }
        std::cerr << map;
    }

    // The text field's box, widened by `margin`.
    static bool inTextBox(int x, int y, int margin)
    {
        return x >= textLeft - margin && x < textLeft + textWidth + margin && y >= textTop - margin
            && y < textTop + textHeight + margin;
    }
    // The field shows its background with the text's ink at its top left,
    // reaching as far as the text measures; around the ink only background.
    void expectText(const std::vector<Pixel>& pixels, double measured)
    {
        const auto isInk = [](const Pixel& p) {
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(p[c] - purple[c]) > 40)
                    return true;
            return false;
        };
        int left = W, right = -1, top = H, bottom = -1, ink = 0;
        for (int y = textTop; y < textTop + textHeight; ++y)
            for (int x = textLeft; x < textLeft + textWidth; ++x)
                if (isInk(pixels[size_t(y * W + x)])) {
                    ++ink;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GT(ink, 10) << "no text drawn";
        EXPECT_LE(left, textLeft + 4) << "the text does not start at the field's left";
        EXPECT_LE(top, textTop + 4) << "the text does not start at the field's top";
        EXPECT_LE(right, textLeft + measured + 2) << "ink past the text's width";
        EXPECT_GE(right, textLeft + measured - 4) << "the ink is not the whole text";
        EXPECT_LT(bottom, textTop + 16) << "ink below the first line";
        int mismatches = 0;
        for (int y = textTop; y < textTop + textHeight; ++y)
            for (int x = textLeft; x < textLeft + textWidth; ++x) {
                if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1)
                    continue;
                const Pixel& got = pixels[size_t(y * W + x)];
                bool same = true;
                for (size_t c = 0; c < 4; ++c)
                    same &= std::abs(got[c] - purple[c]) <= 2;
                if (!same && mismatches++ < 4)
                    ADD_FAILURE() << "text background at " << x << "," << y << ": " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3];
            }
        EXPECT_EQ(0, mismatches);
    }

    static constexpr int textLeft = 4;
    static constexpr int textTop = 56;
    static constexpr int textWidth = 80;
    static constexpr int textHeight = 20;
};

TEST_F(NativeRenderSceneTest, SceneBuiltThroughTheWriterDrawsFrameAfterFrame)
{
    LogCapture log;
    loadImage();
    eval(sceneScript);
    ASSERT_EQ("true", evalString("typeof sceneBuilt !== 'undefined'")) << log.text();
    EXPECT_EQ("", evalString("engineErrors.join()"));

    // Both uniforms of the colour filter reached the display list by name.
    const FilterRecord* filter = FilterTable::find(uint32_t(evalNumber("colourFilter.$id")));
    ASSERT_TRUE(filter);
    EXPECT_EQ(1u, filter->uniformIndex().count("matrix"));
    EXPECT_EQ(1u, filter->uniformIndex().count("colorAdd"));
    // A native bitmap as the source of another is its alpha mask.
    DisplayListHolder* holder = displayListHolder();
    ASSERT_TRUE(holder);
    const BitmapDataRecord* masked = holder->bitmapDataTable().find(int32_t(evalNumber("maskedData.$id")));
    ASSERT_TRUE(masked);
    EXPECT_EQ(int32_t(evalNumber("maskData.$id")), masked->alphaMaskId());

    // The first tick emits a particle at the emitter (4, 8) and moves it 4
    // pixels. The scene went when the surface was drawn: nothing is left to send.
    EXPECT_EQ(0, drawFrame("tick(100);"));
    {
        SCOPED_TRACE("first frame");
        expectScene(screen(), { 4, 4, 16, { { 44 + 8, 28 + 8 } } });
        expectText(screen(), evalNumber("N.nrGetTextWidth(label.id)"));
    }
    const double shortText = evalNumber("N.nrGetTextWidth(label.id)");

    // The container moves with both its children, the text grows, the
    // particle moves on, and the surface is drawn again with its image halved.
    EXPECT_EQ(1,
        drawFrame("surfaceImage.setScaleX(1); surfaceImage.setScaleY(1); redrawSurface();"
                  "group.setY(28); label.setText('abcdefgh'); tick(100);"))
        << "one flush a frame";
    const std::vector<Pixel> second = screen();
    const double longText = evalNumber("N.nrGetTextWidth(label.id)");
    EXPECT_GT(longText, shortText + 20);
    {
        SCOPED_TRACE("second frame");
        expectScene(second, { 4, 28, 8, { { 44 + 12, 28 + 8 } } });
        expectText(second, longText);
    }

    // Nothing changed: no flush, and the same screen.
    EXPECT_EQ(0, drawFrame("")) << "a frame without changes sends nothing";
    EXPECT_TRUE(screen() == second) << "the unchanged frame differs";

    // Four ticks on: the first particle is 24 pixels on from its start and
    // the second (due every 500 ms) came out on the last tick.
    drawFrame("tick(100); tick(100); tick(100); tick(100);");
    {
        SCOPED_TRACE("after four ticks");
        expectScene(screen(), { 4, 28, 8, { { 44 + 28, 28 + 8 }, { 44 + 8, 28 + 8 } } });
    }

    // Stopped with clear: the particles are gone from the next frame.
    drawFrame("emitter.setStopToParticle(true); tick(100);");
    {
        SCOPED_TRACE("stopped");
        expectScene(screen(), { 4, 28, 8, {} });
    }
    EXPECT_EQ(std::string::npos, log.text().find(":ERROR:")) << log.text();
    EXPECT_EQ(std::string::npos, log.text().find(":WARNING:")) << log.text();
}

TEST_F(NativeRenderSceneTest, TheNextContextDrawsTheSceneAfterOneDroppedWithoutAStop)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first context" : "next context");
        if (run == 1) {
            m_context.reset();
            startContext();
            loadScripts();
        }
        loadImage();
        eval(sceneScript);
        drawFrame("tick(100);");
        expectScene(screen(), { 4, 4, 16, { { 44 + 8, 28 + 8 } } });
        expectText(screen(), evalNumber("N.nrGetTextWidth(label.id)"));
    }
}

} // namespace
