// A started platform context with its script engine and the recording
// services, for tests that drive vorel_native and the external interface
// through real scripts.
#pragma once

#include "RecordingRuntime.h"

#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/iOSNativeContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vorel::test {

class RunningContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        services = std::make_shared<RecordingServices>();
        context = std::make_unique<iOSNativeContext>(services, m_platform);
        context->init();
    }
    void TearDown() override
    {
        context.reset();
        services.reset();
        RuntimeOptions::clear();
    }

    // Drops the context and starts a new one on the same services, as the
    // next run of a game does.
    void restartContext()
    {
        context.reset();
        context = std::make_unique<iOSNativeContext>(services, m_platform);
        context->init();
    }

    JSGlobalContextRef ctx() { return context->scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = context->scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    // The script's text of the completion value of `source`.
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }

    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<iOSNativeContext> context;

private:
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

} // namespace vorel::test
