// The script engine in a started context: exceptions and promise rejections
// are reported once and never stop the next script; the console hooks; the
// binding groups of each runtime mode.
#include "RecordingRuntime.h"

#include "rt2/base/Log.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/iOSNativeContext.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// vorel_native.uncaughtPromise(promise, reason) as the built-in scripts call it.
JSValueRef uncaughtPromise(
    JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    // Missing arguments become a null promise and an undefined reason, so a short call from script
    // never reads past argv.
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx))
        engine->uncaughtPromise(argc > 0 ? argv[0] : nullptr, argc > 1 ? argv[1] : JSValueMakeUndefined(ctx));
    return JSValueMakeUndefined(ctx);
}

// Each test gets a started context in mode 0. A test that needs another mode or the console view
// calls start again, which replaces both the context and the services.
class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override { start("0"); }
    void TearDown() override
    {
        // Handlers set by the tests capture a local vector by reference, and that vector is gone
        // by now. Dropping the handler first keeps anything logged during the teardown from
        // reaching it.
        setJSConsoleViewHandler(nullptr);
        m_context.reset();
        RuntimeOptions::clear();
    }

    // Can be called again within a test. The old context goes before the options it ran with are
    // cleared, and the new options are in place before the new context is built. The services are
    // new too, so records from the earlier run are not seen, and engine() and ctx() must be
    // fetched afresh.
    void start(const char* mode, bool toConsoleView = false)
    {
        m_context.reset();
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", mode);
        RuntimeOptions::set("jsConsole", toConsoleView ? "YES" : "NO");
        services = std::make_shared<RecordingServices>();
        m_context = std::make_unique<iOSNativeContext>(services, m_platform);
        m_context->init();
    }

    ScriptEngine& engine() { return *m_context->scriptEngine; }
    JSGlobalContextRef ctx() { return engine().globalContext(); }
    ScriptValue eval(const char* source, const char* url = "test.js") { return engine().evaluate(source, url); }
    // For sources that run to their end: a script that throws gives an Undefined result, with no
    // script value to convert.
    double evalNumber(const char* source) { return jsValueToDouble(ctx(), eval(source).jsValue()); }
    std::string evalString(const char* source) { return jsValueToStdString(ctx(), eval(source).jsValue()); }

    std::shared_ptr<RecordingServices> services;
    EventList m_platformEvents;
    // Takes m_platformEvents, so it has to be declared after it. m_context comes last and is
    // therefore destroyed before the platform it was given.
    RecordingPlatform m_platform { m_platformEvents };
    std::unique_ptr<iOSNativeContext> m_context;
};

TEST_F(ScriptEngineTest, ThrownErrorIsReportedWithItsStackAndTheNextScriptRuns)
{
    // The page's hook collects what it is handed, so the test can compare the three outlets of one
    // exception: the services' error report, the board log and onError.
    eval("var reported = []; vorel_native.onError = function (e) { reported.push(String(e)); };");
    ScriptValue result = eval("function inner() { throw new Error('boom'); }\n"
                              "function outer() { inner(); }\n"
                              "outer();",
        "game.js");
    EXPECT_EQ(ScriptValueType::Undefined, result.type());

    ASSERT_EQ(1u, services->jsErrors.size());
    const std::string& report = services->jsErrors[0];
    // The report holds the message and one indented "at" line for each function, with the script's
    // url, so inner and outer must both show up.
    EXPECT_NE(std::string::npos, report.find("Error: boom")) << report;
    EXPECT_NE(std::string::npos, report.find("    at inner (")) << report;
    EXPECT_NE(std::string::npos, report.find("    at outer (")) << report;
    EXPECT_NE(std::string::npos, report.find("game.js")) << report;
    EXPECT_EQ((std::vector<std::string> { "load game.js error", "Error: boom" }), services->boardLog);
    EXPECT_EQ("Error: boom", evalString("reported.join('|')"));

    // The exception must not linger in the engine: the next script gives its value and adds no
    // second report.
    EXPECT_EQ(42, evalNumber("6 * 7"));
    EXPECT_EQ(1u, services->jsErrors.size());
}

TEST_F(ScriptEngineTest, AnExceptionWhileReportingIsNotReportedAgain)
{
    // The hook throws while the first error is being reported. That second exception must neither
    // add a report nor call the hook again, which would recurse, so calls stays at 1.
    eval("var calls = 0; vorel_native.onError = function () { calls++; throw new Error('in report'); };");
    eval("throw new TypeError('first')");
    ASSERT_EQ(1u, services->jsErrors.size());
    EXPECT_NE(std::string::npos, services->jsErrors[0].find("TypeError: first"));
    EXPECT_EQ(1, evalNumber("calls"));

    // A guard left set after the nested exception would swallow this error, and the count would
    // stay at 1.
    eval("null.x");
    EXPECT_EQ(2u, services->jsErrors.size()) << "reporting works again after the guarded report";
}

TEST_F(ScriptEngineTest, UnhandledRejectionIsReportedOnce)
{
    JSObjectRef vorelNative = m_context->nativeObject->scriptObject();
    JSString name("uncaughtPromise");
    // Puts the native callback above on vorel_native, so that the script's tickPendingReject can
    // hand its rejections to the engine.
    JSObjectSetProperty(ctx(), vorelNative, name.get(),
        JSObjectMakeFunctionWithCallback(ctx(), name.get(), uncaughtPromise), kJSPropertyAttributeNone, nullptr);
    // The built-in scripts keep the pending rejections and hand each over once.
    eval("var errors = 0; vorel_native.onError = function () { errors++; };"
         "var pending = [];"
         "vorel_native.tickPendingReject = function () {"
         "  var list = pending; pending = [];"
         "  list.forEach(function (p) { vorel_native.uncaughtPromise(p.promise, p.reason); });"
         "};"
         "var reason = new Error('nope');"
         "pending.push({ promise: {}, reason: reason });");

    // The script swaps pending for an empty array before it walks the list. The first tick
    // therefore hands over the one rejection, and the two after it find nothing, which leaves a
    // single line in the board log.
    engine().tickPendingReject(true);
    engine().tickPendingReject(true);
    engine().tickPendingReject(false);

    EXPECT_EQ(std::vector<std::string> { "Uncaught (in promise): Error: nope" }, services->boardLog);
    EXPECT_TRUE(services->jsErrors.empty()) << "a rejection raises no \"@onJSError\"";
    EXPECT_EQ(0, evalNumber("errors")) << "a rejection raises no onError";
}

// The engine's own promises (an async function's) are not the shim's: their
// unhandled rejections come through the engine's rejection tracking, once
// the script's microtasks have run, and are reported as the shim's are.
TEST_F(ScriptEngineTest, AnEngineRejectionNobodyHandlesIsReported)
{
    // Three promises reject here. The first gets its catch and the second its then within the same
    // script, so both count as handled although the second was already rejected when its handler
    // came. Only the last boot() has none, so seen holds one entry.
    eval("var seen = []; vorel_native.onUncaughtReject = function (promise, reason) {"
         "  seen.push((promise instanceof Promise) + ' ' + reason.message);"
         "};"
         "async function boot() { await null; throw new Error('boot failed'); }"
         "var handled = boot(); handled.catch(function () {});"
         "var late = Promise.reject(new Error('handled in time')); late.then(null, function () {});"
         "boot();");
    EXPECT_EQ("true boot failed", evalString("seen.join('|')"));
    EXPECT_EQ(std::vector<std::string> { "Uncaught (in promise): Error: boot failed" }, services->boardLog);
    EXPECT_TRUE(services->jsErrors.empty()) << "a rejection raises no \"@onJSError\"";
}

TEST_F(ScriptEngineTest, SetUpPublishesTheEngineFacts)
{
    struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "typeof vorel_native", "object" },
        { "vorel_native.global === this", "true" },
        { "vorel_native.nativeConsole", "true" },
        { "vorel_native.jsengine", "jsc" },
        { "vorel_native.mode", "0" },
        { "nativeRender", "false" },
        { "vorel_native.nativeGLBatch", "false" },
        { "'internal' in vorel_native", "false" },
        { "vorel_native.textInput", "null" },
        { "vorel_native.DomParser", "null" },
    };
    // Each result is compared as text, so "null" for textInput and DomParser means the property
    // exists and holds null; a property that was absent would read "undefined".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(c.expected, evalString(c.expression));
    }
    // The engine can be found from its script context alone, which native callbacks such as
    // uncaughtPromise above depend on.
    EXPECT_EQ(&engine(), ScriptEngine::fromContext(ctx()));
}

TEST_F(ScriptEngineTest, MiniGameModeLeavesTheDocumentOut)
{
    services->events.clear();
    start("1");
    std::vector<std::string> bindings;
    for (const auto& event : services->events) {
        // Matches only at position 0, so this is a prefix test; the order in which the groups were
        // installed is kept and compared below.
        if (event.rfind("bindings ", 0) == 0)
            bindings.push_back(event);
    }
    EXPECT_EQ((std::vector<std::string> { "bindings 1", "bindings 2", "bindings 3", "bindings 4", "bindings 5",
                  "bindings 6", "bindings 7", "bindings 8" }),
        bindings);
    // Tests for the property itself, not its value: in mode 0 it is there and null, here it must
    // be missing altogether.
    EXPECT_EQ("false", evalString("'DomParser' in vorel_native"));
    EXPECT_EQ("1", evalString("vorel_native.mode"));
}

TEST_F(ScriptEngineTest, ConsoleRecordsGoToTheConsoleView)
{
    std::vector<std::string> records;
    setJSConsoleViewHandler([&records](std::string_view text) { records.emplace_back(text); });
    engine().enableConsole(true);
    EXPECT_EQ(std::vector<std::string> { "@enableConsole=true" }, services->nativeMessages);

    eval("vorel_native.encodeArgs = function () { return { a: Array.prototype.slice.call(arguments) }; };"
         "function fail() { console.error('bad', 1); }\n"
         "console.log();"
         "console.warn('careful');"
         "fail();");
    // Three console calls give two records, since console.log() without arguments produces none.
    ASSERT_EQ(2u, records.size());
    auto warn = parseJson(records[0]);
    ASSERT_TRUE(warn);
    EXPECT_STREQ("warn", (*warn)["type"].GetString());
    EXPECT_STREQ("careful", (*warn)["args"]["a"][0].GetString());
    // Of the two records only the error one carries a stack, and it has to name the calling
    // function, fail.
    EXPECT_FALSE(warn->HasMember("stack"));
    auto error = parseJson(records[1]);
    ASSERT_TRUE(error);
    EXPECT_STREQ("error", (*error)["type"].GetString());
    EXPECT_EQ(1, (*error)["args"]["a"][1].GetInt());
    ASSERT_TRUE(error->HasMember("stack"));
    EXPECT_NE(std::string::npos, std::string((*error)["stack"].GetString()).find("at fail")) << records[1];

    // Turning the console off again stops the records, so the count stays at 2.
    engine().enableConsole(false);
    eval("console.log('quiet')");
    EXPECT_EQ(2u, records.size());
}

TEST_F(ScriptEngineTest, UncaughtExceptionGoesToTheConsoleView)
{
    std::vector<std::string> records;
    setJSConsoleViewHandler([&records](std::string_view text) { records.emplace_back(text); });
    // Restarts with the jsConsole option on, so the view is fed without a call to enableConsole.
    // The handler set under the previous context stays in force across the restart.
    start("0", true);
    eval("throw new RangeError('far')");
    ASSERT_EQ(1u, records.size());
    auto record = parseJson(records[0]);
    ASSERT_TRUE(record);
    EXPECT_STREQ("error", (*record)["type"].GetString());
    // No encodeArgs is defined by this test, and the text is the first element of args itself,
    // unlike the wrapped form in the test above.
    EXPECT_STREQ("Uncaught RangeError: far", (*record)["args"][0].GetString());
}

TEST_F(ScriptEngineTest, TouchesReachTheGame)
{
    eval("var seen; vorel_native.onTouch = function (type, ids, xs, ys) {"
         "  seen = [type, ids.join(), xs.join(), ys.join()].join(';'); };");
    const int64_t ids[] = { 7, 9 };
    // These fractions are exact in binary floating point, so after widening to script numbers they
    // still print as 1.5 and 4.25.
    const float xs[] = { 1.5f, 2 };
    const float ys[] = { 3, 4.25f };
    m_context->dispatchTouch(2, 2, ids, xs, ys);
    EXPECT_EQ("2;7,9;1.5,2;3,4.25", evalString("seen"));
}

TEST_F(ScriptEngineTest, StopTearsTheEngineDown)
{
    // A handler that would leave a trace: if stop ran it and reported its exception, jsErrors
    // would not be empty at the end.
    eval("vorel_native.onPause = function () { throw new Error('late'); };");
    m_context->stop(false);
    EXPECT_EQ(nullptr, m_context->scriptEngine);
    // Holds whether the native object is gone or remains without its script object; either way no
    // script can be reached through it.
    EXPECT_FALSE(m_context->nativeObject && m_context->nativeObject->scriptObject());
    EXPECT_FALSE(m_context->postJSEvent("onTick", 1)) << "no script object after the teardown";
    EXPECT_TRUE(services->jsErrors.empty());
}

} // namespace
} // namespace vorel::test
