// A started runtime on offscreen Mesa for the 2D canvas tests: the platform's
// services with the page document (no built-in scripts), a screen with
// headless storage, and helpers that make 2D contexts through vorel_native and
// read their pixels back.
#pragma once

#include "RecordingRuntime.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

using Pixel = std::array<int, 4>;

class Canvas2DServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

class Canvas2DRuntimeTest : public ::testing::Test {
protected:
    static constexpr int screenWidth = 64;
    static constexpr int screenHeight = 64;

    void SetUp() override
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        RuntimeOptions::set("nativeGLBatch", m_nativeGLBatch ? "YES" : "NO");
        m_services = std::make_shared<Canvas2DServices>();
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        auto& screen = static_cast<iOSGLContext&>(*m_context->glContext);
        ASSERT_TRUE(screen.attachDrawableStorage(m_drawable));
        ScreenMetrics::setViewSize(float(m_drawable.width()), float(m_drawable.height()), 1);
    }
    void TearDown() override
    {
        // stop() clears the process-wide font caches and text texture, as the
        // player's stop does, so the next test starts on fresh GL contexts.
        if (m_context)
            m_context->stop(false);
        m_context.reset();
        m_services.reset();
        RuntimeOptions::clear();
    }

    NativeContext& runtime() { return *m_context; }
    JSGlobalContextRef ctx() { return m_context->scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    template <typename T> T* nativeOfScript(const std::string& expression)
    {
        JSValueRef value = eval(expression);
        return JSValueIsObject(ctx(), value) ? nativeOf<T>(JSValueToObject(ctx(), value, nullptr)) : nullptr;
    }

    // A canvas of `width` x `height` from vorel_native.createCanvas and its 2D
    // context, kept in the script globals `name` (the context) and
    // `name + "Canvas"`.
    CanvasRenderingContext2D* makeCanvas(const std::string& name, int width, int height, bool main = false)
    {
        eval("var " + name + "Canvas = vorel_native.createCanvas(" + (main ? "true" : "false") + ");" + name
            + "Canvas.width = " + std::to_string(width) + "; " + name + "Canvas.height = " + std::to_string(height)
            + "; var " + name + " = vorel_native.getContext(" + name + "Canvas, 0, 7);");
        auto* context = nativeOfScript<CanvasRenderingContext2D>(name);
        EXPECT_TRUE(context) << name << " is no 2D context";
        return context;
    }

    // Every pixel of `context`, top row first, as getImageData reads them.
    static std::vector<uint8_t> pixelsOf(CanvasRenderingContext2D& context)
    {
        std::vector<uint8_t> pixels(size_t(context.width()) * context.height() * 4);
        EXPECT_TRUE(context.getImageData(0, 0, int32_t(context.width()), int32_t(context.height()), pixels));
        return pixels;
    }
    static Pixel pixelAt(const std::vector<uint8_t>& pixels, uint32_t width, int x, int y)
    {
        const size_t at = (size_t(y) * width + size_t(x)) * 4;
        return { pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3] };
    }
    static Pixel pixel(CanvasRenderingContext2D& context, int x, int y)
    {
        std::vector<uint8_t> one(4);
        EXPECT_TRUE(context.getImageData(x, y, 1, 1, one));
        return { one[0], one[1], one[2], one[3] };
    }
    // A pixel of the last presented screen frame, y from the top.
    Pixel screenPixel(int x, int y) const
    {
        const PresentedFrame& frame = m_drawable.lastPresentedFrame();
        const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
        return { frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2], frame.pixels[at + 3] };
    }

    // The option "nativeGLBatch" the runtime starts with.
    bool m_nativeGLBatch { false };
    std::shared_ptr<Canvas2DServices> m_services;
    std::unique_ptr<iOSNativeContext> m_context;
    // 64 x 64; a fixture may give it another size before SetUp().
    HeadlessDrawable m_drawable { screenWidth, screenHeight };

private:
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

// Each channel within `tolerance` of the expected value.
inline ::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 3)
{
    for (size_t c = 0; c < 4; ++c) {
        if (std::abs(actual[c] - expected[c]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << ", " << actual[3] << "), expected (" << expected[0] << ", "
                                                 << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace vorel::test
