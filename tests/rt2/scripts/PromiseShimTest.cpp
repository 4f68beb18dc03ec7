/*
 * Drives the window shim's Promise through page code and checks callback order, error text and the
 * reporting of unhandled rejections. Callbacks made with record() append "label:value" entries to
 * a global log, while reports end up in the fake runtime's journal, from which rejectionReports()
 * picks them. Settling a promise during eval() does not run its callbacks; they wait for tick() on
 * the runtime. The order of eval() and tick() calls in a test is therefore part of what it checks.
 */
#include "ShimTest.h"

using namespace vorel;

namespace {

class PromiseShim : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        // The engine's own constructor has to be saved before the shim replaces the global name.
        startWindowShim("var EnginePromise = Promise;");
        // record('a') called with 21 logs "a:21", and an error is logged as "RangeError(bad)", so
        // its class is checked too. The reject handler compares its promise with `watched`; a
        // report ending in "true" proves that the handler received the very promise the test
        // stored there.
        eval("var log = [];"
             "function record(label) { return function (value) { log.push(label + ':' + describe(value)); }; }"
             "function describe(value) {"
             "  return value instanceof Error ? value.constructor.name + '(' + value.message + ')' : String(value);"
             "}"
             "vorel_native.onUncaughtReject = function (promise, reason) {"
             "  vorel_native.log(1, 'onUncaughtReject ' + describe(reason) + ' ' + (promise === watched));"
             "};"
             "var watched;");
    }
    std::string logText() { return evalString("log.join(' ')"); }
    // Native reports about unhandled rejections, in order.
    std::vector<std::string> rejectionReports()
    {
        std::vector<std::string> reports;
        for (const std::string& line : m_runtime->journal()) {
            // One prefix is the report to the runtime, the other the line logged by the page
            // handler from SetUp(). The trailing spaces keep longer names from matching.
            if (line.starts_with("uncaughtPromise ") || line.starts_with("log 1 onUncaughtReject "))
                reports.push_back(line);
        }
        return reports;
    }
};

} // namespace

TEST_F(PromiseShim, ReplacesTheEnginePromiseAndKeepsItInTheChain)
{
    EXPECT_TRUE(evalBool("Promise !== EnginePromise"));
    // instanceof walks the prototype chain, so it holds even though the two constructors differ.
    EXPECT_TRUE(evalBool("Promise.resolve(1) instanceof EnginePromise"));
    // The link in the chain is a real engine promise: the engine's resolve() gives it back as it is.
    EXPECT_TRUE(evalBool("var base = Object.getPrototypeOf(Promise.prototype);"
                         "base !== EnginePromise.prototype && EnginePromise.resolve(base) === base"));
}

TEST_F(PromiseShim, KeepsTheEnginePromiseForOtherEngines)
{
    // SetUp() has already replaced Promise in the first context, so this test needs a new context
    // and runtime. The engine name is set before the shim is evaluated, because the shim chooses
    // by it.
    restart({});
    m_runtime = test::FakeRuntime::create();
    startRuntime(0,
        std::string(test::FakeRuntime::pageNatives) + "var EnginePromise = Promise; vorel_native.jsengine = 'other';");
    evaluate(BuiltinScriptId::WindowShim);
    EXPECT_TRUE(evalBool("Promise === EnginePromise"));
}

TEST_F(PromiseShim, ConstructorErrors)
{
    // Promise() breaks both rules, missing resolver and missing `new`, yet expects the resolver
    // message: the argument is checked first.
    struct {
        const char* expression;
        const char* error;
    } cases[] = {
        { "new Promise(5)",
            "TypeError: You must pass a resolver function as the first argument to the promise constructor" },
        { "Promise()",
            "TypeError: You must pass a resolver function as the first argument to the promise constructor" },
        { "Promise(function () {})",
            "TypeError: Failed to construct 'Promise': Please use the 'new' operator, this "
            "object constructor cannot be called as a function." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The function wrapper lets a try statement yield a value, and 'no error' turns a missing
        // exception into a readable mismatch.
        EXPECT_EQ(c.error,
            evalString(std::string("(function () { try { ") + c.expression
                + "; return 'no error'; } catch (e) { return e.constructor.name + ': ' + e.message; } })()"));
    }
    // An exception in the resolver must not escape from the constructor; it becomes the rejection
    // reason.
    eval("new Promise(function () { throw new Error('in resolver'); }).catch(record('caught'));");
    m_runtime->tick();
    EXPECT_EQ("caught:Error(in resolver)", logText());
}

TEST_F(PromiseShim, CallbacksRunInOrderInsideTheTick)
{
    // The first settlement wins, so 99 is ignored. The callbacks on p run in the order they were
    // added, and the promises derived from them settle only then, which puts doubled, thrown and
    // passed after a and b. A missing fulfilment handler hands 21 on unchanged.
    eval("var resolveIt;"
         "var p = new Promise(function (resolve) { resolveIt = resolve; });"
         "p.then(record('a')); p.then(record('b'));"
         "p.then(function (v) { return v * 2; }).then(record('doubled'));"
         "p.then(function () { throw new RangeError('bad'); }).then(record('skipped'), record('thrown'));"
         "p.then(undefined, record('never')).then(record('passed'));"
         "resolveIt(21); resolveIt(99);"
         "log.push('sync');");
    EXPECT_EQ("sync", logText());
    m_runtime->tick();
    EXPECT_EQ("sync a:21 b:21 doubled:42 thrown:RangeError(bad) passed:21", logText());
    // The RangeError has a rejection handler further down its chain, so it must not count as
    // unhandled.
    EXPECT_TRUE(rejectionReports().empty());
}

TEST_F(PromiseShim, ThenablesAreAdoptedWithOneCallbackHonoured)
{
    // After resolve('first') the thenable's reject, second resolve and exception are all ignored.
    // In `late` nothing was settled before the throw, so there the exception does reject. The
    // getter's error is logged first although its promise is made second: reading `then` fails at
    // once, while a working `then` still has to be called.
    eval("var thenable = { then: function (resolve, reject) { resolve('first'); reject('second'); resolve('third');"
         "  throw new Error('after'); } };"
         "Promise.resolve(thenable).then(record('value'), record('reason'));"
         "var throwing = { get then() { throw new Error('getter'); } };"
         "Promise.resolve(throwing).then(record('value'), record('reason'));"
         "var late = { then: function () { throw new Error('thrown'); } };"
         "new Promise(function (resolve) { resolve(late); }).catch(record('late'));"
         "Promise.resolve(1).then(function () { return { then: function (resolve) { resolve('nested'); } }; })"
         "  .then(record('chained'));");
    for (int i = 0; i < 3; ++i)
        m_runtime->tick();
    EXPECT_EQ("reason:Error(getter) value:first late:Error(thrown) chained:nested", logText());
}

TEST_F(PromiseShim, SelfResolutionIsATypeError)
{
    // By the time the callback runs, q has been assigned, so the callback returns the promise that
    // its own result should settle. That path has a different message from resolveIt(p).
    eval("var resolveIt; var p = new Promise(function (resolve) { resolveIt = resolve; });"
         "resolveIt(p); p.catch(record('self'));"
         "var q = Promise.resolve(1).then(function () { return q; }); q.catch(record('callback'));");
    m_runtime->tick();
    m_runtime->tick();
    EXPECT_EQ("self:TypeError(You cannot resolve a promise with itself) "
              "callback:TypeError(A promises callback cannot return that same promise.)",
        logText());
}

TEST_F(PromiseShim, AllAndRace)
{
    // "empty:true0" is Array.isArray(v) followed by the length. The result 1,2,3 follows input
    // order, although the first input settles last.
    eval("Promise.all([]).then(function (v) { log.push('empty:' + Array.isArray(v) + v.length); });"
         "var later; var slow = new Promise(function (resolve) { later = resolve; });"
         "Promise.all([slow, 2, { then: function (r) { r(3); } }]).then(record('all'));"
         "Promise.all([1, Promise.reject(new Error('no'))]).catch(record('allFailed'));"
         "Promise.all(5).catch(record('allNotArray'));"
         "Promise.race(5).catch(record('raceNotArray'));"
         "Promise.race([slow, Promise.resolve('fast')]).then(record('race'));");
    // `slow` is still pending here, so this tick logs everything except "all". The race is already
    // decided by 'fast' and does not need it.
    m_runtime->tick();
    eval("later(1);");
    m_runtime->tick();
    EXPECT_EQ("empty:true0 allNotArray:Error(Array Methods must be provided an Array) "
              "raceNotArray:TypeError(You must pass an array to race.) allFailed:Error(no) race:fast all:1,2,3",
        logText());
    EXPECT_TRUE(rejectionReports().empty());
}

TEST_F(PromiseShim, FinallyPassesTheOutcomeThroughAfterItsResult)
{
    // A finally callback can delay the outcome through a returned promise or replace it by
    // throwing, but a returned 'ignored' is dropped. A non-function argument lets 'plain' through.
    eval("var finish; var gate = new Promise(function (resolve) { finish = resolve; });"
         "Promise.resolve('kept').finally(function () { log.push('cleanup'); return gate; }).then(record('value'));"
         "Promise.reject(new Error('lost')).finally(function () { return 'ignored'; }).catch(record('reason'));"
         "Promise.resolve('plain').finally(5).then(record('nonFunction'));"
         "Promise.resolve(1).finally(function () { throw new Error('replaced'); }).catch(record('thrown'));");
    // The chains are independent; only the gate orders "value" after the others.
    m_runtime->tick();
    m_runtime->tick();
    // The copy is sorted because sort() works in place and would reorder the log that is indexed
    // below.
    EXPECT_EQ("cleanup nonFunction:plain reason:Error(lost) thrown:Error(replaced)",
        evalString("log.slice().sort().join(' ')"));
    eval("finish();");
    m_runtime->tick();
    // Four entries were logged before the gate opened, so index 4 is the first one after it.
    EXPECT_EQ("value:kept", evalString("log[4]"));
}

// An unhandled rejection is reported once, on the tick after it happened:
// first to the runtime, then to the page's handler.
TEST_F(PromiseShim, UnhandledRejectionIsReportedOnce)
{
    eval("watched = Promise.reject(new Error('boom'));");
    EXPECT_TRUE(rejectionReports().empty());
    m_runtime->tick();
    EXPECT_EQ((std::vector<std::string> { "uncaughtPromise Error: boom", "log 1 onUncaughtReject Error(boom) true" }),
        rejectionReports());
    m_runtime->tick();
    eval("watched.catch(record('late'));"); // too late to take back the report, and no second one
    m_runtime->tick();
    m_runtime->tick();
    // Two entries are one rejection: the runtime's report and the page handler's.
    EXPECT_EQ(2u, rejectionReports().size());
    EXPECT_EQ("late:Error(boom)", logText());
}

TEST_F(PromiseShim, RejectionWithoutAnErrorGetsOneForItsStack)
{
    // The runtime gets an Error made from the string, hence "Error: plain", while the page handler
    // still gets the bare string.
    eval("watched = Promise.reject('plain');");
    m_runtime->tick();
    EXPECT_EQ((std::vector<std::string> { "uncaughtPromise Error: plain", "log 1 onUncaughtReject plain true" }),
        rejectionReports());
}

TEST_F(PromiseShim, RejectionHandledWithinTheTickIsNeverReported)
{
    // Rejected and handled during one frame: at once, from a promise callback,
    // and through a chain whose first link has no rejection handler.
    eval("requestAnimationFrame(function () {"
         "  Promise.reject(new Error('direct')).catch(record('direct'));"
         "  var rejected = Promise.reject(new Error('later'));"
         "  Promise.resolve().then(function () { rejected.catch(record('later')); });"
         "  var failLater; var pending = new Promise(function (resolve, reject) { failLater = reject; });"
         "  pending.then(record('no')).catch(record('chain'));"
         "  failLater(new Error('chained'));"
         "});");
    // The extra ticks give a wrong report time to appear before the check for none.
    for (int i = 0; i < 4; ++i)
        m_runtime->tick();
    EXPECT_EQ("direct:Error(direct) later:Error(later) chain:Error(chained)", logText());
    EXPECT_TRUE(rejectionReports().empty());
}

// A queue of 1,000 slots dropped the settlements beyond it; they all run now.
TEST_F(PromiseShim, ManySettlementsInOneFlushAllRun)
{
    // Each pass queues one callback at once and a second when the first has run, so 2,500 of the
    // 5,000 are added during the flush itself.
    eval("var count = 0; var done = 0;"
         "for (var i = 0; i < 2500; ++i)"
         "  Promise.resolve(i).then(function (v) { count += 1; return v; }).then(function () { done += 1; });");
    m_runtime->tick();
    EXPECT_EQ(2500, evalNumber("count"));
    EXPECT_EQ(2500, evalNumber("done"));
    EXPECT_EQ(1u, m_runtime->timerRequests().size()) << "one flush for the whole batch";
}
