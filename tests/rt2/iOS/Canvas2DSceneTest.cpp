// The vector scene table (tests/rt2/render2d/vector-scene.json) drawn by a
// 2D context three ways in a started runtime: replayed from script through
// the binding, and written as GL batch commands 3001 to 3042 and run by a
// GLBatch. Both match the table's probes, and the batch gives the very same
// pixels as the binding.
#include "Canvas2DRuntime.h"

#include "rt2/base/Json.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/GLBatchCommandTable.h"
#include "tests/rt2/render2d/VectorSceneReplay.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <sstream>

using namespace vorel;
using namespace vorel::test;

namespace {

std::string jsColor(const JsonValue& value)
{
    return std::to_string(sceneColor(value));
}

// A gradient step's description as a JS expression of an ArrayBuffer view.
std::string jsGradient(const JsonValue& step)
{
    std::ostringstream js;
    js << "(function () { var floats = [";
    for (const JsonValue& v : step[2].GetArray())
        js << v.GetFloat() << ",";
    js << "]; var stops = [";
    for (const JsonValue& stop : step[3].GetArray())
        js << "[" << stop[0].GetFloat() << "," << sceneColor(stop[1]) << "],";
    js << "]; var buffer = new ArrayBuffer((floats.length + stops.length * 2) * 4);"
          "var f = new Float32Array(buffer), u = new Uint32Array(buffer);"
          "floats.forEach(function (v, i) { f[i] = v; });"
          "stops.forEach(function (s, i) { f[floats.length + 2 * i] = s[0]; u[floats.length + 2 * i + 1] = s[1]; });"
          "return f; })()";
    return js.str();
}

int32_t capCode(const JsonValue& value)
{
    const std::string cap = value.GetString();
    return cap == "round" ? 1 : cap == "square" ? 2 : 0;
}

// The scene as calls of the script class on the context `c`.
std::string sceneScript(const JsonValue& steps)
{
    std::ostringstream js;
    for (const JsonValue& step : steps.GetArray()) {
        const std::string op = step[0].GetString();
        auto n = [&](unsigned i) { return std::to_string(step[i].GetFloat()); };
        if (op == "setFillColor")
            js << "c.nativeSetFillStyle(" << jsColor(step[1]) << ");\n";
        else if (op == "setStrokeColor")
            js << "c.nativeSetStrokeStyle(" << jsColor(step[1]) << ");\n";
        else if (op == "setFillPaint" || op == "setStrokePaint")
            js << "c." << (op == "setFillPaint" ? "nativeSetFillStyle(" : "nativeSetStrokeStyle(")
               << (std::string(step[1].GetString()) == "radial" ? 1 : 0) << ", " << jsGradient(step) << ");\n";
        else if (op == "setLineWidth")
            js << "c.nativeSetLineWidth(" << n(1) << ");\n";
        else if (op == "setLineCap")
            js << "c.nativeSetLineCap(" << capCode(step[1]) << ");\n";
        else if (op == "setGlobalAlpha")
            js << "c.nativeSetGlobalAlpha(" << n(1) << ");\n";
        else if (op == "fillRect" || op == "rect" || op == "clearRect")
            js << "c." << op << "(" << n(1) << ", " << n(2) << ", " << n(3) << ", " << n(4) << ");\n";
        else if (op == "moveTo" || op == "lineTo")
            js << "c." << op << "(" << n(1) << ", " << n(2) << ");\n";
        else if (op == "arc")
            js << "c.nativeArc(" << n(1) << ", " << n(2) << ", " << n(3) << ", " << n(4) << ", " << n(5) << ", "
               << (step[6].GetBool() ? "true" : "false") << ");\n";
        else if (op == "beginPath" || op == "fill" || op == "stroke" || op == "clip" || op == "save" || op == "restore")
            js << "c." << op << "();\n";
        else
            ADD_FAILURE() << "unknown scene step " << op;
    }
    return js.str();
}

// The scene as batch commands for the context with batch id `id`. A gradient
// needs its buffer at once: the writer flushes and calls the context, as the
// script writer does; `runs` gets the command runs and the gradient steps in order.
struct BatchRun {
    std::vector<uint32_t> words;
    const JsonValue* gradientStep { nullptr };
};

std::vector<BatchRun> sceneBatch(const JsonValue& steps, uint32_t id)
{
    std::vector<BatchRun> runs(1);
    auto words = [&]() -> std::vector<uint32_t>& { return runs.back().words; };
    auto u = [&](uint32_t value) { words().push_back(value); };
    auto f = [&](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        words().push_back(bits);
    };
    u(GLBatchCommandId::selectContext);
    u(id);
    for (const JsonValue& step : steps.GetArray()) {
        const std::string op = step[0].GetString();
        auto n = [&](unsigned i) { return step[i].GetFloat(); };
        if (op == "setFillColor") {
            u(3029);
            u(sceneColor(step[1]));
        } else if (op == "setStrokeColor") {
            u(3032);
            u(sceneColor(step[1]));
        } else if (op == "setFillPaint" || op == "setStrokePaint") {
            runs.push_back({ {}, &step });
            runs.emplace_back();
        } else if (op == "setLineWidth") {
            u(3030);
            u(uint32_t(n(1)));
        } else if (op == "setLineCap") {
            u(3031);
            u(uint32_t(capCode(step[1])));
        } else if (op == "setGlobalAlpha") {
            u(3028);
            f(n(1));
        } else if (op == "fillRect" || op == "rect") {
            u(op == "fillRect" ? 3036 : 3037);
            for (unsigned i = 1; i <= 4; ++i)
                f(n(i));
        } else if (op == "clearRect") {
            u(3034);
            for (unsigned i = 1; i <= 4; ++i)
                u(uint32_t(int32_t(n(i))));
        } else if (op == "moveTo" || op == "lineTo") {
            u(op == "moveTo" ? 3013 : 3014);
            f(n(1));
            f(n(2));
        } else if (op == "arc") {
            u(3020);
            for (unsigned i = 1; i <= 5; ++i)
                f(n(i));
            u(step[6].GetBool() ? 1 : 0);
        } else if (op == "beginPath")
            u(3011);
        else if (op == "fill")
            u(3015);
        else if (op == "stroke")
            u(3017);
        else if (op == "clip")
            u(3035);
        else if (op == "save")
            u(3006);
        else if (op == "restore")
            u(3007);
        else
            ADD_FAILURE() << "unknown scene step " << op;
    }
    return runs;
}

class Canvas2DScene : public Canvas2DRuntimeTest {
protected:
    void SetUp() override
    {
        Canvas2DRuntimeTest::SetUp();
        m_scene = loadVectorScene();
        ASSERT_TRUE(m_scene && m_scene->IsObject()) << "vector-scene.json does not parse";
        m_width = (*m_scene)["width"].GetInt();
        m_height = (*m_scene)["height"].GetInt();
    }
    void expectProbes(const std::vector<uint8_t>& pixels)
    {
        for (const JsonValue& probe : (*m_scene)["probes"].GetArray()) {
            const int x = probe[0].GetInt();
            const int y = probe[1].GetInt();
            SCOPED_TRACE(testing::Message() << "probe " << x << "," << y);
            EXPECT_TRUE(pixelNear(pixelAt(pixels, uint32_t(m_width), x, y),
                { probe[2].GetInt(), probe[3].GetInt(), probe[4].GetInt(), probe[5].GetInt() }));
        }
    }

    std::optional<JsonDocument> m_scene;
    int m_width { 0 };
    int m_height { 0 };
};

TEST_F(Canvas2DScene, ReplayedFromScriptAndAsBatchCommands)
{
    CanvasRenderingContext2D* scripted = makeCanvas("c", m_width, m_height);
    ASSERT_TRUE(scripted);
    eval(sceneScript((*m_scene)["steps"]));
    const std::vector<uint8_t> fromScript = pixelsOf(*scripted);
    expectProbes(fromScript);

    CanvasRenderingContext2D* batched = makeCanvas("d", m_width, m_height);
    ASSERT_TRUE(batched);
    ObjectRef<GLBatch> batch = GLBatch::create();
    const uint32_t id = batch->getContextBatchId(batched);
    ASSERT_NE(0u, id);
    EXPECT_EQ(id, batch->getContextBatchId(batched)) << "a context keeps its id";
    for (const BatchRun& run : sceneBatch((*m_scene)["steps"], id)) {
        if (run.gradientStep) {
            // The gradient goes direct, as the script writer sends it.
            eval("d."
                + std::string(std::string((*run.gradientStep)[0].GetString()) == "setFillPaint"
                        ? "nativeSetFillStyle("
                        : "nativeSetStrokeStyle(")
                + (std::string((*run.gradientStep)[1].GetString()) == "radial" ? "1" : "0") + ", "
                + jsGradient(*run.gradientStep) + ");");
            continue;
        }
        batch->execute(run.words.data(), run.words.size() * 4, int32_t(run.words.size()));
    }
    const std::vector<uint8_t> fromBatch = pixelsOf(*batched);
    expectProbes(fromBatch);
    EXPECT_TRUE(fromScript == fromBatch) << "the batch draws the very same pixels";
}

// The same scene as the screen shows it: the main canvas's texture is handed
// to the screen's drawing buffer by the context's present step.
TEST_F(Canvas2DScene, MainCanvasIsPresentedOnTheScreen)
{
    CanvasRenderingContext2D* main = makeCanvas("c", m_width, m_height, true);
    ASSERT_TRUE(main);
    eval(sceneScript((*m_scene)["steps"]));
    EXPECT_TRUE(main->isInFrame());
    m_context->presentMainCanvas();
    EXPECT_FALSE(main->isInFrame()) << "the present step flushed the drawing";
    EXPECT_EQ(static_cast<GLContextOwner*>(main), m_context->glContext->owner());
    m_context->glContext->swapBuffers();
    for (const JsonValue& probe : (*m_scene)["probes"].GetArray()) {
        const int x = probe[0].GetInt();
        const int y = probe[1].GetInt();
        if (probe[5].GetInt() != 255)
            continue; // the screen shows colours only
        SCOPED_TRACE(testing::Message() << "probe " << x << "," << y);
        EXPECT_TRUE(pixelNear(screenPixel(x, y), { probe[2].GetInt(), probe[3].GetInt(), probe[4].GetInt(), 255 }));
    }
}

} // namespace

namespace {

// The 2D rows' own rules: drawImage's operand count and lookups, strings,
// and a context that is gone.
TEST_F(Canvas2DScene, BatchRowsOfThe2DContext)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 16, 16);
    ASSERT_TRUE(c);
    ObjectRef<GLBatch> batch = GLBatch::create();
    const uint32_t id = batch->getContextBatchId(c);
    auto f = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    auto run = [&](std::vector<uint32_t> words) {
        LogCapture capture;
        batch->execute(words.data(), words.size() * 4, int32_t(words.size()));
        return capture.text();
    };
    // An image id that names no image: a null image, logged; the run goes on.
    std::string log = run({ GLBatchCommandId::selectContext, id, 3027, 3, 424242, f(0), f(0), 3029, 0xff0000ffu, 3036,
        f(0), f(0), f(4), f(4) });
    EXPECT_NE(std::string::npos, log.find("nativeDrawImage: image is null")) << log;
    EXPECT_TRUE(pixelNear(pixel(*c, 1, 1), { 255, 0, 0, 255 }));
    // A count other than 3, 5 or 9 draws nothing and still skips 2 + n words.
    log = run({ 3027, 4, 0, f(0), f(0), f(0), 3029, 0x00ff00ffu, 3036, f(4), f(0), f(4), f(4) });
    EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
    EXPECT_TRUE(pixelNear(pixel(*c, 5, 1), { 0, 255, 0, 255 })) << "the run went on after it, on the same context";
    // Strings: the baseline word, then a text; setFontInfo's flags count only as exactly 1.
    std::vector<uint32_t> words { 3024 };
    const char middle[8] = "middle";
    uint32_t packed[2];
    std::memcpy(packed, middle, 8);
    words.insert(words.end(), { packed[0], packed[1], 3033, f(12), 2, 1 });
    run(words);
    EXPECT_EQ(3, c->textBaseline());
    // setWidth and setHeight (3041, 3042) resize without a flush.
    run({ 3041, 20, 3042, 10 });
    EXPECT_EQ(20u, c->width());
    EXPECT_EQ(10u, c->height());
    // A context that is gone frees its id: a later select fails.
    eval("c = null; cCanvas = null;");
    ObjectRef<GLBatch> other = GLBatch::create();
    {
        ObjectRef<CanvasRenderingContext2D> owned = CanvasRenderingContext2D::create(runtime(), 4, 4);
        const uint32_t ownedId = other->getContextBatchId(owned.get());
        EXPECT_NE(0u, ownedId);
        EXPECT_EQ(0u, other->getContextBatchId(nullptr));
        owned.reset();
        std::vector<uint32_t> select { GLBatchCommandId::selectContext, ownedId, 3006 };
        LogCapture capture;
        other->execute(select.data(), select.size() * 4, int32_t(select.size()));
        EXPECT_NE(std::string::npos, capture.text().find("glbatch: gl context is lost"));
    }
}

} // namespace
