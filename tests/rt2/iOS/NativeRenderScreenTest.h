// A runtime context of a web-page game with "nativeRender" on, started on a
// headless screen of its own on Mesa (nrRender draws into the screen's
// storage, nrGetPixels reads it) at canvas scale 1, with no built-in scripts
// loaded: what a test runs in it goes through eval.
#pragma once

#include "RecordingRuntime.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vorel::test {

class NativeRenderScreenTest : public ::testing::Test {
protected:
    NativeRenderScreenTest(int width, int height)
        : m_drawable(width, height)
    {
    }

    void SetUp() override
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        RuntimeOptions::set("nativeRender", "YES");
        m_savedScaleX = ScreenMetrics::getCanvasScaleFactorX();
        m_savedScaleY = ScreenMetrics::getCanvasScaleFactorY();
        ScreenMetrics::setCanvasScaleFactors(1, 1);
        m_services = std::make_shared<Services>();
        startContext();
    }
    // A new context on the screen (the test drops the old one first).
    void startContext()
    {
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        ASSERT_TRUE(static_cast<iOSGLContext&>(*m_context->glContext).attachDrawableStorage(m_drawable));
    }
    void TearDown() override
    {
        m_context.reset();
        m_services.reset();
        ScreenMetrics::setCanvasScaleFactors(m_savedScaleX, m_savedScaleY);
        RuntimeOptions::clear();
    }

    JSGlobalContextRef ctx() { return m_context->scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx(), eval(source), nullptr); }

    std::shared_ptr<iOSRuntimeServices> m_services;
    std::unique_ptr<iOSNativeContext> m_context;

private:
    // The runtime's services without built-in scripts of their own.
    class Services final : public iOSRuntimeServices {
    public:
        std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
    };

    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
    HeadlessDrawable m_drawable;
    float m_savedScaleX { 1 };
    float m_savedScaleY { 1 };
};

} // namespace vorel::test
