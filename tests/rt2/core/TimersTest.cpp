// The script timer list with real script callbacks: when timers fire for a
// given frame interval, in which order, and what callbacks that add or remove
// timers (their own included) see.
#include "tests/rt2/bindings/ScriptTestContext.h"

#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/Timers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace vorel::test {
namespace {

constexpr float sixtyFps = 1.0f / 60.0f;

// Runs a Timers list against script callbacks that leave their labels in the script array `fired`.
// JavaScriptCore callbacks are plain C functions that cannot capture the fixture, so they reach
// the list through the static s_timers.
class TimersTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Set before removeTimer exists in the script, so the function finds a list whenever it is
        // called.
        s_timers = &timers;
        eval("var fired = [];");
        JSString name("removeTimer");
        setGlobal("removeTimer", JSObjectMakeFunctionWithCallback(ctx(), name.get(), removeTimer));
    }
    void TearDown() override
    {
        // The timers hold script functions. The member itself is destroyed only after TearDown, so
        // they are let go here, before the base class takes its context down.
        timers.clear();
        s_timers = nullptr;
        ScriptTest::TearDown();
    }

    // A callback that appends `label` to the script array `fired`, after
    // running `more` (script text).
    ObjectRef<JSFunctionHolder> recorder(const std::string& label, const std::string& more = {})
    {
        // The parentheses make the text an expression whose value is the function. Since `more`
        // runs first, a throw in it keeps the label out of `fired`.
        return jsFunctionToCoreObject(ctx(), eval("(function () { " + more + "; fired.push('" + label + "'); })"));
    }
    // Reading also empties the array, so each call reports only what fired since the one before.
    std::string fired() { return jsValueToStdString(ctx(), eval("var f = fired.join(' '); fired = []; f")); }

    // removeTimer(id), as the vorel_native binding reaches the list.
    static JSValueRef removeTimer(
        JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
    {
        // s_timers is null outside a running test; the call then does nothing.
        if (s_timers && argc > 0)
            s_timers->remove(int32_t(JSValueToNumber(ctx, argv[0], nullptr)));
        return JSValueMakeUndefined(ctx);
    }

    Timers timers;
    static inline Timers* s_timers = nullptr;
};

TEST_F(TimersTest, OneSecondTimerAtSixtyFramesASecondFiresOnTheSixtyThirdTick)
{
    timers.add(false, 1000, recorder("once"));
    int firedOn = 0;
    for (int tick = 1; tick <= 100 && !firedOn; ++tick) {
        timers.tick(sixtyFps);
        if (fired() == "once")
            firedOn = tick;
    }
    // 16 ms a tick (16.67 truncated): 62 ticks leave 8 ms, the 63rd fires.
    EXPECT_EQ(63, firedOn);
    // One more tick before the size is read, because a dead timer may stay in the list until the
    // next tick.
    timers.tick(sixtyFps);
    EXPECT_EQ(0u, timers.size()) << "a fired one-shot is deleted";
}

TEST_F(TimersTest, FiringsPerTickFollowIntervalAndFrameLength)
{
    // The 100 ms case in numbers: a tick counts 16 ms, so the seventh (112 ms) is the first to
    // pass 100. The 12 ms over are dropped and the next round starts from 100 again, which makes
    // 21 ticks exactly three rounds.
    struct {
        const char* name;
        bool repeat;
        int64_t interval;
        float dt;
        int ticks;
        int expectedFirings;
    } cases[] = {
        { "one-shot of 0 fires on its first tick", false, 0, sixtyFps, 5, 1 },
        { "negative one-shot fires on its first tick", false, -20, sixtyFps, 5, 1 },
        { "repeating 0 fires every tick", true, 0, sixtyFps, 5, 5 },
        { "repeating negative fires every tick", true, -1, sixtyFps, 4, 4 },
        { "long frame fires a 100 ms timer once, not five times", true, 100, 0.5f, 1, 1 },
        { "repeating 100 ms at 60 fps, time past zero not carried", true, 100, sixtyFps, 21, 3 },
        { "no time passes: nothing due", false, 1, 0.0f, 10, 0 },
        { "time running backwards counts as none", true, 1, -5.0f, 3, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timers.add(c.repeat, c.interval, recorder("x"));
        int firings = 0;
        for (int i = 0; i < c.ticks; ++i) {
            timers.tick(c.dt);
            // n labels of one letter joined by spaces are 2n - 1 characters long: "x x x" has 5,
            // and (5 + 1) / 2 = 3. The empty string gives 1 / 2 = 0.
            firings += int(fired().size() + 1) / 2;
        }
        EXPECT_EQ(c.expectedFirings, firings);
        // Repeating timers would otherwise go on firing in the next case.
        timers.clear();
    }
}

TEST_F(TimersTest, HugeDelaysAreClampedInsteadOfFiringAtOnce)
{
    // Cut to 32 bits, these delays would be negative or zero and fire at once: 2^31 becomes -2^31,
    // 3000000000 becomes -1294967296, 2^40 becomes 0 and the largest int64_t becomes -1.
    const int64_t cases[]
        = { int64_t(1) << 31, int64_t(3000000000), int64_t(1) << 40, std::numeric_limits<int64_t>::max() };
    for (int64_t delay : cases) {
        SCOPED_TRACE(delay);
        timers.add(false, delay, recorder("early"));
        timers.add(true, delay, recorder("early"));
        // Five ticks of 1000 seconds are 5,000,000 ms, far below the clamped delay of 2^31 - 1 ms.
        for (int i = 0; i < 5; ++i)
            timers.tick(1000.0f);
        EXPECT_EQ("", fired());
        timers.clear();
    }
    // The largest delay still fires once its time has passed.
    timers.add(false, int64_t(1) << 31, recorder("late"));
    // Takes the new timer into the active list without letting any time pass.
    timers.tick(0);
    int firedOn = 0;
    for (int tick = 1; tick <= 25 && !firedOn; ++tick) {
        timers.tick(100000.0f); // 10^8 ms a tick: 2^31 - 1 ms pass on the 22nd
        if (fired() == "late")
            firedOn = tick;
    }
    EXPECT_EQ(22, firedOn);
}

TEST_F(TimersTest, RepeatingTimerRemovedInsideItsCallbackStops)
{
    // The id is known only after add() returns, so the callback reads it from a script variable
    // that is filled in before the first tick.
    eval("var selfId = 0;");
    const int32_t id = timers.add(true, 0, recorder("self", "removeTimer(selfId)"));
    eval("selfId = " + std::to_string(id) + ";");
    timers.tick(sixtyFps);
    EXPECT_EQ("self", fired());
    EXPECT_EQ(1u, timers.size()) << "kept, marked dead, until the next tick";
    EXPECT_TRUE(timers.remove(id)) << "a dead timer still in the list is found";
    // This tick drops the dead entry. From then on the id is unknown, and remove() answers false.
    timers.tick(sixtyFps);
    timers.tick(sixtyFps);
    EXPECT_EQ("", fired());
    EXPECT_EQ(0u, timers.size());
    EXPECT_FALSE(timers.remove(id));
}

TEST_F(TimersTest, CallbacksAddAndRemoveOtherTimers)
{
    // a (id 1) removes c (id 3) before c's turn and adds d, which waits a tick
    // even with interval 0; b and c reach zero on the same tick as a.
    eval("var addTimer;");
    // The callback names c by the literal 3 before c exists. That works because a fresh list
    // numbers its timers from 1, which the checks below confirm.
    const int32_t a = timers.add(false, 0, recorder("a", "removeTimer(3); addTimer()"));
    const int32_t b = timers.add(false, 0, recorder("b"));
    const int32_t c = timers.add(false, 0, recorder("c"));
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_EQ(3, c);
    // Defined after the recorder that calls it: the script looks the global up only when the
    // callback runs.
    JSString name("addTimer");
    setGlobal("addTimer",
        JSObjectMakeFunctionWithCallback(ctx(), name.get(),
            [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
                JSString source("(function () { fired.push('d'); })");
                JSValueRef function = JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 0, nullptr);
                s_timers->add(false, 0, jsFunctionToCoreObject(ctx, function));
                return JSValueMakeUndefined(ctx);
            }));

    // All three are due on this tick, yet c stays silent because a removed it, and d is held back
    // although its interval is 0.
    timers.tick(sixtyFps);
    EXPECT_EQ("a b", fired());
    timers.tick(sixtyFps);
    EXPECT_EQ("d", fired());
    EXPECT_EQ(5u, timers.lastId() + 1) << "ids run on: d was 4";
}

TEST_F(TimersTest, ThrowingCallbackDoesNotStopTheTick)
{
    // The throw comes before the push, so "never" is not recorded; the second timer must still get
    // its turn in the same tick.
    timers.add(false, 0, recorder("never", "throw new Error('boom')"));
    timers.add(false, 0, recorder("next"));
    timers.tick(sixtyFps);
    EXPECT_EQ("next", fired());
}

TEST_F(TimersTest, IdsAndRemovals)
{
    // 0 means that no timer was made. It is never a valid id, which is why remove(0) fails below.
    EXPECT_EQ(0, timers.add(false, 10, ObjectRef<JSFunctionHolder>())) << "a null callback adds nothing";
    EXPECT_EQ(0u, timers.size());
    const int32_t first = timers.add(false, 10, recorder("x"));
    EXPECT_EQ(1, first);
    timers.tick(0); // first is active now
    const int32_t second = timers.add(true, 10, recorder("y"));
    EXPECT_EQ(2, second);

    EXPECT_FALSE(timers.remove(99));
    EXPECT_FALSE(timers.remove(0));
    EXPECT_TRUE(timers.remove(second)) << "found in the pending list";
    EXPECT_TRUE(timers.remove(first)) << "found in the active list";
    // One second is well past both 10 ms delays, so the silence comes from the removals.
    timers.tick(1.0f);
    EXPECT_EQ("", fired());
    EXPECT_EQ(0u, timers.size());

    timers.add(false, 10, recorder("z"));
    timers.clear();
    EXPECT_EQ(0u, timers.size());
    // x, y and the first z took 1 to 3; the null callback used up no id.
    EXPECT_EQ(4, timers.add(false, 10, recorder("z"))) << "clear keeps counting ids";
}

} // namespace
} // namespace vorel::test
