// A stand-in for the runtime side of the built-in scripts' contract: a
// vorel_native object with the native functions the shared services call
// (addTimer, removeTimer, log, uncaughtPromise, performanceNow), a scripted
// host that records sendInfoToPlugin and answers through invokeCallback, and a tick
// that the tests step by hand in the runtime's order: tickPendingReject, then
// onTick with the clock, then the timer pass.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ObjectRef.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel::test {

class FakeRuntime final : public CoreObject {
public:
    struct TimerRequest {
        int32_t id;
        double delay;
        bool repeat;
    };
    struct LogLine {
        int32_t level;
        std::string text;
    };

    // Script stand-ins for the runtime functions the window/document shim
    // calls, each writing its call into the global `nativeCalls`: the window's
    // size (960 x 540, ratio 2), the canvas placement, reload, alert, base64,
    // downloads (kept in `downloads` as {url, listener} for the test to
    // answer), script evaluation, the text input fields (whose shown fields are kept in `shownFields` as
    // {mode, id, text, json}) and a video player
    // class (`NativeVideo`, whose instances are kept in `videos`).
    static const char* const pageNatives;

    static ObjectRef<FakeRuntime> create() { return ObjectRef<FakeRuntime>(Adopt, new FakeRuntime); }
    void createScriptObject(JSContextRef ctx) override;

    // Makes the object the global vorel_native of `ctx`, with the values the
    // runtime puts on it before the shims run.
    void install(JSContextRef ctx, int32_t runtimeMode);

    // One frame of `elapsed` milliseconds. Gives onTick's result.
    bool tick(int32_t elapsed = 16);
    double now() const { return m_now; }

    // The timer pass of one frame: timers added since the last pass join the
    // list, every live timer loses `elapsed` milliseconds, and those at or
    // below 0 run in registration order; repeating ones start again from their delay.
    void runTimers(int32_t elapsed);

    const std::vector<TimerRequest>& timerRequests() const { return m_requests; }
    const std::vector<int32_t>& removedTimers() const { return m_removed; }
    size_t liveTimerCount() const { return m_timers.size() + m_joining.size(); }
    const std::vector<LogLine>& logLines() const { return m_log; }
    // Native calls in order: "uncaughtPromise <stack text>" and "log <level> <text>".
    const std::vector<std::string>& journal() const { return m_journal; }

    // The texts the scripts sent with sendInfoToPlugin, in order.
    const std::vector<std::string>& sentToHost() const { return m_sent; }
    void clearSentToHost() { m_sent.clear(); }
    // The host's answer: vorel_native.invokeCallback with {functionName: name, value: value}.
    void answer(const std::string& name, const std::string& value);

private:
    struct Timer {
        int32_t id;
        ObjectRef<JSFunctionHolder> callback;
        int64_t delay;
        bool repeat;
        int64_t remaining;
    };

    FakeRuntime() = default;

    static JSValueRef addTimer(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
    static JSValueRef removeTimer(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
    static JSValueRef log(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
    static JSValueRef uncaughtPromise(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
    static JSValueRef sendInfoToPlugin(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
    static JSValueRef performanceNow(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);

    Timer* findTimer(int32_t id);

    std::vector<Timer> m_timers;
    std::vector<Timer> m_joining;
    int32_t m_nextTimerId { 1 };
    double m_now { 1000 };
    std::vector<TimerRequest> m_requests;
    std::vector<int32_t> m_removed;
    std::vector<LogLine> m_log;
    std::vector<std::string> m_journal;
    std::vector<std::string> m_sent;
};

} // namespace vorel::test
