// The display list driven by scripts in a started runtime with "nativeRender"
// on: scripts make nodes, bitmap data, filters and a render buffer with the
// vorel_native classes, write command buffers through Int32, Float32 and
// Float64 views of one ArrayBuffer, run them with nrUpdate, draw with nrRender
// and read the screen back with nrGetPixels. References are computed here
// from the values the scripts sent.
#include "CollectGarbage.h"
#include "CommandWriterScript.h"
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
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/FontTextMeasurer.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/LogCapture.h"

#include <JavaScriptCore/JSTypedArray.h>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// Drives the display list with script-written command buffers and checks the drawn screen, query
// results, log messages and node lifetimes. A drawing test makes its image with loadImage, writes
// commands through w, applies them with w.flush() and calls the script's screen(), which draws and
// fills the pixels array. expectScreen then walks that array through at() and compares it with a
// function giving the expected colour at a pixel centre, often built on picture(). Commands sit in
// the buffer until the flush, so it must come before drawing. TearDown checks that the display
// list does not outlive the context.
constexpr int W = 64;
constexpr int H = 48;
using Pixel = std::array<int, 4>;
const Pixel red { 255, 0, 0, 255 };
const Pixel green { 0, 255, 0, 255 };
const Pixel clear { 0, 0, 0, 0 };

// The scene helpers over the command writer.
constexpr const char* writerScript = R"JS(
var w = new Writer(4096);
// A bitmap node showing the whole size x size bitmap data `data` under `parent`.
function bitmap(parent, data, size, x, y) {
    var node = new vorel_native.NrNode(1);
    w.i(3, parent.nativeId, node.nativeId, 1000).i(168, node.nativeId, data.nativeId);
    w.i(167, node.nativeId).f(0, 0, size, size, 0, 0, size, size, size, size).i(0);
    w.i(101, node.nativeId).f(x).i(102, node.nativeId).f(y);
    return node;
}
var pixels = new Uint8Array(64 * 48 * 4);
function screen() {
    vorel_native.nrRender();
    vorel_native.nrGetPixels(0, 0, 64, 48, pixels);
}
)JS";

class DisplayListScriptTest : public NativeRenderScreenTest {
protected:
    DisplayListScriptTest()
        : NativeRenderScreenTest(W, H)
    {
    }
    void SetUp() override
    {
        NativeRenderScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the scripts would still be evaluated after a failed start.
        if (HasFatalFailure())
            return;
        eval(commandWriterScript);
        // This script calls new Writer at once, so the script defining Writer has to run before
        // it.
        eval(writerScript);
    }
    void TearDown() override
    {
        NativeRenderScreenTest::TearDown();
        EXPECT_EQ(nullptr, displayListHolder()) << "stopping the context runs nrDestroy";
        EXPECT_EQ(nullptr, currentOpenGLRenderer());
    }

    // nrInit and the screen's size, then `name` = an image of size x size
    // texels coloured red left of `split` and green from it, loaded.
    void start() { eval("vorel_native.nrInit(); vorel_native.nrResize(64, 48);"); }
    // Encodes the texels as PNG, hands them to a script Image as a data URL and waits for the
    // load. The name becomes a global of the script, which later scripts read, as in img.imageId.
    void loadImage(const std::string& name, int size, int split)
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Pixel& p = x < split ? red : green;
                texels.insert(texels.end(), p.begin(), p.end());
            }
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, texels.data(), size, size, length);
        const std::string url = "data:image/png;base64," + base64EncodeToString(png.get(), length);
        eval("var " + name + " = new vorel_native.Image(); " + name + ".loadByBase64('" + url + "');");
        // The load may finish after the eval has returned, so pending work is drained until the
        // image has a width.
        drainUntil([&] { return evalNumber(name + ".width") > 0; }, "the image never loaded");
    }

    // The screen the script read last with screen(), rows top down.
    Pixel at(int x, int y)
    {
        JSObjectRef array = JSValueToObject(ctx(), eval("pixels"), nullptr);
        const auto* bytes = static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx(), array, nullptr));
        // Row 0 of the array is the bottom of the screen: (4, 4) is read from ((48 - 1 - 4) * 64 +
        // 4) * 4 = 11024.
        const size_t offset = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return { bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3] };
    }
    // Compares every pixel whose centre `reference` decides.
    template <typename Reference> void expectScreen(Reference reference)
    {
        int mismatches = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Pixel (4, 4) is asked as (4.5, 4.5). An empty answer means the pixel is not
                // judged, which differs from clear, where all four channels must be near 0.
                const std::optional<Pixel> expected = reference(float(x) + 0.5f, float(y) + 0.5f);
                if (!expected)
                    continue;
                const Pixel got = at(x, y);
                bool same = true;
                for (size_t c = 0; c < 4; ++c)
                    same &= std::abs(got[c] - (*expected)[c]) <= 2;
                if (!same && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3] << ", expected " << (*expected)[0] << " " << (*expected)[1] << " "
                                  << (*expected)[2] << " " << (*expected)[3];
            }
        EXPECT_EQ(0, mismatches);
    }
    // A picture of `size` pixels at (left, top): red left of `split`, green
    // from it. Empty outside it; inside, empty at edges and the split, which
    // are not judged.
    using Judged = std::optional<Pixel>;
    // The outer optional says whether the picture claims the point, the inner one which colour it
    // must have there. Along a middle row with left 4, size 8 and split 4, centres 5.5 and 6.5
    // must be red, 9.5 and 10.5 green; 3.5, 4.5, 7.5, 8.5, 11.5 and 12.5 are not judged, and 2.5
    // and 13.5 are outside.
    static std::optional<Judged> picture(float x, float y, float left, float top, float size, float split)
    {
        if (x < left - 1 || y < top - 1 || x > left + size + 1 || y > top + size + 1)
            return std::nullopt;
        // Filtering may blend neighbouring colours in these bands, so no exact colour is asked
        // there.
        if (x < left + 1 || y < top + 1 || x > left + size - 1 || y > top + size - 1
            || std::abs(x - (left + split)) < 1.5f)
            return Judged();
        return Judged(x < left + split ? red : green);
    }
};

TEST_F(DisplayListScriptTest, ScriptBuiltSceneIsDrawnAndReadBack)
{
    start();
    loadImage("img", 8, 4);
    // Command 166 takes the data's id, then 0 with an image id or 1 with a render buffer id. The
    // second flush has to come before nrRenderDisplayObject2, since the source tree gets its
    // bitmap there, and nrActiveBuffer(0, 64, 48) turns drawing back to the screen before screen()
    // runs.
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        // Scaled twice at (4, 4): 16 x 16.
        var big = bitmap(stage, data, 8, 4, 4);
        w.i(104, big.nativeId).f(2).i(105, big.nativeId).f(2);
        // Uniform values of a filter: f64 runs, the first after a pad word.
        var filter = new vorel_native.NativeFilter();
        w.i(175, filter.nativeId, 2).d(0.5, 0.25);
        // Turned a quarter about its centre at (30, 8): the red half lands on top.
        var turned = bitmap(stage, data, 8, 30, 8);
        w.i(103, turned.nativeId).f(90).i(116, turned.nativeId).f(4).i(117, turned.nativeId).f(4);
        w.flush();
        // A render buffer drawn from its own tree, then shown by a bitmap at (40, 28).
        var buffer = new vorel_native.NativeRenderBuffer();
        var source = new vorel_native.NrNode(0);
        var inside = bitmap(source, data, 8, 0, 0);
        w.i(104, inside.nativeId).f(2).i(105, inside.nativeId).f(2);
        var shown = new vorel_native.NativeBitmapData();
        w.i(166, shown.nativeId, 1, buffer.nativeId);
        bitmap(stage, shown, 16, 40, 28);
        w.flush();
        vorel_native.nrActiveBuffer(buffer.nativeId, 16, 16);
        vorel_native.nrRenderDisplayObject2(source.nativeId, 0, 0);
        vorel_native.nrActiveBuffer(0, 64, 48);
        screen();
    )JS");
    EXPECT_GT(evalNumber("buffer.nativeId"), 0);
    expectScreen([](float x, float y) -> std::optional<Pixel> {
        // The two pictures and the turned one lie apart even with their margins, so the order of
        // the tests does not matter. Returning *area passes an unjudged band on as empty.
        for (const auto& area : { picture(x, y, 4, 4, 16, 8), picture(x, y, 40, 28, 16, 8) })
            if (area)
                return *area;
        // The turned image spans (26..34, 4..12); its x axis runs down the screen.
        if (x > 25 && x < 35 && y > 3 && y < 13) {
            // The turned picture's split is the line y = 8, so centres 7.5 and 8.5 are skipped
            // along with the edges.
            if (x < 27 || x > 33 || y < 5 || y > 11 || std::abs(y - 8) < 1)
                return std::nullopt;
            return y < 8 ? red : green;
        }
        return clear;
    });
}

TEST_F(DisplayListScriptTest, ASizeGivenBeforeInitSizesTheScreenItMakes)
{
    // start() is not used because it makes these two calls in the other order; here the size has
    // to be kept until nrInit makes the screen.
    eval("vorel_native.nrResize(64, 48); vorel_native.nrInit();");
    ASSERT_TRUE(currentOpenGLRenderer());
    loadImage("img", 8, 4);
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        bitmap(stage, data, 8, 10, 12);
        w.flush();
        screen();
    )JS");
    expectScreen([](float x, float y) -> std::optional<Pixel> {
        const std::optional<Judged> area = picture(x, y, 10, 12, 8, 4);
        return area ? *area : clear;
    });
}

TEST_F(DisplayListScriptTest, RenderDisplayObjectScalesAndMovesOneNode)
{
    start();
    loadImage("img", 8, 4);
    // The offset is scaled too: 2 * 2 = 4 pixels to the left. The picture is 16 wide, so in the
    // buffer red covers x from -4 to 4 and green from 4 to 12, and 12 to 16 stays empty.
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        var source = new vorel_native.NrNode(0);
        bitmap(source, data, 8, 0, 0);
        var buffer = new vorel_native.NativeRenderBuffer();
        var shown = new vorel_native.NativeBitmapData();
        w.i(166, shown.nativeId, 1, buffer.nativeId);
        bitmap(stage, shown, 16, 40, 28);
        w.flush();
        // Scale 2 with the offset (2, 0): the picture starts 4 pixels left of the buffer.
        vorel_native.nrActiveBuffer(buffer.nativeId, 16, 16);
        vorel_native.nrRenderDisplayObject(source.nativeId, 2, true, 2, 0, 99, 99);
        vorel_native.nrActiveBuffer(0, 64, 48);
        screen();
    )JS");
    expectScreen([](float x, float y) -> std::optional<Pixel> {
        if (x < 39 || y < 27 || x > 57 || y > 45)
            return clear;
        // The buffer is shown from x = 40, which puts the two colour changes at 44 and 52 on the
        // screen; pixels near them and near the buffer's edges are not judged.
        if (x < 41 || y < 29 || x > 55 || y > 43 || std::abs(x - 44) < 1.5f || std::abs(x - 52) < 1.5f)
            return std::nullopt;
        return x < 44 ? red : x < 52 ? green : clear;
    });
}

TEST_F(DisplayListScriptTest, QueriesAnswerForNodesAndNeutrallyForOtherIds)
{
    start();
    LogCapture capture;
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var node = new vorel_native.NrNode(1);
        w.i(3, stage.nativeId, node.nativeId, 0).i(101, node.nativeId).f(10);
        w.flush();
        var unknown = new vorel_native.NrNode(5);
    )JS");
    EXPECT_EQ("10.000000,0.000000", evalString("vorel_native.nrLocalToGlobal(node.nativeId, 0, 0)"));
    EXPECT_EQ("-10.000000,3.000000", evalString("vorel_native.nrGlobalToLocal(node.nativeId, 0, 3)"));
    // An unknown id gives the bare text 0,0 without the six decimals, so it can be told from a
    // real answer of zero.
    EXPECT_EQ("0,0", evalString("vorel_native.nrLocalToGlobal(9999, 1, 1)"));
    EXPECT_EQ(0, evalNumber("unknown.nativeId"));
    EXPECT_NE(std::string::npos, capture.text().find(":ERROR:create unknown type(5) node"));
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextWidth(node.nativeId)")) << "a bitmap is no text field";
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextFieldHeight(9999)"));
    EXPECT_EQ(std::string::npos, capture.text().find("no displaylist")) << "no message while there is one";

    eval("vorel_native.nrSetCustomFont('game', 'a.ttf'); vorel_native.nrSetCustomFont('game', 'b.ttf');");
    ASSERT_TRUE(findCustomFont("game"));
    EXPECT_EQ("b.ttf", *findCustomFont("game"));

    eval("vorel_native.nrSendTextFieldData(node.nativeId, 'text')");
    EXPECT_NE(std::string::npos, capture.text().find(":ERROR:sendTextFieldData DEPRECATE TEXTFIELD INTERFACE !! "));
    EXPECT_EQ("10.000000,0.000000", evalString("vorel_native.nrLocalToGlobal(node.nativeId, 0, 0)"))
        << "nrSendTextFieldData changed nothing";
}

TEST_F(DisplayListScriptTest, TextQueriesMeasureThroughTheFontSystem)
{
    start();
    LogCapture capture;
    // The word after the field's id counts the value words: 1 for a float, 2 for 'Hello', whose 5
    // bytes and NUL take floor(5 / 4) + 1 = 2 words.
    eval(R"JS(
        var field = new vorel_native.NrNode(7);
        w.i(151, field.nativeId, 1, 0).f(20); // font size
        w.i(151, field.nativeId, 2, 10).s('Hello'); // text
        w.flush();
    )JS");
    auto* field = dynamic_cast<TextFieldNode*>(NodeTable::find(int32_t(evalNumber("field.nativeId"))));
    ASSERT_TRUE(field);
    // The expected width comes from a measurer of the test's own, given the same font path, size
    // and text as the field.
    FontTextMeasurer measurer;
    measurer.setFontPath(customFontPathOr(field->fontFamily()));
    measurer.setFontInfo(20, false, false);
    const double expected = measurer.measureText("Hello");
    // Without this, two widths of 0 would agree and the comparison would prove nothing.
    ASSERT_GT(expected, 0);
    EXPECT_DOUBLE_EQ(expected, evalNumber("vorel_native.nrGetTextWidth(field.nativeId)"));
    EXPECT_GT(evalNumber("vorel_native.nrGetTextHeight(field.nativeId)"), 0);
    EXPECT_EQ("", capture.text()) << "measured without complaint";
}

TEST_F(DisplayListScriptTest, BeforeInitTextQueriesWarnAndNothingIsMade)
{
    LogCapture capture;
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextWidth(1)"));
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextFieldWidth(1)"));
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextFieldHeight(1)"));
    EXPECT_EQ(-1, evalNumber("vorel_native.nrGetTextHeight(1)"));
    for (const char* query : { "getTextWidth", "getTextFieldWidth", "getTextFieldHeight", "getTextHeight" })
        EXPECT_NE(std::string::npos, capture.text().find(std::string(":WARNING:") + query + " no displaylist!"))
            << query;
    // Bitmap data and render buffers get the id -1 without a display list, while a node still gets
    // a positive one.
    EXPECT_EQ(-1, evalNumber("new vorel_native.NativeBitmapData().nativeId"));
    EXPECT_EQ(-1, evalNumber("new vorel_native.NativeRenderBuffer().nativeId"));
    EXPECT_GT(evalNumber("new vorel_native.NrNode(13).nativeId"), 0) << "a container, but no stage";
    eval("vorel_native.nrRender(); vorel_native.nrUpdate(new ArrayBuffer(64));");
    // With nrInit done and the stage gone, nrRender does log such a message, as the test that
    // deletes the stage shows.
    EXPECT_EQ(std::string::npos, capture.text().find("render root")) << "nothing to render without nrInit";
}

TEST_F(DisplayListScriptTest, FinalisedNodeDrawsInTheNextRenderAndIsGoneAfterIt)
{
    start();
    loadImage("img", 8, 8); // all red
    // The node's script object is held by a local variable and the function returns just the id,
    // so nothing in the script keeps the object alive. The flush inside puts the node on the stage
    // before that.
    const double id = evalNumber(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        (function () {
            var node = bitmap(stage, data, 8, 20, 20);
            w.flush();
            return node.nativeId;
        })();
    )JS");
    DisplayNode* node = NodeTable::find(int32_t(id));
    ASSERT_TRUE(node);
    // One collection may not be enough, as JavaScriptCore scans the stack conservatively and a
    // stale value there can keep the object; the loop gives up after ten rounds.
    for (int round = 0; round < 10 && node->handle(); ++round)
        collectGarbage(ctx());
    ASSERT_EQ(nullptr, node->handle()) << "the script object was collected";
    ASSERT_EQ(node, NodeTable::find(int32_t(id))) << "the node waits for the next render";

    const auto redSquare = [](float x, float y) -> std::optional<Pixel> {
        if (x < 19 || y < 19 || x > 29 || y > 29)
            return clear;
        if (x < 21 || y < 21 || x > 27 || y > 27)
            return std::nullopt;
        return red;
    };
    // This render deletes the node once it has drawn it, so the pointer must not be read from here
    // on; the later checks go by the id.
    eval("screen()");
    expectScreen(redSquare);
    EXPECT_EQ(nullptr, NodeTable::find(int32_t(id))) << "deleted at the end of that render";
    eval("screen()");
    expectScreen([](float, float) -> std::optional<Pixel> { return clear; });
}

TEST_F(DisplayListScriptTest, ChainsDeeperThanTheLimitAreRefused)
{
    static_assert(ContainerNode::maxDepth == 1000, "the script below counts on it");
    start();
    loadImage("img", 8, 4);
    LogCapture capture;
    // Each link takes 4 words, 4800 for 1200 nodes and more than the writer's 4096, hence the
    // flush past word 4000. Node 1001 is refused, so 1001 to 1200 form a separate chain of 200:
    // under 900 it would reach level 1100, under 700 just 900.
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        // nodes[k] would lie k levels below the stage: 1001 is refused and
        // starts a chain of its own.
        var nodes = [stage];
        for (var k = 1; k <= 1200; ++k) {
            var node = new vorel_native.NrNode(0);
            w.i(3, nodes[k - 1].nativeId, node.nativeId, 0);
            nodes.push(node);
            if (w.n > 4000)
                w.flush();
        }
        bitmap(nodes[999], data, 8, 4, 4); // at the limit: drawn
        bitmap(nodes[1000], data, 8, 40, 4); // past it: refused
        w.flush();
        // The 200-level chain of 1001 fits under 700 but not under 900.
        w.i(3, nodes[900].nativeId, nodes[1001].nativeId, 0).i(3, nodes[700].nativeId, nodes[1001].nativeId, 0);
        w.flush();
        screen();
    )JS");
    const std::string log = capture.text();
    size_t refusals = 0;
    for (size_t at = log.find("levels deep"); at != std::string::npos; at = log.find("levels deep", at + 1))
        ++refusals;
    // The three are nodes[1001] under nodes[1000], the bitmap under nodes[1000], and the chain
    // under nodes[900].
    EXPECT_EQ(3u, refusals) << log;
    EXPECT_NE(std::string::npos, log.find("would lie more than 1000 levels deep under node ")) << log;
    DisplayNode* moved = NodeTable::find(int32_t(evalNumber("nodes[1001].nativeId")));
    ASSERT_TRUE(moved);
    // The refused move under 900 does not hinder the next command, so the chain ends up under 700.
    EXPECT_EQ(static_cast<DisplayNode*>(moved->parent()), NodeTable::find(int32_t(evalNumber("nodes[700].nativeId"))));
    expectScreen([](float x, float y) -> std::optional<Pixel> {
        if (auto area = picture(x, y, 4, 4, 8, 4))
            return *area;
        return clear;
    });
}

TEST_F(DisplayListScriptTest, AMaskThatLeadsBackToItsNodeIsLeftOut)
{
    start();
    loadImage("img", 8, 4);
    LogCapture capture;
    // A bitmap masked by the container it lies in. The stage leaves a mask
    // out, but drawn on its own the container draws the bitmap, whose mask
    // draws the container again, without end.
    eval(R"JS(
        var stage = new vorel_native.NrNode(13);
        var data = new vorel_native.NativeBitmapData();
        w.i(166, data.nativeId, 0, img.imageId);
        var layer = new vorel_native.NrNode(0);
        w.i(3, stage.nativeId, layer.nativeId, 0);
        var masked = bitmap(layer, data, 8, 4, 4);
        w.i(131, masked.nativeId, layer.nativeId);
        w.flush();
        vorel_native.nrRenderDisplayObject2(layer.nativeId, 0, 0);
        vorel_native.nrRenderDisplayObject2(layer.nativeId, 0, 0);
    )JS");
    // The script draws the layer twice, so the second draw begins after one that had to be cut
    // short.
    EXPECT_NE(std::string::npos, capture.text().find("draws deep (a mask leading back?); left out")) << capture.text();
    // Nothing is left drawing: the next frame starts from an empty nesting.
    eval("w.i(131, masked.nativeId, -1); w.flush(); screen();");
    expectScreen([](float x, float y) -> std::optional<Pixel> {
        if (auto area = picture(x, y, 4, 4, 8, 4))
            return *area;
        return clear;
    });
}

TEST_F(DisplayListScriptTest, DeletingTheStageLeavesNothingToRender)
{
    start();
    // Command 140 deletes the stage when flush runs it; the script object lives on, but its id
    // then reads 0.
    eval("var stage = new vorel_native.NrNode(13); w.i(140, stage.nativeId); w.flush();");
    EXPECT_EQ(0, evalNumber("stage.nativeId")) << "the handle forgot its node";
    LogCapture capture;
    eval("vorel_native.nrRender()");
    // The display list itself still exists, so rendering gets as far as looking for its root and
    // reports that there is none.
    EXPECT_NE(std::string::npos, capture.text().find(":ERROR:customRender render root is nullptr"));
}

TEST_F(DisplayListScriptTest, StoppingTheContextTearsTheDisplayListDown)
{
    start();
    eval("vorel_native.nrSetCustomFont('game', 'a.ttf'); var stage = new vorel_native.NrNode(13);");
    // These show that there was something to tear down, without which the null checks below would
    // pass for nothing.
    ASSERT_TRUE(displayListHolder());
    ASSERT_TRUE(currentOpenGLRenderer());
    // Dropping the context inside the test runs nrDestroy before TearDown, so its effects can be
    // checked here.
    m_context.reset();
    EXPECT_EQ(nullptr, displayListHolder());
    EXPECT_EQ(nullptr, findCustomFont("game")) << "nrDestroy empties the custom font map";
}

} // namespace
