/*
 * Runs the shim's console over a recorder that stands in for the engine's console, and checks
 * where each call ends up. The recorder and two flags are put in place ahead of the shim, which
 * then settles whether to wrap the console. With both flags off, a call is written to the
 * runtime's log and also reaches the recorder with its arguments as given. With either flag on,
 * the recorder stays the console and the runtime's log remains empty.
 */
#include "ShimTest.h"

#include "rt2/base/Log.h"
#include "tests/support/LogCapture.h"

using namespace vorel;

namespace {

class ShimConsole : public test::ShimTest {
protected:
    // The engine's console is replaced by a recorder so that the tests see the
    // shim calling it after the runtime's log.
    void startWithConsole(bool nativeConsole, bool inspector)
    {
        startWindowShim(std::string("vorel_native.nativeConsole = ") + (nativeConsole ? "true" : "false")
            + "; vorel_native.jsinspector = " + (inspector ? "true" : "false") + ";"
            + "var engineCalls = []; var engineConsole = {};"
              "['debug', 'info', 'log', 'warn', 'error', 'assert'].forEach(function (name) {"
              "  engineConsole[name] = function () {"
              "    engineCalls.push(name + '(' + Array.prototype.join.call(arguments, '|') + ')');"
              "  };"
              "});"
              "console = engineConsole;");
    }
};

} // namespace

TEST_F(ShimConsole, LevelsReachTheLogger)
{
    startWithConsole(false, false);
    // The lines in logLines() do not depend on this level, because the fake runtime stores a line
    // before it passes it to the logger.
    setLogLevel(2);
    vorel::test::LogCapture capture;
    eval("console.debug('d'); console.info('i'); console.log('several', 2, null, undefined, { a: 1 });"
         "console.warn('w'); console.error(new Error('e'));"
         "console.assert(1 === 1, 'fine'); console.assert(false, 'broken', 42); console.log();");
    const std::string stderrText = capture.take();

    // Eight console calls give seven lines, since an assertion that holds writes nothing.
    struct {
        int32_t level;
        const char* text;
    } expected[] = {
        { 0, "d" },
        { 1, "i" },
        { 1, "several 2 null undefined [object Object]" },
        { 2, "w" },
        { 3, "Error: e" },
        { 3, "Assertion failed: broken 42" },
        { 1, "" },
    };
    const auto& lines = m_runtime->logLines();
    ASSERT_EQ(std::size(expected), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(expected[i].level, lines[i].level);
        EXPECT_EQ(expected[i].text, lines[i].text);
    }
    // The engine's console gets all eight calls. null and undefined come out empty here because
    // join writes them so, while the log line spells them out.
    EXPECT_EQ("debug(d),info(i),log(several|2|||[object Object]),warn(w),error(Error: e),assert(true|fine),"
              "assert(false|broken|42),log()",
        evalString("engineCalls.join()"));
    EXPECT_NE(std::string::npos, stderrText.find(":JS:WARNING:w\n")) << stderrText;
    EXPECT_NE(std::string::npos, stderrText.find(":JS:ERROR:Assertion failed: broken 42\n")) << stderrText;
}

TEST_F(ShimConsole, RuntimeConsoleOrInspectorKeepsTheEngineConsole)
{
    const bool settings[][2] = { { true, false }, { false, true } };
    for (const auto& setting : settings) {
        SCOPED_TRACE(testing::Message() << "nativeConsole " << setting[0] << " inspector " << setting[1]);
        restart({});
        // Each setting gets a runtime of its own, so the log checked below holds nothing from the
        // pass before.
        m_runtime = test::FakeRuntime::create();
        startWithConsole(setting[0], setting[1]);
        eval("console.log('x');");
        EXPECT_TRUE(m_runtime->logLines().empty());
        EXPECT_TRUE(evalBool("console === engineConsole && engineCalls.join() === 'log(x)'"));
        EXPECT_TRUE(evalBool("typeof vorel_native.encodeArgs === 'function'"));
    }
}
