// Rows 42-62 of vorel_native: resource and HTTP requests, file reads, timers,
// the script log, messages to the host, the two storages, the capability test
// and the FPS board's log.
#include "rt2/base/Log.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RequestServices.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/core/StorageServices.h"
#include "rt2/core/Timers.h"
#include "rt2/core/VorelNativeFunctions.h"

#include <optional>

namespace vorel {

namespace {

// (url, method, headers, body, arrayBuffer, listener, timeout); arguments the
// script left out read as empty values.
NativeRequest readRequest(const Arguments& args)
{
    // The one place that fixes the argument order for the three request functions. The body alone
    // stays a script value instead of being turned into text, so its type survives until the
    // request is sent.
    NativeRequest request;
    request.url = args.string(0);
    request.method = args.string(1);
    request.headers = args.string(2);
    request.body = jsValueToScriptValue(args.context(), args.value(3));
    request.arrayBuffer = args.boolean(4);
    request.listener = args.coreObject(5);
    request.timeout = args.uint32(6);
    return request;
}

JSValueRef stringOrNull(JSContextRef ctx, const std::optional<std::string>& text)
{
    // Keeps a missing key apart from a stored empty string: the first gives null, the second "".
    return text ? makeScriptString(ctx, *text) : JSValueMakeNull(ctx);
}

VOREL_NATIVE_FUNCTION(loadResource)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    if (!services)
        return JSValueMakeUndefined(ctx);
    // The argument count alone picks the form. Two arguments load a resource and return undefined;
    // seven start a native request and return its number. With any other count, three for
    // instance, nothing is started and the script gets undefined.
    if (argc == 2) {
        services->requestServices().loadResource(args.string(0), args.coreObject(1));
        return JSValueMakeUndefined(ctx);
    }
    if (argc == 7) {
        NativeRequest request = readRequest(args);
        return makeJSNumber(ctx, services->requestServices().startNativeRequest(request));
    }
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(loadResourceSync)
{
    Arguments args(ctx, argc, argv);
    // Whatever loadResourceSync does with the request, the script gets undefined from this call,
    // unlike the number httpRequest returns.
    if (RuntimeServices* services = callingServices(ctx)) {
        NativeRequest request = readRequest(args);
        services->requestServices().loadResourceSync(request);
    }
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(httpRequest)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    if (!services)
        return makeJSNumber(ctx, 0);
    // The argument count is not tested here, in contrast to loadResource: a call with only a URL
    // still makes a request, with the other fields empty. The 0 above is returned only when the
    // context has no engine.
    NativeRequest request = readRequest(args);
    return makeJSNumber(ctx, services->requestServices().httpRequest(request));
}

VOREL_NATIVE_FUNCTION(abortNetworkTask)
{
    // The number is read as signed 32-bit and passed on as given; the script learns nothing about
    // whether a task was found.
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->requestServices().abortNetworkTask(args.int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(readResource)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->fileServices().readResource(args.string(0), args.coreObject(1), args.uint32(2), args.boolean(3));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(addTimer)
{
    Arguments args(ctx, argc, argv);
    // Takes a reference to the function that keeps it for the timer list. If the argument gives no
    // function, the call returns 0, which the list does not hand out as a first id because it
    // counts from 1.
    ObjectRef<JSFunctionHolder> function = args.function(0);
    NativeContext* context = callingContext(ctx);
    if (!function || !context || !context->timers)
        return makeJSNumber(ctx, 0);
    // The delay is signed, as given: a negative one fires on the first tick
    // (a game's setTimeout(loop, 16 - elapsed)), a huge one is clamped by the
    // timer list. Before, it was read unsigned and -1 waited about 24.8 days.
    // Pinned by VorelNativeTest.TimerDelaysAreSignedAsGiven.
    const int64_t delay = clampToInteger<int64_t>(args.number(1));
    // The script's order (function, delay, repeat) differs from the list's: addTimer(f, 16, true)
    // becomes add(true, 16, f). The reference is moved, so the list's record holds the function
    // until the timer fires for the last time, is removed or is cleared.
    const int32_t id = context->timers->add(args.boolean(2), delay, std::move(function));
    // The list counts ids unsigned but returns them as int32_t; the cast back keeps the number
    // given to the script from turning negative. removeTimer makes the opposite conversion.
    return makeJSNumber(ctx, uint32_t(id));
}

VOREL_NATIVE_FUNCTION(removeTimer)
{
    Arguments args(ctx, argc, argv);
    NativeContext* context = callingContext(ctx);
    // Can be called from the timer's own callback: remove() only marks the record and drops its
    // reference, while tick() holds another one for the running call. The returned bool is
    // ignored, so an unknown id passes silently.
    if (context && context->timers)
        context->timers->remove(int32_t(args.uint32(0)));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(performanceNow)
{
    NativeContext* context = callingContext(ctx);
    // Without a context the result is 0, not undefined, so script arithmetic on it still works.
    return makeJSNumber(ctx, context ? context->performance.elapsedMilliseconds() : 0);
}

VOREL_NATIVE_FUNCTION(logFunction)
{
    Arguments args(ctx, argc, argv);
    const uint32_t level = args.uint32(0);
    // Because the level is unsigned, one comparison limits it to 0 to 3. A level of 4 or more
    // drops the message before its text is even converted.
    if (level <= 3)
        logJS(int32_t(level), args.string(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(sendInfoToPlugin)
{
    // A static call that looks up neither engine nor context, unlike its neighbours. The temporary
    // Arguments lives until the end of the statement, so it outlasts the call that uses its
    // string.
    ExternalInterface::receiveFromScript(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(localStorageGetItemKeyList)
{
    RuntimeServices* services = callingServices(ctx);
    // With no engine the result is an empty string, which is not JSON; a script that parses the
    // key list has to expect that.
    return makeScriptString(ctx, services ? services->storageServices().localStorageGetItemKeyList() : std::string());
}

VOREL_NATIVE_FUNCTION(localStorageSetItem)
{
    Arguments args(ctx, argc, argv);
    // Key and value are both read as strings, so what is stored is text whatever type the script
    // passed.
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().localStorageSetItem(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(localStorageGetItem)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // Null has two causes here: the key is absent, or the context has no engine. The script cannot
    // tell them apart.
    return stringOrNull(ctx, services ? services->storageServices().localStorageGetItem(args.string(0)) : std::nullopt);
}

VOREL_NATIVE_FUNCTION(localStorageRemoveItem)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().localStorageRemoveItem(args.string(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(localStorageClear)
{
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().localStorageClear();
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(sessionStorageSetItem)
{
    Arguments args(ctx, argc, argv);
    // Uses the same StorageServices object as the local functions but its separate session
    // operations, so a key set here goes through a different store.
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().sessionStorageSetItem(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(sessionStorageGetItem)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    return stringOrNull(
        ctx, services ? services->storageServices().sessionStorageGetItem(args.string(0)) : std::nullopt);
}

VOREL_NATIVE_FUNCTION(sessionStorageRemoveItem)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().sessionStorageRemoveItem(args.string(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(sessionStorageClear)
{
    if (RuntimeServices* services = callingServices(ctx))
        services->storageServices().sessionStorageClear();
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(capability)
{
    // Exact, case-sensitive comparison: "Promise" gives true, while "promise", any other name or a
    // missing argument gives false.
    return JSValueMakeBoolean(ctx, Arguments(ctx, argc, argv).string(0) == "Promise");
}

VOREL_NATIVE_FUNCTION(sendFpsLog)
{
    Arguments args(ctx, argc, argv);
    // Reaches the same services object that callingServices() would return. The number is read
    // unsigned and then reinterpreted as signed, so 4294967295 arrives as -1.
    if (NativeContext* context = callingContext(ctx))
        context->services().fpsBoardSendLog(args.string(0), int32_t(args.uint32(1)));
    return JSValueMakeUndefined(ctx);
}

// Row order is the order in which the functions are installed on vorel_native, so a new row shifts
// what enumerating scripts see. The left column is the name scripts use, and it differs from the
// C++ name for "log".
const JSFunctionEntry dataFunctions[] = {
    { "loadResource", loadResource },
    { "loadResourceSync", loadResourceSync },
    { "httpRequest", httpRequest },
    { "abortNetworkTask", abortNetworkTask },
    { "readResource", readResource },
    { "addTimer", addTimer },
    { "removeTimer", removeTimer },
    { "performanceNow", performanceNow },
    { "log", logFunction },
    { "sendInfoToPlugin", sendInfoToPlugin },
    { "localStorageGetItemKeyList", localStorageGetItemKeyList },
    { "localStorageSetItem", localStorageSetItem },
    { "localStorageGetItem", localStorageGetItem },
    { "localStorageRemoveItem", localStorageRemoveItem },
    { "localStorageClear", localStorageClear },
    { "sessionStorageSetItem", sessionStorageSetItem },
    { "sessionStorageGetItem", sessionStorageGetItem },
    { "sessionStorageRemoveItem", sessionStorageRemoveItem },
    { "sessionStorageClear", sessionStorageClear },
    { "capability", capability },
    { "sendFpsLog", sendFpsLog },
};
// 62 - 42 + 1 = 21. Adding or removing a row also means changing vorelNativeFunctionCount, which
// installVorelNative checks against the sum of the four parts.
static_assert(std::size(dataFunctions) == 21, "rows 42-62");

} // namespace

std::span<const JSFunctionEntry> vorelNativeDataFunctions()
{
    // The span only points at the table, which has static storage, so it stays valid after the
    // return.
    return dataFunctions;
}

} // namespace vorel
