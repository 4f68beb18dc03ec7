// The frame loop through the player: a display link stepped by hand and a
// frame clock moved by hand drive the ticker, the player's update and the
// context's tick. The recording fakes and a native record() function that the
// game's scripts call put every step of a frame into one event list.
#include "RecordingRuntime.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/JSString.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/Timers.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/VorelRenderTicker.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/resources/FileOperations.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Steps the game loop one screen refresh at a time and checks what happens in a frame, in which
// order, and when nothing may happen. The fixture starts a game through the embedding with
// recording services, a recording platform and a manual clock, then installs script hooks that
// write into the same event list as the fakes. A test calls frame(), which moves the clock and
// steps the display link, and then reads the list with saw() or empties it with takeEvents(). The
// player's environment has to be set before the game starts, and the embedding destroyed before
// that environment is replaced.
constexpr double refresh = 1.0 / 60.0;

// A JavaScriptCore callback is a plain function and cannot capture the fixture, so it finds the
// event list here. It is null outside a test, and record() then adds nothing.
EventList* s_recorded = nullptr;

// record(text): the game's scripts add "js <text>" to the event list.
JSValueRef record(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (s_recorded && argc > 0)
        s_recorded->push_back("js " + jsValueToStdString(ctx, argv[0]));
    return JSValueMakeUndefined(ctx);
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeOptions::clear();
        auto paths = ApplicationPaths(m_dir.path() / "bundle", m_dir.path() / "data");
        ASSERT_TRUE(paths.createDataFolders());
        setDocumentsPath(paths.documents().string());
        services = std::make_shared<RecordingServices>();
        // Time for the completion budget stands still unless a test raises m_microseconds, so the
        // speed of the machine cannot change how many completions fit in a tick.
        services->budgetClock = [this] { return m_microseconds; };
        platform = std::make_shared<RecordingPlatform>(services->events);
        VorelNativePlayer_ios::setEnvironment({ services, platform, paths, m_clock });
        s_recorded = &services->events;

        // Mode 1 downloads nothing, so that only what a test makes happens in a frame.
        embedding = std::make_unique<VorelNativeIOS>();
        embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
        embedding->startGame("package.zip");
        JSString name("record");
        JSObjectSetProperty(ctx(), JSContextGetGlobalObject(ctx()), name.get(),
            JSObjectMakeFunctionWithCallback(ctx(), name.get(), record), kJSPropertyAttributeNone, nullptr);
        // tickResult and resumes are script globals, so a later eval can change what onTick
        // returns or read the count without installing the hooks again.
        eval("var tickResult = true, resumes = 0;"
             "vorel_native.onTick = function () { record('onTick'); return tickResult; };"
             "vorel_native.tickPendingReject = function () { record('tickPendingReject'); };"
             "vorel_native.onResume = function () { resumes++; };");
        // Drops what the launch recorded, so that a test's first takeEvents() starts with its own
        // first frame.
        services->events.clear();
    }
    void TearDown() override
    {
        // Destroying comes first, while s_recorded and the environment are still set, so whatever
        // scripts record during shutdown still reaches a live list.
        embedding->destroy();
        s_recorded = nullptr;
        VorelNativePlayer_ios::setEnvironment({});
        RuntimeOptions::clear();
    }

    // Looked up on every call because a reload replaces the context; a reference kept across one
    // would dangle.
    iOSNativeContext& context() { return *embedding->player()->getContext(); }
    JSGlobalContextRef ctx() { return context().scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source) { return context().scriptEngine->evaluate(source, "test.js").jsValue(); }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx(), eval(source), nullptr); }

    // One screen refresh of `seconds` on the frame clock and the display link.
    void frame(double seconds = refresh)
    {
        m_clock->advance(seconds);
        // A failed ASSERT here returns from frame() alone; the calling test goes on.
        ASSERT_NE(nullptr, platform->displayLink) << "the loop is not running";
        platform->displayLink->step(m_clock->now());
    }
    EventList takeEvents() { return std::exchange(services->events, {}); }
    bool saw(const std::string& event)
    {
        return std::find(services->events.begin(), services->events.end(), event) != services->events.end();
    }
    int32_t addTimer(bool repeat, int64_t interval, const std::string& label)
    {
        // The parentheses make this a function expression, whose value evaluate() hands back; a
        // bare function declaration would yield no function.
        JSValueRef function = eval("(function () { record('" + label + "'); })");
        return context().timers->add(repeat, interval, jsFunctionToCoreObject(ctx(), function));
    }

    TempDir m_dir;
    std::shared_ptr<ManualClock> m_clock { std::make_shared<ManualClock>(1000) };
    int64_t m_microseconds { 0 };
    std::shared_ptr<RecordingServices> services;
    std::shared_ptr<RecordingPlatform> platform;
    std::unique_ptr<VorelNativeIOS> embedding;
};

TEST_F(FrameLoopTest, TickRunsItsStepsInOrder)
{
    // A one-shot timer with interval 0 fires in the very first frame, although that frame's time
    // step is 0.
    addTimer(false, 0, "timer");
    AsyncTaskPool::postToMainThread([this] { services->events.push_back("main-thread list"); });
    frame();
    // The whole list is compared, so an extra, missing or moved step fails. Completions run before
    // onTick, timers after it, and presenting comes last.
    EXPECT_EQ((EventList { "beginScreenFrame clear", "flush touchSystem", "fpsBoardUpdate", "js tickPendingReject",
                  "main-thread list", "js onTick", "update mediaSystem", "tick timers", "js timer", "presentMainCanvas",
                  "draw splash", "swapBuffers" }),
        takeEvents());
    EXPECT_EQ(1u, context().frameCount);

    frame();
    EXPECT_EQ("beginScreenFrame clear", takeEvents().front()) << "the screen is cleared after a presented frame";
}

TEST_F(FrameLoopTest, OneSecondTimerFiresOnTheSixtyThirdTickAfterTheOneThatMadeItActive)
{
    addTimer(false, 1000, "second");
    frame(); // the first frame after launch only starts the clock: dt 0, the timer becomes active
    ASSERT_EQ(0.0, context().lastFrameInterval);
    int firedOn = 0;
    // Stops at the first firing; if the timer never fires, firedOn stays 0 and the check below
    // fails after 100 ticks.
    for (int tick = 1; tick <= 100 && !firedOn; ++tick) {
        frame();
        if (saw("js second"))
            firedOn = tick;
        // Emptied on each pass, so that saw() looks at a single tick.
        takeEvents();
    }
    // 63 rather than 60 fits a frame of 16.67 ms counted as 16 whole milliseconds: 62 ticks make
    // 992, still short of 1000, and 63 make 1008.
    EXPECT_EQ(63, firedOn);
    EXPECT_NEAR(refresh, context().lastFrameInterval, 1e-6);
}

TEST_F(FrameLoopTest, NothingRunsWhilePausedAndResumeComesOnceAfterNestedPauses)
{
    // A repeating timer with interval 0 is due in every tick, so its silence below shows that no
    // tick ran.
    addTimer(true, 0, "timer");
    frame();
    takeEvents();

    embedding->pause();
    // Two pauses need two resumes: after the first resume the frame below must still do nothing.
    embedding->pause();
    AsyncTaskPool::postToMainThread([this] { services->events.push_back("main-thread list"); });
    // Removes what pausing itself recorded, so the list checked below covers just the paused
    // frames.
    takeEvents();
    for (int i = 0; i < 5; ++i)
        frame();
    embedding->resume();
    frame();
    EXPECT_TRUE(takeEvents().empty()) << "no touches, timers, completions or onTick while paused";
    EXPECT_EQ(0, evalNumber("resumes"));
    EXPECT_EQ(1u, context().frameCount);

    embedding->resume();
    // onResume has run by the time resume() returns, as no frame is stepped in between.
    EXPECT_EQ(1, evalNumber("resumes"));
    takeEvents();
    frame();
    // The completion posted during the pause was kept and runs in the first tick afterwards.
    EXPECT_TRUE(saw("main-thread list"));
    EXPECT_TRUE(saw("js timer"));
    EXPECT_EQ(2u, context().frameCount);
    embedding->resume();
    EXPECT_EQ(1, evalNumber("resumes")) << "a resume without a pause does nothing";
}

TEST_F(FrameLoopTest, WorkerCompletionsRunInsideTheTickWithinTheBudget)
{
    // Each completion takes 10 ms by the budget clock and posts the next one:
    // after two batches the 16,001 us budget is spent and the third waits.
    AsyncTaskPool::postToMainThread([this] {
        services->events.push_back("first");
        m_microseconds += 10000;
        AsyncTaskPool::postToMainThread([this] {
            services->events.push_back("second");
            m_microseconds += 10000;
            AsyncTaskPool::postToMainThread([this] { services->events.push_back("third"); });
        });
    });
    EXPECT_FALSE(saw("first")) << "nothing runs outside a tick";
    // The second completion starts with 10,000 us used, under the budget; after it 20,000 us are
    // used, so the third is left over.
    frame();
    EventList events = takeEvents();
    auto first = std::find(events.begin(), events.end(), "first");
    auto second = std::find(events.begin(), events.end(), "second");
    auto onTick = std::find(events.begin(), events.end(), "js onTick");
    ASSERT_NE(events.end(), second);
    EXPECT_LT(first, second);
    EXPECT_LT(second, onTick);
    EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), "third"));
    // The budget counts from the start of a tick, so the leftover completion runs now although the
    // clock still reads 20,000.
    frame();
    EXPECT_TRUE(saw("third"));
}

TEST_F(FrameLoopTest, PresentDecision)
{
    struct {
        const char* name;
        RuntimeState state;
        // Going by the case names, the first flag says whether the screen has an owner and the
        // second whether anything was drawn.
        ScreenFrameState screen;
        bool tickResult;
        bool presented;
        RuntimeState after;
    } cases[] = {
        { "first drawn frame: running", RuntimeState::Starting, { true, true }, true, true, RuntimeState::Running },
        { "starting, nothing drawn", RuntimeState::Starting, { true, false }, true, true, RuntimeState::Starting },
        { "running, callbacks drew nothing", RuntimeState::Running, { true, false }, true, false,
            RuntimeState::Running },
        { "running, no callbacks: the last frame stays", RuntimeState::Running, { true, false }, false, false,
            RuntimeState::Running },
        { "running, drawn", RuntimeState::Running, { true, true }, true, true, RuntimeState::Running },
        { "running without an owner", RuntimeState::Running, { false, false }, true, true, RuntimeState::Running },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // State, screen and onTick's result are set anew for each row, so no row depends on how
        // the one before it ended.
        context().state = c.state;
        services->screen = c.screen;
        eval(std::string("tickResult = ") + (c.tickResult ? "true" : "false"));
        services->states.clear();
        takeEvents();
        frame();
        EXPECT_EQ(c.presented, saw("swapBuffers"));
        EXPECT_EQ(c.after, context().state);
        // Just the first row changes state; it must report "running" once and tell the splash, and
        // the other rows must do neither.
        const bool becameRunning = c.state != c.after;
        EXPECT_EQ(becameRunning, saw("running splash"));
        EXPECT_EQ(becameRunning ? EventList { "running" } : EventList {}, services->states);
    }
}

TEST_F(FrameLoopTest, ReloadRequestedEarlyInATickStopsItAndReloadsAtTheNextCall)
{
    frame();
    takeEvents();
    context().requestReload("");
    // Calls tick() directly, past the display link, to see the request cut the tick short:
    // completions, onTick and timers are absent from the list.
    EXPECT_TRUE(context().tick(float(refresh)));
    EXPECT_EQ((EventList { "flush touchSystem", "fpsBoardUpdate", "js tickPendingReject" }), takeEvents());

    frame();
    // context() now returns the context made by the reload, hence the frame count of 0 on the next
    // line.
    EXPECT_FALSE(context().reloadRequested) << "the display-link call reloaded: a new context";
    EXPECT_EQ(0u, context().frameCount);
    EXPECT_TRUE(saw("launch"));
    EXPECT_FALSE(saw("flush touchSystem")) << "no update on the reloading call";
    EXPECT_NE(nullptr, platform->displayLink) << "the loop runs again";
}

TEST_F(FrameLoopTest, InactiveApplicationSkipsFrames)
{
    platform->notificationCenter().post(PlayerPlatform::willResignActiveNotification);
    // frame() asserts that the display link still exists, so the loop is kept while inactive and
    // its calls do nothing.
    frame();
    EXPECT_TRUE(takeEvents().empty());
    platform->notificationCenter().post(PlayerPlatform::didBecomeActiveNotification);
    frame();
    EXPECT_TRUE(saw("js onTick"));
}

TEST_F(FrameLoopTest, FrameRateSetsTheInterval)
{
    // The interval is the integer part of 60 / fps, at least 1: 60 / 45 = 1.33 gives 1, and 60 /
    // 15 gives 4. The rows run in order on one player, so the last three expect the 1 left by the
    // 144 row; computed, 0.5 would have given 120.
    struct {
        double fps;
        int interval;
    } cases[] = {
        { 60, 1 }, { 30, 2 }, { 20, 3 }, { 45, 1 }, { 15, 4 },
        { 144, 1 }, // integer part of 60/144 is 0: a display link cannot fire more often than once a refresh
        { 0, 1 }, { -30, 1 }, { 0.5, 1 }, // below 1: no change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        embedding->player()->setFrameRate(c.fps);
        EXPECT_EQ(c.interval, embedding->player()->getDirectorCaller().interval());
        ASSERT_NE(nullptr, platform->displayLink);
        EXPECT_EQ(c.interval, platform->displayLink->frameInterval());
    }

    // At interval 2 every second refresh runs a frame.
    embedding->player()->setFrameRate(30);
    const uint32_t before = context().frameCount;
    for (int i = 0; i < 6; ++i)
        frame();
    // Six refreshes at interval 2 make three ticks.
    EXPECT_EQ(before + 3, context().frameCount);
}

} // namespace
} // namespace vorel::test
