// The runtime's half of the shim contract, small enough to read in one go:
// timers follow the runtime's timer pass, log lines go to the real logger as
// script console lines, and every call is recorded for the tests.
#include "FakeRuntime.h"

#include "rt2/base/Log.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/JSString.h"

#include <algorithm>
#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel::test {

// Script that fills vorel_native with page functions, so that object has to exist before this
// runs. record() notes a call in nativeCalls and returns the given result or, if that is a
// function, what it returns for the same arguments. The canvas style setters store into
// canvasStyle, from which the getters read back. loadResource answers nothing itself: it keeps url
// and listener in downloads, for a test to finish the load when it likes.
const char* const FakeRuntime::pageNatives = R"JS(
var nativeCalls = [];
var downloads = [];
var videos = [];
var shownFields = [];
(function (native) {
    function record(name, result) {
        return function () {
            nativeCalls.push(name + '(' + Array.prototype.map.call(arguments, function (value) {
                return typeof value === 'string' ? JSON.stringify(value) : String(value);
            }).join(',') + ')');
            return typeof result === 'function' ? result.apply(null, arguments) : result;
        };
    }
    var canvasStyle = { width: 960, height: 540, top: 0, left: 0 };
    native.getWindowInnerWidth = function () { return 960; };
    native.getWindowInnerHeight = function () { return 540; };
    native.getDevicePixelRatio = function () { return 2; };
    native.getUserAgent = function () { return 'Mozilla/5.0 (Linux) Vorel/1.1.2'; };
    native.getPlatform = function () { return 'Linux'; };
    native.getSystemInfo = function () { return '{"brand":"desktop","pixelRatio":2}'; };
    ['Width', 'Height', 'Top', 'Left'].forEach(function (part) {
        var key = part.toLowerCase();
        native['getCanvasStyle' + part] = function () { return canvasStyle[key]; };
        native['setCanvasStyle' + part] = record('setCanvasStyle' + part, function (value) { canvasStyle[key] = value; });
    });
    native.setCanvasStyleTransform = record('setCanvasStyleTransform');
    native.reload = record('reload');
    native.alert = record('alert');
    native.saveToFile = record('saveToFile');
    native.sendFpsLog = record('sendFpsLog');
    native.sendInfoToPlugin = record('sendInfoToPlugin');
    native.loadArchive = record('loadArchive', function (path) { return path.indexOf('good') >= 0; });
    native.btoa_atob = function (text, encode) { return encode ? 'b64:' + text : 'text:' + text; };
    native.loadResource = function (url, listener) {
        nativeCalls.push('loadResource(' + JSON.stringify(url) + ')');
        downloads.push({ url: url, listener: listener });
    };
    native.require = record('require');
    native.requireSource = record('requireSource', function (text) { (0, eval)(text); });
    native.textInput = {
        show: record('textInput.show', function (mode, id, json) {
            shownFields.push({ mode: mode, id: id, text: json, json: JSON.parse(json) });
        }),
        hide: record('textInput.hide'),
        setText: record('textInput.setText'),
        setBound: record('textInput.setBound')
    };
    function NativeVideo() { this.width = 320; this.height = 180; this.currentTime = 0; videos.push(this); }
    ['load', 'play', 'pause', 'addEventListener', 'removeEventListener'].forEach(function (name) {
        NativeVideo.prototype[name] = record('video.' + name);
    });
    native.NativeVideo = NativeVideo;
})(vorel_native);
)JS";

void FakeRuntime::createScriptObject(JSContextRef ctx)
{
    // The class is created on first use and shared by the runtimes made after that; the native
    // object is bound to each script object separately.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "VorelNative";
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    bindNewScriptObject(ctx, jsClass, this);
    static const JSFunctionEntry functions[] = {
        { "addTimer", addTimer },
        { "removeTimer", removeTimer },
        { "log", log },
        { "uncaughtPromise", uncaughtPromise },
        { "performanceNow", performanceNow },
        { "sendInfoToPlugin", sendInfoToPlugin },
    };
    // The functions are installed on scriptObject(), so this has to follow the binding above.
    installJSFunctions(ctx, scriptObject(), functions, std::size(functions));
}

void FakeRuntime::install(JSContextRef ctx, int32_t runtimeMode)
{
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    // The wrapper is obtained before the properties are set, since the lambda below writes to
    // scriptObject().
    JSValueRef object = coreObjectToJSValue(ctx, this);
    JSString name("vorel_native");
    JSObjectSetProperty(ctx, global, name.get(), object, kJSPropertyAttributeNone, nullptr);
    auto set = [&](const char* property, JSValueRef value) {
        JSString key(property);
        JSObjectSetProperty(ctx, scriptObject(), key.get(), value, kJSPropertyAttributeNone, nullptr);
    };
    set("global", global);
    // The settings from here on are defaults: nativeConsole starts as true, and a test that wants
    // the shim's own console sets it to false before the shim runs.
    JSString engine("jsc");
    set("jsengine", JSValueMakeString(ctx, engine.get()));
    set("nativeConsole", JSValueMakeBoolean(ctx, true));
    set("jsinspector", JSValueMakeBoolean(ctx, false));
    set("mode", JSValueMakeNumber(ctx, runtimeMode));
}

// The clock moves first, so performanceNow() called from a callback already gives the new time.
// onTick receives that total and not the elapsed part: two ticks of 16 pass 16 and then 32, if the
// clock began at 0. Timers run last, and the result tells just whether onTick ran.
bool FakeRuntime::tick(int32_t elapsed)
{
    m_now += elapsed;
    callJSMethod(ScriptValueType::Undefined, this, "tickPendingReject", 0, nullptr);
    const bool ran = callJSWithNumber(this, "onTick", m_now);
    runTimers(elapsed);
    return ran;
}

// Searches the running timers, not those still waiting in m_joining. The pointer holds until
// m_timers next changes.
FakeRuntime::Timer* FakeRuntime::findTimer(int32_t id)
{
    auto found = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& timer) { return timer.id == id; });
    return found == m_timers.end() ? nullptr : &*found;
}

void FakeRuntime::runTimers(int32_t elapsed)
{
    // Timers added since the last pass join now and are charged the full elapsed time at once: one
    // of 10 ms set during a 16 ms tick's onTick fires in that same tick. One added by a timer
    // callback waits for the next pass.
    for (Timer& timer : m_joining)
        m_timers.push_back(std::move(timer));
    m_joining.clear();
    // Ids are collected instead of pointers, because a callback may call removeTimer, which moves
    // the elements of m_timers. Due timers run in the order they were added, not by how long they
    // are overdue.
    std::vector<int32_t> due;
    for (Timer& timer : m_timers) {
        timer.remaining -= elapsed;
        if (timer.remaining <= 0)
            due.push_back(timer.id);
    }
    for (int32_t id : due) {
        Timer* timer = findTimer(id); // an earlier callback may have removed it
        if (!timer)
            continue;
        // This reference keeps the callback alive when a one-shot timer is erased just below.
        ObjectRef<JSFunctionHolder> callback = timer->callback;
        // A repeating timer starts again from its full delay without carrying over the excess: at
        // 10 ms, a pass of 35 ms fires it once and leaves 10. This is settled before the call, so
        // a callback can remove its own timer.
        if (timer->repeat)
            timer->remaining = timer->delay;
        else
            std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
        callback->invoke(ScriptValueType::Undefined, nullptr, 0, nullptr);
    }
}

JSValueRef FakeRuntime::addTimer(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    auto* runtime = nativeOf<FakeRuntime>(self);
    Arguments args(ctx, argc, argv);
    auto callback = args.function(0);
    // Without a function to call, no id is used up and the script gets 0.
    if (!runtime || !callback)
        return JSValueMakeNumber(ctx, 0);
    const double delay = args.number(1);
    const int32_t id = runtime->m_nextTimerId++;
    // The request keeps the delay as the script gave it, so tests can see values that are cut down
    // below.
    runtime->m_requests.push_back({ id, delay, args.boolean(2) });
    // Converting NaN or an infinity to an integer is undefined, so those become 0 first. The rest
    // is held between 0 and 1e9 and loses its fraction: -5 gives 0 and 2.9 gives 2.
    const int64_t milliseconds = std::isfinite(delay) ? int64_t(std::clamp(delay, 0.0, 1e9)) : 0;
    runtime->m_joining.push_back({ id, std::move(callback), milliseconds, args.boolean(2), milliseconds });
    return JSValueMakeNumber(ctx, id);
}

JSValueRef FakeRuntime::removeTimer(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    auto* runtime = nativeOf<FakeRuntime>(self);
    if (!runtime)
        return JSValueMakeUndefined(ctx);
    const int32_t id = Arguments(ctx, argc, argv).int32(0);
    // The id is noted even when no timer has it.
    runtime->m_removed.push_back(id);
    std::erase_if(runtime->m_timers, [id](const Timer& timer) { return timer.id == id; });
    // A timer may be removed before the pass in which it would have joined, so the waiting list is
    // searched too.
    std::erase_if(runtime->m_joining, [id](const Timer& timer) { return timer.id == id; });
    return JSValueMakeUndefined(ctx);
}

JSValueRef FakeRuntime::log(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    auto* runtime = nativeOf<FakeRuntime>(self);
    Arguments args(ctx, argc, argv);
    if (!runtime)
        return JSValueMakeUndefined(ctx);
    const int32_t level = args.int32(0);
    const std::string text = args.string(1);
    runtime->m_log.push_back({ level, text });
    // The journal holds log lines and promise reports together, which shows their order; m_log
    // holds the lines alone.
    runtime->m_journal.push_back("log " + std::to_string(level) + " " + text);
    // A level outside 0 to 3 is still recorded above but does not reach the real logger.
    if (level >= 0 && level <= 3)
        logJS(level, text);
    return JSValueMakeUndefined(ctx);
}

JSValueRef FakeRuntime::uncaughtPromise(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    auto* runtime = nativeOf<FakeRuntime>(self);
    // The report's text is the second argument; the first is not recorded.
    if (runtime)
        runtime->m_journal.push_back("uncaughtPromise " + Arguments(ctx, argc, argv).string(1));
    return JSValueMakeUndefined(ctx);
}

JSValueRef FakeRuntime::performanceNow(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    auto* runtime = nativeOf<FakeRuntime>(self);
    // Time stands still between ticks, which keeps results that depend on it repeatable.
    return JSValueMakeNumber(ctx, runtime ? runtime->m_now : 0);
}

JSValueRef FakeRuntime::sendInfoToPlugin(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (auto* runtime = nativeOf<FakeRuntime>(self))
        runtime->m_sent.push_back(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

// Plays the host's part: builds the message and hands it to the shim's invokeCallback. The writer
// escapes quotes, so a value that is itself JSON arrives as one string.
void FakeRuntime::answer(const std::string& name, const std::string& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("functionName");
    writer.String(name.c_str(), rapidjson::SizeType(name.size()));
    writer.Key("value");
    writer.String(value.c_str(), rapidjson::SizeType(value.size()));
    writer.EndObject();
    // The view points into buffer, which lives until the call has returned.
    callJSWithString(this, "invokeCallback", std::string_view(buffer.GetString(), buffer.GetSize()));
}

} // namespace vorel::test
