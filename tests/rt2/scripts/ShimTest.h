// A fresh script context per test with the fake runtime as vorel_native and
// the built-in scripts evaluated from the real inflated bundle, the way the
// launch does it.
#pragma once

#include "FakeRuntime.h"

#include "rt2/scripts/BuiltinScriptBundle.h"
#include "tests/rt2/bindings/ScriptTestContext.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace vorel::test {

class ShimTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        setScriptExceptionReporter(
            [this](JSContextRef ctx, JSValueRef exception) { m_reports.push_back(formatJSException(ctx, exception)); });
        m_runtime = FakeRuntime::create();
    }
    void TearDown() override
    {
        m_runtime.reset();
        ScriptTest::TearDown();
    }

    // Puts vorel_native in place for `mode`; `setup` runs before the scripts.
    void startRuntime(int32_t mode, const std::string& setup = {})
    {
        m_runtime->install(ctx(), mode);
        if (!setup.empty())
            eval(setup);
    }
    // Evaluates one built-in script under its source name; fails the test when it throws.
    void evaluate(BuiltinScriptId id)
    {
        static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        ASSERT_TRUE(bundle);
        const BuiltinScript script = bundle->script(id);
        JSString source(script.text.data());
        JSString name(script.sourceName);
        JSValueRef exception = nullptr;
        JSEvaluateScript(ctx(), source.get(), nullptr, name.get(), 1, &exception);
        ASSERT_EQ(nullptr, exception) << script.sourceName << ": " << formatJSException(ctx(), exception);
    }
    // Mode 0 with the window/document shim, as most tests need it; the fake
    // page natives go in first, so that `setup` can replace any of them.
    void startWindowShim(const std::string& setup = {})
    {
        startRuntime(0, std::string(FakeRuntime::pageNatives) + setup);
        evaluate(BuiltinScriptId::XmlParser);
        evaluate(BuiltinScriptId::WindowShim);
    }
    std::string evalString(const std::string& source)
    {
        JSValueRef value = eval(source);
        JSString text(Adopt, JSValueToStringCopy(ctx(), value, nullptr));
        std::string result(JSStringGetMaximumUTF8CStringSize(text.get()), '\0');
        result.resize(JSStringGetUTF8CString(text.get(), result.data(), result.size()) - 1);
        return result;
    }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx(), eval(source), nullptr); }

    ObjectRef<FakeRuntime> m_runtime;
    std::vector<std::string> m_reports;
};

#ifdef VOREL_SHIM_SOURCE_DIR
// The source of one shim module, `name` relative to the shim's script folder
// and without ".js", for tests that bundle modules on their own.
inline std::string shimModuleSource(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(file.good()) << name;
    return text.str();
}
#endif

} // namespace vorel::test
