// The native console functions. Each level has its own callback so that the
// level is known without a lookup; all of them share consoleCall(). A console
// call never throws into the script: failures of the engine's own function or
// of the JSON record are printed or logged and the call carries on.
#include "rt2/core/ScriptConsole.h"

#include "rt2/base/Log.h"
#include "rt2/base/StringBuffer.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/ScriptEngine.h"

#include <string>

namespace vorel {

namespace {

// The logger's script levels: "JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR".
int32_t logLevelOf(ConsoleLevel level)
{
    // The logger's numbers are not the enum's own values, so a cast would not do: Log is 2 in
    // ConsoleLevel but 1 here, and Warn is 3 but 2 here. Info and Log share one logger level.
    switch (level) {
    case ConsoleLevel::Debug:
        return 0;
    case ConsoleLevel::Info:
    case ConsoleLevel::Log:
        return 1;
    case ConsoleLevel::Warn:
        return 2;
    case ConsoleLevel::Error:
        return 3;
    }
    // Reached only for a value outside the enum, which is then logged like Info.
    return 1;
}

} // namespace

void sendConsoleRecord(JSContextRef ctx, JSObjectRef record)
{
    JSValueRef exception = nullptr;
    // An indent of 0 keeps the JSON on one line. The result is null when the record cannot be
    // turned into JSON, for example when it contains a cycle; the record is then dropped and only
    // the log tells of it.
    JSStringRef json = JSValueCreateJSONString(ctx, record, 0, &exception);
    if (!json) {
        log(LogLevel::Error, "JS Error: %s", formatJSException(ctx, exception).c_str());
        return;
    }
    // The create call hands over a reference that this function owns, so the string is adopted and
    // not retained a second time.
    JSString text(Adopt, json);
    forwardToJSConsoleView(jsStringToStdString(text.get()));
}

namespace {

JSValueRef consoleCall(
    ConsoleLevel level, JSContextRef ctx, JSObjectRef thisObject, size_t argc, const JSValueRef argv[])
{
    ScriptEngine* engine = ScriptEngine::fromContext(ctx);
    ConsoleState* state = engine ? engine->consoleState() : nullptr;
    // A call without arguments produces no output at all, not even through the engine's own
    // function. The state is null once destroy() has released it.
    if (!argc || !state)
        return JSValueMakeUndefined(ctx);

    std::string stack;
    // The stack is taken before any script function is called below, so it describes the place of
    // the console call itself.
    if (level == ConsoleLevel::Error)
        stack = currentScriptStack(ctx);

    if (state->logToNative) {
        std::string line;
        // Arguments are joined with single spaces and format marks are not expanded: the arguments
        // "a%d" and 5 give the line "a%d 5".
        for (size_t i = 0; i < argc; ++i) {
            if (i)
                line += ' ';
            line += jsValueToUtf8String(ctx, argv[i]);
        }
        logJS(logLevelOf(level), line);
    }

    if (state->callPrevious) {
        if (JSObjectRef previous = state->previous[size_t(level)].object()) {
            JSValueRef exception = nullptr;
            JSObjectCallAsFunction(ctx, previous, thisObject, argc, argv, &exception);
            // The exception stays in a local variable and is reported here; storing it in the
            // callback's own exception slot would throw it into the calling script.
            reportJSException(ctx, exception);
        }
    }

    if (state->toConsoleView) {
        JSObjectRef record = makePlainJSObject(ctx);
        setJSPropertyByName(ctx, record, "type", makeJSStringValue(ctx, consoleLevelName(level)));
        // Until installVorelNative() has set the native object there is no encodeArgs to call. The
        // record is still sent then, with its type but without "args".
        if (JSObjectRef nativeObject
            = engine->context().nativeObject ? engine->context().nativeObject->scriptObject() : nullptr) {
            JSString encodeArgs("encodeArgs");
            JSValueRef args = callJSMethodByJSString(ctx, nativeObject, encodeArgs.get(), argc, argv);
            // Only an object, such as an array, is accepted as the encoded arguments; after a
            // failed or odd encodeArgs call the property is left out.
            if (args && JSValueIsObject(ctx, args))
                setJSPropertyByName(ctx, record, "args", args);
        }
        if (level == ConsoleLevel::Error)
            setJSPropertyByName(ctx, record, "stack", makeJSStringValueFromStdString(ctx, stack));
        sendConsoleRecord(ctx, record);
    }
    return JSValueMakeUndefined(ctx);
}

template <ConsoleLevel level>
JSValueRef consoleCallback(
    JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    return consoleCall(level, ctx, thisObject, argc, argv);
}

// hookConsole() picks the callback by index, so the order here must follow the numbers of
// ConsoleLevel.
constexpr JSObjectCallAsFunctionCallback consoleCallbacks[ConsoleState::levelCount] = {
    consoleCallback<ConsoleLevel::Debug>,
    consoleCallback<ConsoleLevel::Info>,
    consoleCallback<ConsoleLevel::Log>,
    consoleCallback<ConsoleLevel::Warn>,
    consoleCallback<ConsoleLevel::Error>,
};

} // namespace

const char* consoleLevelName(ConsoleLevel level)
{
    // These are also the property names that hookConsole() looks up on the console object, in the
    // order of ConsoleLevel.
    static const char* const names[ConsoleState::levelCount] = { "debug", "info", "log", "warn", "error" };
    return names[size_t(level)];
}

void hookConsole(ConsoleState& state, JSGlobalContextRef ctx, JSObjectRef console)
{
    // A second pass would store the hooks themselves as the previous functions, and with
    // callPrevious on each call would then call itself without end. A null console leaves the
    // state unhooked, so a later call can still succeed.
    if (state.hooked || !console)
        return;
    state.hooked = true;
    state.context = ctx;
    state.console = JSProtectedValue(ctx, console);
    for (size_t i = 0; i < ConsoleState::levelCount; ++i) {
        const char* name = consoleLevelName(ConsoleLevel(i));
        JSValueRef own = getJSPropertyByName(ctx, console, name);
        JSObjectRef ownFunction = jsObjectOrNull(ctx, own);
        // A level for which the console has no function is left as it is and gets no hook.
        if (!ownFunction || !JSObjectIsFunction(ctx, ownFunction))
            continue;
        // The function is protected before its property is overwritten, since that property may be
        // the last thing that keeps it from being collected.
        state.previous[i] = JSProtectedValue(ctx, ownFunction);
        JSString functionName(name);
        JSObjectRef hook = JSObjectMakeFunctionWithCallback(ctx, functionName.get(), consoleCallbacks[i]);
        setJSPropertyByName(ctx, console, name, hook);
    }
}

std::string currentScriptStack(JSContextRef ctx)
{
    StringBuffer buffer;
    appendJSStack(ctx, buffer, 1);
    // The view points into the local buffer, so the text is copied out before the buffer goes.
    return std::string(buffer.view());
}

} // namespace vorel
