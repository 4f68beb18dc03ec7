// The display list's set-up functions in a started runtime with "nativeRender"
// on, on offscreen Mesa: the script makes and sizes the renderer and makes a
// render target active, a frame is recorded natively into it, and the script
// reads its pixels back through nrGetPixels. (The recording platform's screen
// has no drawable storage to read; the renderer's screen frames are read back
// in tests/rt2/render2d/displaylist.)
#include "RecordingRuntime.h"

#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/RenderTarget.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace {

class NativeRenderScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        RuntimeOptions::set("nativeRender", "YES");
        m_services = std::make_shared<iOSRuntimeServices>();
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        ASSERT_EQ("true", evalString("String(nativeRender)"));
    }
    void TearDown() override
    {
        m_image = {};
        m_context->stop(false);
        EXPECT_FALSE(currentOpenGLRenderer()) << "the runtime reset deletes the renderer";
        m_context.reset();
        m_services.reset();
        RuntimeOptions::clear();
    }

    std::string evalString(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        JSGlobalContextRef ctx = m_context->scriptEngine->globalContext();
        return jsValueToStdString(
            ctx, result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx));
    }

    // A bitmap data of one opaque pixel of `rgba` in the holder.
    uint32_t solidBitmap(DisplayListHolder& holder, std::array<uint8_t, 4> rgba)
    {
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, rgba.data(), 1, 1, length);
        m_image = Image::create();
        EXPECT_TRUE(m_image->setEncodedData(png.get(), length));
        m_image->fireLoadEvent(true);
        m_ref = holder.bitmapDataTable().create(nullptr);
        m_ref.record()->setSource(0, int32_t(m_image->imageId()));
        return m_ref.record()->id();
    }

    std::shared_ptr<iOSRuntimeServices> m_services;
    std::unique_ptr<iOSNativeContext> m_context;
    ObjectRef<Image> m_image;
    BitmapDataRefPtr m_ref;

private:
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

TEST_F(NativeRenderScriptTest, ScriptSetsUpTheRendererAndReadsAFrameBack)
{
    EXPECT_FALSE(currentOpenGLRenderer());
    evalString("vorel_native.nrInit(); vorel_native.nrResize(16, 16);");
    OpenGLRenderer* renderer = currentOpenGLRenderer();
    ASSERT_TRUE(renderer && renderer->gl());
    EXPECT_TRUE(m_context->nativeRendererReady) << "no canvas becomes the main canvas now";
    EXPECT_EQ(renderer->viewportWidth(), 16 * ScreenMetrics::getCanvasScaleFactorX());
    const uint32_t green = solidBitmap(*displayListHolder(), { 0, 255, 0, 255 });

    // Into a render target the script makes active: its left half green.
    RenderTarget target(*renderer->gl());
    evalString("vorel_native.nrActiveBuffer(" + std::to_string(target.id()) + ", 8, 4);");
    EXPECT_EQ(renderer->activeTarget(), &target);
    renderer->begin();
    renderer->commands().writeBindTarget(0, 0, 0); // the active target
    renderer->clear();
    renderer->pushQuad(false, 0, 0, 1, 1, 0, 0, 4, 4, 1, 1);
    renderer->commands().writeDraw(green, 0, 2);
    renderer->finish();
    EXPECT_EQ("0,255,0,255,0,255,0,255,0,0,0,0,0,0,0,0",
        evalString("var row = new Uint8Array(16); vorel_native.nrGetPixels(2, 1, 4, 1, row);"
                   "Array.prototype.join.call(row, ',')"));

    // Outside the target reads as zero; a rectangle whose end passes 2^31
    // reaches no further than GL can.
    const struct {
        const char* rectangle;
        const char* pixels;
    } outside[] = {
        { "-2, 1, 4, 1", "0,0,0,0,0,0,0,0,0,255,0,255,0,255,0,255" },
        { "2147483647, 0, 2, 2", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" },
        { "0, 2147483647, 2, 2", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" },
        { "2147483646, 2147483646, 2, 2", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" },
    };
    for (const auto& row : outside) {
        SCOPED_TRACE(row.rectangle);
        EXPECT_EQ(row.pixels,
            evalString(std::string("var read = new Uint8Array(16).fill(7); vorel_native.nrGetPixels(") + row.rectangle
                + ", read); Array.prototype.join.call(read, ',')"));
    }

    // A destination too short for the rectangle is refused and left alone.
    LogCapture capture;
    EXPECT_EQ("7,7,7",
        evalString("var small = new Uint8Array([7, 7, 7]); vorel_native.nrGetPixels(0, 0, 1, 1, small);"
                   "Array.prototype.join.call(small, ',')"));
    EXPECT_NE(capture.text().find("buffer size not big enough"), std::string::npos) << capture.text();
    evalString("vorel_native.nrActiveBuffer(0, 0, 0);");
    EXPECT_EQ(renderer->activeTarget(), nullptr);
}

} // namespace
