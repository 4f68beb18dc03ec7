// A display-list scene built by a script in a started runtime with
// "nativeRender" on: vector graphics, text fields, a blurred node, a masked
// container and a scrolled list, drawn with nrRender and read back with
// nrGetPixels; then one text changes and the frame is drawn again.
#include "CommandWriterScript.h"
#include "NativeRenderScreenTest.h"
#include "RecordingRuntime.h"

#include "platform/eagl/HeadlessDrawable.h"

#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <JavaScriptCore/JSTypedArray.h>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// Builds one scene of shapes, text, a blur, a mask and a scroll rectangle from a script and checks
// chosen pixels of it, then changes a single text and checks that no other field is rasterised
// again. The script fills the command buffer, flush applies it to the nodes, and the script's
// screen() draws and copies the picture into its pixels array. The C++ screen() turns that array
// into rows from the top, and find() reaches the node objects behind the script's variables, so
// that their dirty flags can be read between flush and render.
constexpr int W = 64;
// The scene script repeats 64 and 48 as plain numbers for the resize, the read-back and the size
// of its array, so a new size must be changed there too.
constexpr int H = 48;
using Pixel = std::array<int, 4>;

// The scene, written through the command writer.
constexpr const char* sceneScript = R"JS(
var w = new Writer(4096);
function node(kind, parent, x, y) {
    var made = new vorel_native.NrNode(kind);
    w.i(3, parent.nativeId, made.nativeId, 1000).i(101, made.nativeId).f(x).i(102, made.nativeId).f(y);
    return made;
}
function rect(parent, colour, x, y, width, height) {
    var g = node(8, parent, x, y);
    w.i(152, g.nativeId, colour).f(1).i(156, g.nativeId).f(0, 0, width, height);
    return g;
}
function text(parent, x, y, width, height, background, value) {
    var t = node(7, parent, x, y);
    w.i(151, t.nativeId, 1, 3).f(width).i(151, t.nativeId, 1, 4).f(height);
    w.i(151, t.nativeId, 1, 0).f(10).i(151, t.nativeId, 1, 2, 0xFFFFFF);
    w.i(151, t.nativeId, 1, 24, 1).i(151, t.nativeId, 1, 25, background);
    setText(t, value);
    return t;
}
function setText(t, value) {
    w.i(151, t.nativeId, (value.length >> 2) + 1, 10).s(value);
}
var pixels = new Uint8Array(64 * 48 * 4);
function screen() {
    vorel_native.nrRender();
    vorel_native.nrGetPixels(0, 0, 64, 48, pixels);
}

vorel_native.nrInit();
vorel_native.nrResize(64, 48);
var stage = new vorel_native.NrNode(13);
// Drawn first, so that a raster of anything after it would change the 2D context's size.
var changing = text(stage, 0, 14, 30, 12, 0x00FF00, "one");
var red = rect(stage, 0xFF0000, 0, 0, 16, 8);
var label = text(stage, 20, 0, 40, 12, 0x0000FF, "A");
// A white square blurred along x through one padded target.
var blurred = rect(stage, 0xFFFFFF, 44, 18, 8, 8);
var blur = new vorel_native.NativeFilter();
w.i(174, blur.nativeId, 2).s("").s("").s("blur ");
w.i(175, blur.nativeId, 3).d(2, 5, 0);
w.i(136, blur.nativeId).f(4, 4, 4, 4);
w.i(134, blurred.nativeId, 1, blur.nativeId);
// A red 16 x 16 square masked by the left half.
var masked = node(0, stage, 0, 30);
rect(masked, 0xFF0000, 0, 0, 16, 16);
var mask = rect(stage, 0xFFFFFF, 0, 30, 8, 16);
w.i(131, masked.nativeId, mask.nativeId);
// A list scrolled by 2, clipped to 12 x 12 at (24, 30).
var list = node(0, stage, 24, 30);
rect(list, 0xFF0000, 0, 0, 30, 30);
w.i(128, list.nativeId).f(2, 2, 12, 12);
w.flush();
screen();
)JS";

class DisplayListEffectsScriptTest : public NativeRenderScreenTest {
protected:
    DisplayListEffectsScriptTest()
        : NativeRenderScreenTest(W, H)
    {
    }
    void TearDown() override
    {
        // The null check lets TearDown run when no context was made.
        if (m_context)
            m_context->stop(false);
        NativeRenderScreenTest::TearDown();
    }

    // The screen the script read last, rows top down.
    std::vector<Pixel> screen()
    {
        // pixels is one array that each run of the script's screen() overwrites, so the values are
        // copied out here; that is how the first frame survives the second.
        JSObjectRef array = JSValueToObject(ctx(), eval("pixels"), nullptr);
        const auto* bytes = static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx(), array, nullptr));
        std::vector<Pixel> out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The read-back has its bottom row first: y = 0 at the top takes row 47, which
                // starts at byte 47 * 64 * 4 = 12032.
                const size_t o = (size_t(H - 1 - y) * W + size_t(x)) * 4;
                out.push_back({ bytes[o], bytes[o + 1], bytes[o + 2], bytes[o + 3] });
            }
        return out;
    }
    // The name is that of a global variable of the scene script. A node of another class than Node
    // gives null, so the result has to be checked before use.
    template <typename Node> Node* find(const std::string& name)
    {
        return dynamic_cast<Node*>(NodeTable::find(uint32_t(evalNumber(name + ".nativeId"))));
    }
};

TEST_F(DisplayListEffectsScriptTest, MixedSceneDrawsAndRedrawsOnlyTheChangedText)
{
    eval(commandWriterScript);
    eval(sceneScript);
    const std::vector<Pixel> first = screen();
    auto at = [&](const std::vector<Pixel>& s, int x, int y) { return s[size_t(y * W + x)]; };
    const Pixel red { 255, 0, 0, 255 };
    const Pixel clear { 0, 0, 0, 0 };
    EXPECT_EQ(at(first, 8, 4), red) << "graphics";
    EXPECT_EQ(at(first, 18, 4), clear);
    EXPECT_EQ(at(first, 58, 10), (Pixel { 0, 0, 255, 255 })) << "text field background";
    EXPECT_EQ(at(first, 28, 24), (Pixel { 0, 255, 0, 255 })) << "the changing field's background";
    EXPECT_EQ(at(first, 4, 38), red) << "inside the mask";
    // (12, 38) lies in the 16-pixel red square but right of the mask, which ends at x = 8.
    EXPECT_EQ(at(first, 12, 38), clear) << "outside the mask";
    EXPECT_EQ(at(first, 30, 36), red) << "inside the scroll rectangle";
    EXPECT_EQ(at(first, 38, 36), clear) << "past the scroll rectangle";
    // Scrolling by 2 moves the square's top to y = 28, so without the clip at y = 30 this pixel
    // would be red.
    EXPECT_EQ(at(first, 30, 29), clear) << "above the scroll rectangle";
    // The blur spreads the 8-pixel square: its middle loses some alpha to the
    // sides, and the sides gain some past the square.
    const int blurMiddle = at(first, 48, 22)[3];
    // The square covers x from 44 to 52, so x = 42 lies outside it. The limits below are loose:
    // they ask for a spread, not for exact blur weights.
    const int blurEdge = at(first, 42, 22)[3];
    EXPECT_GT(blurMiddle, 128) << "the blurred square's middle";
    EXPECT_LT(blurMiddle, 250);
    EXPECT_GT(blurEdge, 10) << "the blur spreads past the square";
    EXPECT_LT(blurEdge, blurMiddle - 20);
    EXPECT_EQ(at(first, 48, 27), clear) << "a blur along x only";

    auto* changing = find<TextFieldNode>("changing");
    auto* label = find<TextFieldNode>("label");
    auto* graphics = find<GraphicsNode>("red");
    ASSERT_TRUE(changing && label && graphics);
    eval("setText(changing, 'two'); w.flush();");
    // flush ran the commands but nothing is drawn yet, so the flag still shows what the next frame
    // has to rasterise.
    EXPECT_NE(changing->rasterDirty(), 0u);
    EXPECT_EQ(label->rasterDirty(), 0u);
    EXPECT_FALSE(graphics->pathsChanged());
    eval("screen();");
    const std::vector<Pixel> second = screen();
    EXPECT_EQ(changing->rasterDirty(), 0u);
    // The changing field was the only raster of the frame: the 2D context
    // still has its size, though it is the first node drawn.
    const DisplayRect& box = changing->textBounds();
    CanvasRenderingContext2D* context = currentOpenGLRenderer()->get2dContext();
    ASSERT_TRUE(context);
    // The label's field is 40 wide and this one 30, so a second raster of the label would leave
    // another size here.
    EXPECT_EQ(context->width(), uint32_t(box.width - box.x));
    EXPECT_EQ(context->height(), uint32_t(box.height - box.y));

    int changed = 0;
    int mismatches = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The field sits at (0, 14) and is 30 x 12, so it covers x 0 to 29 and y 14 to 25.
            const bool inField = x < 30 && y >= 14 && y < 26;
            if (inField) {
                changed += at(first, x, y) != at(second, x, y);
            } else if (at(first, x, y) != at(second, x, y) && mismatches++ < 5) {
                // The counter goes up for every mismatch, while messages stop after five.
                ADD_FAILURE() << "pixel " << x << "," << y << " changed outside the changed field";
            }
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(changed, 10) << "the new text is drawn";
}

} // namespace
