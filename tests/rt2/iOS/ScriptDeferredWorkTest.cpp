// The work the script engine defers past a script call, through the real
// player as the host runs it, with the GL command batch off and on: the
// promises of WebAssembly.instantiate and WebAssembly.compile settle in the
// frames that follow, with working exports or with the engine's own error,
// which reaches the page's handler, or the page's unhandledrejection
// listeners when it has none; a page draws from its first frames with a
// module it instantiated at start-up; FinalizationRegistry callbacks run;
// the engine's collector timers run safely with them.
#include "CollectGarbage.h"
#include "ServedPagePlayer.h"

#include "rt2/bindings/BindingProperties.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Exported by the engine's library, declared in none of its installed
// headers; only their addresses are compared.
namespace WTF {
class RunLoop {
public:
    static RunLoop& currentSingleton();
    static RunLoop& mainSingleton();
};
} // namespace WTF

namespace vorel::test {
namespace {

// The page's modules and helpers. track(name, promise, show) keeps in
// results[name] what the promise settled with: "resolved " + show(value), or
// "rejected " + the error's line. An error's line is its name and whether it
// is an instance of the engine's class of that name (the thrown error of the
// page's own start function is named as such); a listener collects the lines
// of unhandled rejections.
constexpr const char* pageHead = R"HTML(<html><body><script>
// A shown 64 x 64 2D canvas.
function showCanvas() {
    var canvas = document.createElement('canvas');
    canvas.width = 64; canvas.height = 64;
    document.body.appendChild(canvas);
    return canvas.getContext('2d');
}
var modules = {
    // add(a, b) = a + b
    add: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 7, 1, 96, 2, 127, 127, 1, 127, 3, 2, 1, 0, 7, 7, 1, 3, 97,
        100, 100, 0, 0, 10, 9, 1, 7, 0, 32, 0, 32, 1, 106, 11]),
    // scaled(x) = env.scale(x) + 1
    scaled: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 6, 1, 96, 1, 127, 1, 127, 2, 13, 1, 3, 101, 110, 118, 5,
        115, 99, 97, 108, 101, 0, 0, 3, 2, 1, 0, 7, 10, 1, 6, 115, 99, 97, 108, 101, 100, 0, 1, 10, 11, 1, 9, 0, 32,
        0, 16, 0, 65, 1, 106, 11]),
    // A start function that traps (unreachable).
    trap: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 8, 1, 0, 10, 5, 1, 3, 0, 0,
        11]),
    // env.boom imported as the start function.
    boom: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 2, 12, 1, 3, 101, 110, 118, 4, 98, 111,
        111, 109, 0, 0, 8, 1, 0]),
    // A binary format version no engine reads.
    bad: new Uint8Array([0, 97, 115, 109, 2, 0, 0, 0])
};
var tenfold = { env: { scale: function (x) { return x * 10; } } };
var thrown = new Error('boom at start');
var booming = { env: { boom: function () { throw thrown; } } };
var results = {}, unhandled = [];
function errorLine(error) {
    if (error === thrown)
        return 'the thrown error';
    return error.name + ' ' + (error instanceof (WebAssembly[error.name] || Error));
}
function track(name, promise, show) {
    results[name] = 'pending';
    promise.then(function (value) {
        results[name] = 'resolved ' + show(value);
    }, function (error) {
        results[name] = 'rejected ' + errorLine(error);
    });
}
window.addEventListener('unhandledrejection', function (event) {
    unhandled.push(errorLine(event.reason));
});
)HTML";

// A frame drawn each frame, and nothing else.
constexpr const char* idleLoop = R"HTML(
var shown = showCanvas();
requestAnimationFrame(function frame() {
    shown.fillRect(0, 0, 64, 64);
    requestAnimationFrame(frame);
});
</script></body></html>)HTML";

// Shows nothing until its module is instantiated, then shows a canvas that
// it fills each frame in a colour whose green the module computes.
constexpr const char* startUpPage = R"HTML(
WebAssembly.instantiate(modules.add).then(function (result) {
    var exports = result.instance.exports;
    var shown = showCanvas();
    requestAnimationFrame(function frame() {
        shown.fillStyle = 'rgb(0, ' + exports.add(100, 28) + ', 255)';
        shown.fillRect(0, 0, 64, 64);
        requestAnimationFrame(frame);
    });
});
</script></body></html>)HTML";

struct Settlement {
    const char* name;
    const char* promise; // a script expression
    const char* show; // the resolved value's line, from `value`
    const char* expected;
};

class ScriptDeferredWork : public testing::TestWithParam<bool> {
protected:
    std::unique_ptr<SteppedPlayer> play(const std::string& page)
    {
        return playServedPage(m_server, std::string(pageHead) + page, { .glBatch = GetParam() });
    }

    static std::string evalString(SteppedPlayer& player, const std::string& source)
    {
        ScriptEngine& engine = *player.context().scriptEngine;
        return jsValueToStdString(engine.globalContext(), engine.evaluate(source, "test.js").jsValue());
    }

    // Frames, each after `beforeEachFrame`, until `condition` (a script
    // expression) holds; false when it still does not after 60 s, a limit
    // that only keeps a broken run from hanging.
    static bool frameUntil(
        SteppedPlayer& player, const std::string& condition, const std::function<void()>& beforeEachFrame = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!player.evalNumber("(" + condition + ") ? 1 : 0")) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (beforeEachFrame)
                beforeEachFrame();
            player.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // As frameUntil, but bounded by `maxFrames` rather than by time: for a
    // wait on work the frames themselves do, which a loaded machine only slows.
    static bool frameCountUntil(SteppedPlayer& player, const std::string& condition, int maxFrames,
        const std::function<void()>& beforeEachFrame)
    {
        for (int frames = 0; !player.evalNumber("(" + condition + ") ? 1 : 0"); ++frames) {
            if (frames == maxFrames)
                return false;
            beforeEachFrame();
            player.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Tracks every row's promise, all made in one script, frames until each
    // has settled and checks what each settled with.
    static void expectSettlements(SteppedPlayer& player, const std::vector<Settlement>& rows)
    {
        std::string script;
        for (const Settlement& row : rows) {
            script += "track('" + std::string(row.name) + "', " + row.promise + ", function (value) { return "
                + row.show + "; });\n";
        }
        evalString(player, script + "''");
        ASSERT_TRUE(frameUntil(player, "Object.keys(results).every(function (k) { return results[k] !== 'pending'; })"))
            << "still pending: " << evalString(player, "JSON.stringify(results)");
        for (const Settlement& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.expected, evalString(player, "results['" + std::string(row.name) + "']"));
        }
    }

private:
    TestHttpServer m_server;
};

TEST_P(ScriptDeferredWork, TheAsynchronousFormsResolveWithWorkingExports)
{
    auto player = play(idleLoop);
    expectSettlements(*player,
        {
            { "instantiate(bytes)", "WebAssembly.instantiate(modules.add)",
                "(value.module instanceof WebAssembly.Module) + ' ' + (value.instance instanceof WebAssembly.Instance)"
                " + ' ' + value.instance.exports.add(2, 3)",
                "resolved true true 5" },
            { "instantiate(buffer, imports)", "WebAssembly.instantiate(modules.scaled.buffer, tenfold)",
                "(value.module instanceof WebAssembly.Module) + ' ' + value.instance.exports.scaled(4)",
                "resolved true 41" },
            { "instantiate(module, imports)",
                "WebAssembly.instantiate(new WebAssembly.Module(modules.scaled), tenfold)",
                "(value instanceof WebAssembly.Instance) + ' ' + value.exports.scaled(7)", "resolved true 71" },
            { "compile(bytes)", "WebAssembly.compile(modules.add)",
                "(value instanceof WebAssembly.Module) + ' ' + new WebAssembly.Instance(value).exports.add(20, 22)",
                "resolved true 42" },
            { "compile(buffer)", "WebAssembly.compile(modules.scaled.buffer)",
                "new WebAssembly.Instance(value, tenfold).exports.scaled(1)", "resolved 11" },
            // As libraries use them: awaited in an async function, adopted
            // by the page's promises.
            { "awaited", "(async function () { return (await WebAssembly.instantiate(modules.add)).instance; })()",
                "value.exports.add(1, 1)", "resolved 2" },
            { "adopted", "new Promise(function (resolve) { resolve(WebAssembly.compile(modules.add)); })",
                "value instanceof WebAssembly.Module", "resolved true" },
            { "joined", "Promise.all([WebAssembly.compile(modules.add), WebAssembly.instantiate(modules.add)])",
                "(value[0] instanceof WebAssembly.Module) + ' ' + value[1].instance.exports.add(3, 4)",
                "resolved true 7" },
        });
}

TEST_P(ScriptDeferredWork, EachFailureRejectsWithTheEnginesError)
{
    auto player = play(idleLoop);
    expectSettlements(*player,
        {
            { "compile(a bad module)", "WebAssembly.compile(modules.bad)", "value", "rejected CompileError true" },
            { "instantiate(a bad module)", "WebAssembly.instantiate(modules.bad)", "value",
                "rejected CompileError true" },
            { "instantiate(bytes, an import missing)", "WebAssembly.instantiate(modules.scaled, { env: {} })", "value",
                "rejected LinkError true" },
            { "instantiate(module, an import missing)",
                "WebAssembly.instantiate(new WebAssembly.Module(modules.scaled), { env: {} })", "value",
                "rejected LinkError true" },
            { "instantiate(bytes, a start that traps)", "WebAssembly.instantiate(modules.trap)", "value",
                "rejected RuntimeError true" },
            { "instantiate(module, a start that traps)",
                "WebAssembly.instantiate(new WebAssembly.Module(modules.trap))", "value",
                "rejected RuntimeError true" },
            { "instantiate(bytes, a start that throws)", "WebAssembly.instantiate(modules.boom, booming)", "value",
                "rejected the thrown error" },
            { "instantiate(module, a start that throws)",
                "WebAssembly.instantiate(new WebAssembly.Module(modules.boom), booming)", "value",
                "rejected the thrown error" },
        });
    EXPECT_EQ("", evalString(*player, "unhandled.join()")) << "every rejection had its handler";
}

TEST_P(ScriptDeferredWork, ARejectionWithoutAHandlerReachesTheUnhandledRejectionListeners)
{
    auto player = play(idleLoop);
    evalString(*player, "WebAssembly.compile(modules.bad); WebAssembly.instantiate(modules.trap); ''");
    ASSERT_TRUE(frameUntil(*player, "unhandled.length >= 2")) << evalString(*player, "unhandled.join()");
    EXPECT_EQ("CompileError true,RuntimeError true", evalString(*player, "unhandled.slice().sort().join()"));
}

TEST_P(ScriptDeferredWork, APageDrawsWithAModuleInstantiatedAtStartUp)
{
    // The game runs from its first drawn frame, which needs the instance.
    auto player = play(startUpPage);
    const PresentedFrame& shown = player->screen().lastPresentedFrame();
    ASSERT_EQ(64, shown.width);
    ASSERT_EQ(64, shown.height);
    const size_t middle = (size_t(32) * 64 + 32) * 4;
    EXPECT_EQ(0, shown.pixels[middle]);
    EXPECT_EQ(128, shown.pixels[middle + 1]) << "add(100, 28)";
    EXPECT_EQ(255, shown.pixels[middle + 2]);
}

TEST_P(ScriptDeferredWork, FinalizationRegistryCallbacksRun)
{
    auto player = play(R"HTML(
var finalized = 0;
var registry = new FinalizationRegistry(function (held) { finalized += held; });
function dropSome() {
    for (var i = 0; i < 1000; ++i)
        registry.register({ index: i }, 1);
}
)HTML" + std::string(idleLoop));
    evalString(*player, "dropSome(); ''");
    JSGlobalContextRef ctx = player->context().scriptEngine->globalContext();
    ASSERT_TRUE(frameUntil(*player, "finalized > 0", [ctx] { collectGarbage(ctx); })) << "no callback ran";
    EXPECT_LE(player->evalNumber("finalized"), 1000);
}

TEST_P(ScriptDeferredWork, TheCollectorsOwnTimersRunWhileThePageMakesGarbage)
{
    // The page keeps what it makes for a while, so that it outlives young
    // collections, then drops it. Between frames the engine's collection
    // timers fire while it does; the full-collection timer's collection
    // reaches WTF's memory-pressure handler, which needs WTF's main run loop:
    // without one the player died there in about half of such runs. A
    // dropped batch is finalized within a few batches (the page's own
    // allocation forces full collections too), so the wait is counted in
    // frames: each makes the same garbage however slow the machine is.
    auto player = play(R"HTML(
var finalized = 0, kept = [];
var registry = new FinalizationRegistry(function () { ++finalized; });
function makeGarbage() {
    for (var i = 0; i < 20000; ++i)
        kept.push({ index: i, pair: [i, i + 1], name: 'x' + i });
    if (kept.length >= 400000) {
        registry.register(kept, 0);
        kept = [];
    }
}
)HTML" + std::string(idleLoop));
    EXPECT_EQ(&WTF::RunLoop::currentSingleton(), &WTF::RunLoop::mainSingleton())
        << "the engine's run loop is WTF's main one";
    // Ten batches take 200 frames, and their collections a few batches more;
    // the limit is a hundred batches.
    ASSERT_TRUE(
        frameCountUntil(*player, "finalized >= 10", 2000, [&player] { player->evalNumber("makeGarbage(), 0"); }))
        << "dropped batches finalized: " << player->evalNumber("finalized");
}

INSTANTIATE_TEST_SUITE_P(WriterOffAndOn, ScriptDeferredWork, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; });

} // namespace
} // namespace vorel::test
