// Rows 0-24 of vorel_native: what the game learns of the system and the
// device, the device switches, alerts and the console, game packages, and the
// loading and evaluation of scripts.
#include "rt2/base/Base64.h"
#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/core/DeviceServices.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/SystemInfo.h"
#include "rt2/core/VorelNativeFunctions.h"

namespace vorel {

namespace {

// The text is made from the context of the first call; later calls, from whatever script context,
// get the stored string.
VOREL_NATIVE_FUNCTION(getUserAgent)
{
    // Made once per process: the device and its system cannot change meanwhile.
    static const std::string agent = [ctx] {
        // Runs during the first call only. Outside an engine there is no context, and default
        // DeviceFacts are used.
        NativeContext* context = callingContext(ctx);
        return makeUserAgent(context ? context->deviceFacts() : DeviceFacts());
    }();
    return makeScriptString(ctx, agent);
}

VOREL_NATIVE_FUNCTION(getPlatform)
{
    NativeContext* context = callingContext(ctx);
    // The null check gives scripts an empty text outside an engine, where there are no device
    // facts to read.
    return makeScriptString(ctx, context ? context->deviceFacts().model : std::string());
}

VOREL_NATIVE_FUNCTION(getSystemInfo)
{
    NativeContext* context = callingContext(ctx);
    // Both the device facts and the screen facts come from the context, so without one there is
    // nothing to build from.
    if (!context)
        return makeScriptString(ctx, "");
    // Built anew on each call, unlike the user agent, so current screen facts and the current
    // "systemLanguage" option go into the result.
    return makeScriptString(
        ctx, makeSystemInfo(context->deviceFacts(), context->screenFacts(), RuntimeOptions::get("systemLanguage")));
}

VOREL_NATIVE_FUNCTION(getVersion)
{
    return makeScriptString(ctx, runtimeVersion);
}

VOREL_NATIVE_FUNCTION(loglevel)
{
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(reload)
{
    Arguments args(ctx, argc, argv);
    // Before: a call without a URL read it as the text "undefined", which then
    // became the entry page. Now a missing or undefined URL is a plain reload.
    // Pinned by VorelNativeTest.ReloadWithoutUrlKeepsTheEntry.
    const bool hasUrl = args.value(0) && !JSValueIsUndefined(ctx, args.value(0));
    // The empty text stands for a plain reload: reload() and reload(undefined) pass "", while
    // reload("a.html") passes "a.html". A JS null is not undefined, so it goes through
    // args.string() like any other value.
    if (NativeContext* context = callingContext(ctx))
        context->requestReload(hasUrl ? args.string(0) : std::string());
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(alert)
{
    Arguments args(ctx, argc, argv);
    // Outside an engine the text is dropped and the script still gets undefined, so it cannot tell
    // whether the alert was passed on.
    if (RuntimeServices* services = callingServices(ctx))
        services->deviceServices().alert(args.string(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(enableConsole)
{
    Arguments args(ctx, argc, argv);
    if (NativeContext* context = callingContext(ctx))
        context->enableConsole(args.boolean(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(loadArchive)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // The && stops at null services: the argument is then not converted, nothing is loaded and the
    // script gets false.
    return JSValueMakeBoolean(ctx, services && services->fileServices().loadArchive(args.string(0)));
}

VOREL_NATIVE_FUNCTION(setKeepScreenOn)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->deviceServices().setKeepScreenOn(args.boolean(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(getBatteryInfo)
{
    Arguments args(ctx, argc, argv);
    // The local reference holds the listener until this function returns, because getBatteryInfo()
    // gets only a raw pointer. Code that needs the listener for longer has to take its own
    // ObjectRef.
    ObjectRef<CoreObject> listener = args.coreObject(0);
    if (RuntimeServices* services = callingServices(ctx))
        services->deviceServices().getBatteryInfo(listener.get());
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(setClipboardData)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // False means either that the services refused the text or that there were no services to take
    // it.
    return JSValueMakeBoolean(ctx, services && services->deviceServices().setClipboardData(args.string(0)));
}

VOREL_NATIVE_FUNCTION(getClipboardData)
{
    RuntimeServices* services = callingServices(ctx);
    return makeScriptString(ctx, services ? services->deviceServices().getClipboardData() : std::string());
}

VOREL_NATIVE_FUNCTION(onNetworkStatusChange)
{
    log(LogLevel::Error, "VorelNative::onNetworkStatusChange");
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(getNetworkType)
{
    log(LogLevel::Error, "VorelNative::getNetworkType");
    return makeScriptString(ctx, "");
}

VOREL_NATIVE_FUNCTION(setScreenBrightness)
{
    Arguments args(ctx, argc, argv);
    // No range is checked here: the number goes on as converted, so any limits are up to the
    // device services.
    if (RuntimeServices* services = callingServices(ctx))
        services->deviceServices().setScreenBrightness(args.float32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(getScreenBrightness)
{
    RuntimeServices* services = callingServices(ctx);
    // Zero is also the answer outside an engine, so a script cannot take it as a sure reading of
    // the screen.
    return makeJSNumber(ctx, services ? services->deviceServices().getScreenBrightness() : 0);
}

VOREL_NATIVE_FUNCTION(startSensor)
{
    Arguments args(ctx, argc, argv);
    // Sensors go through the context, not the device services. The first number is also what
    // stopSensor passes; the second is given at the start only.
    if (NativeContext* context = callingContext(ctx))
        context->startSensor(args.int32(0), args.int32(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(stopSensor)
{
    Arguments args(ctx, argc, argv);
    if (NativeContext* context = callingContext(ctx))
        context->stopSensor(args.int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(vibrate)
{
    log(LogLevel::Error, "VorelNative::vibrate");
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(btoa_atob)
{
    Arguments args(ctx, argc, argv);
    // One row serves both directions, and the boolean picks which. It needs no engine or services,
    // so it also works in a script context outside an engine.
    return makeScriptString(ctx, btoaAtob(args.string(0), args.boolean(1)));
}

VOREL_NATIVE_FUNCTION(require)
{
    Arguments args(ctx, argc, argv);
    // The outcome of the file is not handed back: the script gets undefined in each case, unlike
    // requireSource, which can return a value.
    if (ScriptEngine* engine = callingEngine(ctx))
        requireScriptFile(*engine, args.string(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(requireSource)
{
    Arguments args(ctx, argc, argv);
    ScriptEngine* engine = callingEngine(ctx);
    if (!engine)
        return JSValueMakeUndefined(ctx);
    ScriptValue result = engine->evaluate(args.string(0), args.string(1));
    // Only a result that is already a script value is returned. Any other ScriptValue type, such
    // as plain text, becomes undefined here and is not converted.
    return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(gc)
{
    if (ScriptEngine* engine = callingEngine(ctx))
        engine->gc();
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(uncaughtPromise)
{
    Arguments args(ctx, argc, argv);
    // value(1) is a C++ null when the argument is missing, which is not a script value, so the
    // engine gets JS undefined in its place. The first argument goes on as it is.
    if (ScriptEngine* engine = callingEngine(ctx))
        engine->uncaughtPromise(args.value(0), args.value(1) ? args.value(1) : JSValueMakeUndefined(ctx));
    return JSValueMakeUndefined(ctx);
}

// An entry's place is its row number: getUserAgent is row 0 and uncaughtPromise row 24. Adding,
// removing or moving an entry shifts the rows after it, including those of the three later parts.
const JSFunctionEntry deviceFunctions[] = {
    { "getUserAgent", getUserAgent },
    { "getPlatform", getPlatform },
    { "getSystemInfo", getSystemInfo },
    { "getVersion", getVersion },
    { "loglevel", loglevel },
    { "reload", reload },
    { "alert", alert },
    { "enableConsole", enableConsole },
    { "loadArchive", loadArchive },
    { "setKeepScreenOn", setKeepScreenOn },
    { "getBatteryInfo", getBatteryInfo },
    { "setClipboardData", setClipboardData },
    { "getClipboardData", getClipboardData },
    { "onNetworkStatusChange", onNetworkStatusChange },
    { "getNetworkType", getNetworkType },
    { "setScreenBrightness", setScreenBrightness },
    { "getScreenBrightness", getScreenBrightness },
    { "startSensor", startSensor },
    { "stopSensor", stopSensor },
    { "vibrate", vibrate },
    { "btoa_atob", btoa_atob },
    { "require", require },
    { "requireSource", requireSource },
    { "gc", gc },
    { "uncaughtPromise", uncaughtPromise },
};
// Rows 0 to 24 make 25 entries. This stops a build with a lost or extra row, but two swapped rows
// still pass.
static_assert(std::size(deviceFunctions) == 25, "rows 0-24");

} // namespace

std::span<const JSFunctionEntry> vorelNativeDeviceFunctions()
{
    // The span only points at the array, which has static storage, so it stays valid for the whole
    // run of the program and the caller frees nothing.
    return deviceFunctions;
}

} // namespace vorel
