// A fresh global context per test, probed like the engine's set-up does, and
// torn down like the engine's teardown, so that no process-wide list carries
// objects from one test into the next.
#pragma once

#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <gtest/gtest.h>
#include <string>

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);

namespace vorel::test {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override { stop(); }

    void start(const EngineCapabilities& capabilities)
    {
        m_context = JSGlobalContext(Adopt, JSGlobalContextCreate(nullptr));
        ScriptPropertyName::createAll();
        probeValueEncoding(ctx(), capabilities);
        releaseAllHandedOverObjects();
        resetHandOverFrame();
    }
    void stop()
    {
        unbindAllScriptObjects();
        resetAllHolders();
        releaseAllHandedOverObjects();
        setScriptExceptionReporter(nullptr);
        m_context.reset();
    }
    void restart(const EngineCapabilities& capabilities)
    {
        stop();
        start(capabilities);
    }

    JSGlobalContextRef ctx() const { return m_context.get(); }
    JSObjectRef global() const { return JSContextGetGlobalObject(ctx()); }

    // The completion value of `source`; fails the test when it throws.
    JSValueRef eval(const std::string& source)
    {
        JSString script(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(ctx(), script.get(), nullptr, nullptr, 0, &exception);
        EXPECT_EQ(nullptr, exception) << source << ": " << formatJSException(ctx(), exception);
        return result;
    }
    JSObjectRef evalObject(const std::string& source) { return const_cast<JSObjectRef>(eval(source)); }
    bool evalBool(const std::string& source) { return JSValueToBoolean(ctx(), eval(source)); }
    void setGlobal(const char* name, JSValueRef value)
    {
        JSString string(name);
        JSObjectSetProperty(ctx(), global(), string.get(), value, kJSPropertyAttributeNone, nullptr);
    }

private:
    JSGlobalContext m_context;
};

} // namespace vorel::test
