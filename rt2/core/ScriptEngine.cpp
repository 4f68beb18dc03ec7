// The script engine: set-up in its fixed order, evaluation, the reports of
// uncaught exceptions and promise rejections, and teardown in its fixed order.
//
// The global object has a class of its own only so that it can carry the
// engine as private data: native callbacks find their engine, and through it
// the runtime context, from the context they are called in.
#include "rt2/core/ScriptEngine.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/Wtf8.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/ScriptRunLoop.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/VorelNative.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/ResourceCache.h"

#include <vector>

// The engine's rejection-tracking hook. Its declaration is in a header the
// library does not install, but the function is exported.
extern "C" JS_EXPORT void JSGlobalContextSetUnhandledRejectionCallback(
    JSGlobalContextRef ctx, JSObjectRef function, JSValueRef* exception);

namespace vorel {

namespace {

// Whether the engine's own console functions run as well and scripts are told
// an inspector may attach: a development build, where a debugger is expected.
constexpr bool developmentBuild =
#ifdef NDEBUG
    false;
#else
    true;
#endif

// installVorelNative() registers the groups in exactly this order; the first one is left out when
// runtimeMode is 1.
constexpr ScriptBindingGroup bindingOrder[] = {
    ScriptBindingGroup::DomParser,
    ScriptBindingGroup::DomNodes,
    ScriptBindingGroup::ImageAndCanvas2D,
    ScriptBindingGroup::TextInput,
    ScriptBindingGroup::FsAndWebSocket,
    ScriptBindingGroup::Media,
    ScriptBindingGroup::IndexedDB,
    ScriptBindingGroup::WebGL,
    ScriptBindingGroup::DisplayList,
};

void setBoolean(JSContextRef ctx, JSObjectRef object, const char* name, bool value)
{
    setJSPropertyByName(ctx, object, name, JSValueMakeBoolean(ctx, value));
}

// The script object of a native member, or JS null when it has none.
JSValueRef scriptValueOf(JSContextRef ctx, CoreObject* object)
{
    JSValueRef value = coreObjectToJSValue(ctx, object);
    return value ? value : JSValueMakeNull(ctx);
}

// Called by the engine, after its microtasks have run, with (promise, reason)
// for each of its promises rejected without a handler.
JSValueRef onEngineRejection(
    JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    // The engine is null once destroy() has cleared the global object's private pointer; a late
    // rejection is then ignored.
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx)) {
        JSValueRef undefined = JSValueMakeUndefined(ctx);
        // Missing arguments are passed on as undefined, so the report never receives a null value.
        engine->reportEngineRejection(argc > 0 ? argv[0] : undefined, argc > 1 ? argv[1] : undefined);
    }
    return JSValueMakeUndefined(ctx);
}

} // namespace

ScriptEngine::ScriptEngine(NativeContext& context)
    : m_context(context)
{
    VOREL_ASSERT_MAIN_THREAD();
}

ScriptEngine::~ScriptEngine()
{
    // In a destructor this call runs this class's destroy(), not an override in a derived class.
    // It does nothing if the engine has already been torn down.
    destroy();
}

ScriptEngine* ScriptEngine::fromContext(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!ctx)
        return nullptr;
    // The pointer is the one init() stores on the global object, and it is null again after
    // destroy(), so callers must check the result.
    return static_cast<ScriptEngine*>(JSObjectGetPrivate(JSContextGetGlobalObject(ctx)));
}

void ScriptEngine::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A second call while the context exists changes nothing; after destroy() the engine can be
    // set up anew.
    if (m_globalContext)
        return;

    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "global";
    JSClassRef globalClass = JSClassCreate(&definition);
    {
        // The engine makes the thread's run loop with its first context.
        ScriptRunLoop::Binding binding;
        // The null group gives this context a group of its own. The binding covers just this call
        // because the run loop is made within it.
        m_globalContext = JSGlobalContext(Adopt, JSGlobalContextCreateInGroup(nullptr, globalClass));
    }
    // The context keeps its own reference to the class, so the local one can be given up here.
    JSClassRelease(globalClass);
    JSGlobalContextRef ctx = m_globalContext.get();
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    // This has to come before the hooks and bindings below: their callbacks find the engine
    // through fromContext(), which reads this pointer.
    JSObjectSetPrivate(global, this);

    m_consoleState = std::make_unique<ConsoleState>();
    m_consoleState->toConsoleView = RuntimeOptions::getBool("jsConsole", false);
    // The engine's own console functions run as well only in a development build;
    // installVorelNative() later hands the same flag to scripts as "jsinspector".
    m_consoleState->callPrevious = developmentBuild;
    hookConsole(*m_consoleState, ctx, jsObjectOrNull(ctx, getJSPropertyByName(ctx, global, "console")));
    if (RuntimeOptions::getBool("jsConsole.noLogcat", false))
        m_consoleState->logToNative = false;

    ScriptPropertyName::createAll();
    // The probe must run before valueEncoding() is read, which happens for nativeRender below and
    // for nativeGLBatch in installVorelNative().
    probeValueEncoding(ctx);
    releaseAllHandedOverObjects();
    resetHandOverFrame();
    // The reporter is a plain function without captures, so it looks up the engine from the
    // context of each exception. An exception in a context without an engine is still reported,
    // but without the engine's other outputs. destroy() removes the reporter.
    setScriptExceptionReporter([](JSContextRef ctx, JSValueRef exception) {
        if (ScriptEngine* engine = fromContext(ctx))
            engine->reportException(exception);
        else
            reportJSException(ctx, exception);
    });

    // The option alone is not enough: with nativeRender set to true but no native typed arrays
    // found by the probe, the result is false. Scripts and native code are given the same answer.
    m_context.nativeRender = valueEncoding().nativeTypedArrays && RuntimeOptions::getBool("nativeRender", false);
    setBoolean(ctx, global, "nativeRender", m_context.nativeRender);

    installVorelNative();
    // Tracking comes last because reportEngineRejection() calls into the native object that
    // installVorelNative() has just stored.
    installRejectionTracking();
}

void ScriptEngine::installRejectionTracking()
{
    JSGlobalContextRef ctx = m_globalContext.get();
    JSString name("onUnhandledRejection");
    JSObjectRef callback = JSObjectMakeFunctionWithCallback(ctx, name.get(), onEngineRejection);
    JSValueRef exception = nullptr;
    JSGlobalContextSetUnhandledRejectionCallback(ctx, callback, &exception);
    // A failure here is not fatal: set-up carries on, and only the reports of the engine's own
    // promises are lost.
    if (exception)
        log(LogLevel::Error, "ScriptEngine: rejection tracking could not be installed");
}

void ScriptEngine::installVorelNative()
{
    JSGlobalContextRef ctx = m_globalContext.get();
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    // The qualifier is needed because the member function of the same name hides the free function
    // inside this class.
    vorel::installVorelNative(ctx);

    JSObjectRef vorelNative = jsObjectOrNull(ctx, getJSPropertyByName(ctx, global, "vorel_native"));
    // Returning here leaves m_context.nativeObject unassigned and no binding group registered. The
    // report functions test for that object and skip their script calls without it.
    if (!vorelNative) {
        log(LogLevel::Error, "ScriptEngine: vorel_native could not be installed");
        return;
    }
    setJSPropertyByName(ctx, vorelNative, "global", global);
    setBoolean(ctx, vorelNative, "nativeConsole", true);
    setJSPropertyByName(ctx, vorelNative, "jsengine", makeJSStringValue(ctx, "jsc"));
    setBoolean(ctx, vorelNative, "jsinspector", m_consoleState->callPrevious);
    // Outside debug mode the property is not set to false but is absent, so scripts read it as
    // undefined.
    if (m_context.debugMode)
        setBoolean(ctx, vorelNative, "internal", true);

    // The native object behind vorel_native is kept in the context, because every later call from
    // native code into the scripts goes through it: onTouch, onError, encodeArgs and the rejection
    // calls.
    ObjectRef<CoreObject> holder = jsValueToCoreObject(ctx, vorelNative);
    m_context.nativeObject.assign(holder.get());

    setBoolean(ctx, vorelNative, "nativeGLBatch",
        valueEncoding().nativeTypedArrays && RuntimeOptions::getBool("nativeGLBatch", false));
    setJSPropertyByName(ctx, vorelNative, "mode", makeJSNumber(ctx, m_context.runtimeMode));

    for (ScriptBindingGroup group : bindingOrder) {
        // In mode 1 scripts get neither the parser's classes nor the DomParser property below; the
        // two tests must stay in step.
        if (group == ScriptBindingGroup::DomParser && m_context.runtimeMode == 1)
            continue;
        m_context.services().registerBindings(group, ctx, vorelNative);
    }

    // A missing text input shows up in scripts as null, not as an absent property.
    setJSPropertyByName(ctx, vorelNative, "textInput", scriptValueOf(ctx, m_context.textInput.get()));
    if (m_context.runtimeMode != 1)
        setJSPropertyByName(ctx, vorelNative, "DomParser", scriptValueOf(ctx, m_context.domParser.get()));
}

void ScriptEngine::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_globalContext)
        return;
    // The steps from here on run while the context is still alive, because unbinding objects and
    // giving up held values works on that context. Releasing the context comes last.
    unbindAllScriptObjects();
    releaseCollectedObjects();
    resetAllHolders();
    releaseAllHandedOverObjects();
    // The console state holds protected values of this context, so it must go before the context
    // does. A console call made after this finds no state and returns undefined.
    m_consoleState.reset();
    setScriptExceptionReporter(nullptr);
    // With the pointer cleared, a callback that still runs while the context is released finds no
    // engine and not one that is half torn down.
    JSObjectSetPrivate(JSContextGetGlobalObject(m_globalContext.get()), nullptr);
    m_globalContext.reset();
}

void ScriptEngine::onTouch(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSGlobalContextRef ctx = m_globalContext.get();
    if (!ctx || !ids || !xs || !ys)
        return;
    // A negative count is treated as zero, and the game is still called, with three empty arrays.
    const size_t n = count > 0 ? size_t(count) : 0;
    std::vector<JSValueRef> idValues(n), xValues(n), yValues(n);
    for (size_t i = 0; i < n; ++i) {
        // Script numbers are doubles, so an id arrives exact up to 2 to the power of 53.
        idValues[i] = makeJSNumber(ctx, double(ids[i]));
        xValues[i] = makeJSNumber(ctx, xs[i]);
        yValues[i] = makeJSNumber(ctx, ys[i]);
    }
    ScriptValue arguments[4];
    arguments[0].setNumber(type);
    arguments[1].setJSValue(makeJSArray(ctx, n, idValues.data()));
    arguments[2].setJSValue(makeJSArray(ctx, n, xValues.data()));
    arguments[3].setJSValue(makeJSArray(ctx, n, yValues.data()));
    callJSMethod(ScriptValueType::Undefined, m_context.nativeObject.get(), "onTouch", 4, arguments);
}

JSValueRef ScriptEngine::run(std::string_view source, std::string_view url, int line)
{
    // Null stands for every failure: no context, a text that is too long, or a script that threw.
    // All but the first have been reported by the time this returns, so evaluate() and
    // loadScript() add no report of their own.
    JSGlobalContextRef ctx = m_globalContext.get();
    if (!ctx)
        return nullptr;
    // Before: a text of more than INT_MAX bytes reached the engine's string
    // constructor, which aborts the process. Now it is refused as a load error.
    if (source.size() > maxScriptStringLength && utf16LengthOfWtf8(source) > maxScriptStringLength) {
        // The byte count is tested first because it is cheap and the UTF-16 length is never
        // larger, so most texts need no counting. A text over the limit in bytes may still fit: a
        // three-byte character is a single UTF-16 unit. No exception exists in this case, so
        // reportException() is not involved.
        std::string message = "load " + std::string(url) + " error: the script is longer than the engine takes";
        log(LogLevel::Error, "%s", message.c_str());
        m_context.services().fpsBoardSendLog(message, 2);
        return nullptr;
    }
    JSString script = stdStringToJSString(source);
    JSString sourceUrl = stdStringToJSString(url);
    JSValueRef exception = nullptr;
    // The null object makes the global object the script's "this". JavaScriptCore counts lines
    // from 1 and raises smaller numbers, so the 0 that evaluate() passes also means the first
    // line.
    JSValueRef result = JSEvaluateScript(ctx, script.get(), nullptr, sourceUrl.get(), line, &exception);
    // The exception decides whether the script failed; a script that ends in undefined still
    // returns a value that is not null.
    if (!exception)
        return result;
    // A throw gives two reports: this one names the script that was being loaded, and
    // reportException() then gives the error itself.
    std::string message = "load " + std::string(url) + " error";
    log(LogLevel::Error, "%s", message.c_str());
    m_context.services().fpsBoardSendLog(message, 2);
    reportException(exception);
    return nullptr;
}

ScriptValue ScriptEngine::evaluate(std::string_view source, std::string_view url)
{
    VOREL_ASSERT_MAIN_THREAD();
    ScriptValue value;
    // A caller cannot tell a failed script from one whose value is undefined, since both come back
    // as undefined.
    if (JSValueRef result = run(source, url, 0))
        value.setJSValue(result);
    else
        value.setUndefined();
    return value;
}

void ScriptEngine::loadScript(std::string_view source, std::string_view url, int line)
{
    VOREL_ASSERT_MAIN_THREAD();
    run(source, url, line);
}

void ScriptEngine::reportException(JSValueRef exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSGlobalContextRef ctx = m_globalContext.get();
    // The flag breaks a loop: if the script's onError throws, the reporter set in init() leads
    // back here, and without the test it would call onError again.
    if (!ctx || !exception || m_reportingException)
        return;
    m_reportingException = true;
    if (m_consoleState && m_consoleState->toConsoleView)
        postExceptionRecord("Uncaught", exception);
    if (m_context.nativeObject)
        callJSWithJSValue(m_context.nativeObject.get(), "onError", exception);
    m_context.services().fpsBoardSendLog(jsValueToUtf8String(ctx, exception), 2);
    // The formatted text is made once and serves both the log and the host message; the FPS board
    // gets the plain string form.
    const std::string formatted = formatJSException(ctx, exception);
    log(LogLevel::Error, "JS Error: %s", formatted.c_str());
    ExternalInterface::reportJSError(formatted);
    m_reportingException = false;
}

void ScriptEngine::postExceptionRecord(std::string_view prefix, JSValueRef exception)
{
    JSGlobalContextRef ctx = m_globalContext.get();
    // An error whose string form is "Error: boom" becomes "Uncaught Error: boom".
    std::string text(prefix);
    text += ' ';
    text += jsValueToUtf8String(ctx, exception);
    JSObjectRef record = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, record, "type", makeJSStringValue(ctx, "error"));
    JSValueRef message = makeJSStringValueFromStdString(ctx, text);
    // The record has the same shape as an error record from consoleCall(), here with the whole
    // text as its single argument.
    setJSPropertyByName(ctx, record, "args", makeJSArray(ctx, 1, &message));
    // This is the stack at the time of the report, not one read from the exception.
    setJSPropertyByName(ctx, record, "stack", makeJSStringValueFromStdString(ctx, currentScriptStack(ctx)));
    sendConsoleRecord(ctx, record);
}

void ScriptEngine::uncaughtPromise(JSValueRef, JSValueRef reason)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSGlobalContextRef ctx = m_globalContext.get();
    if (!ctx)
        return;
    // The console view joins prefix and reason with a space, while the board and the log put a
    // colon between them. Unlike reportException(), this calls no script handler and sends no host
    // message.
    static constexpr const char* prefix = "Uncaught (in promise)";
    if (m_consoleState && m_consoleState->toConsoleView)
        postExceptionRecord(prefix, reason);
    m_context.services().fpsBoardSendLog(std::string(prefix) + ": " + jsValueToUtf8String(ctx, reason), 2);
    log(LogLevel::Error, "%s: %s", prefix, formatJSException(ctx, reason).c_str());
}

void ScriptEngine::reportEngineRejection(JSValueRef promise, JSValueRef reason)
{
    VOREL_ASSERT_MAIN_THREAD();
    uncaughtPromise(promise, reason);
    // The native report above is made even without a native object; only the call to the script's
    // handler depends on it.
    if (!m_context.nativeObject)
        return;
    ScriptValue arguments[2];
    arguments[0].setJSValue(promise);
    arguments[1].setJSValue(reason);
    callJSMethod(ScriptValueType::Undefined, m_context.nativeObject.get(), "onUncaughtReject", 2, arguments);
}

void ScriptEngine::enableConsole(bool on)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_consoleState)
        return;
    // The hooks are in place since init() and read this flag on each call, so the change takes
    // effect with the next console call. Without a console state the host is not told either.
    m_consoleState->toConsoleView = on;
    ExternalInterface::callNative("@enableConsole", on ? "true" : "false");
}

void ScriptEngine::gc()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_globalContext)
        JSGarbageCollect(m_globalContext.get());
}

void ScriptEngine::printStack()
{
    VOREL_ASSERT_MAIN_THREAD();
    JSGlobalContextRef ctx = m_globalContext.get();
    if (!ctx)
        return;
    // Throwing an error is used to get a stack. The exception stays in the local variable and goes
    // only to the log, so neither onError nor the host hears of it.
    JSString script("throw new Error()");
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, script.get(), nullptr, nullptr, 0, &exception);
    log(LogLevel::Error, "JS: PrintStack: %s", formatJSException(ctx, exception).c_str());
}

void ScriptEngine::tickPendingReject(bool run)
{
    VOREL_ASSERT_MAIN_THREAD();
    // With false the call does nothing, so a caller can pass its condition straight in.
    if (run && m_context.nativeObject)
        callJSMethod(m_context.nativeObject.get(), "tickPendingReject");
}

void ScriptEngine::runDeferredWork()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_globalContext)
        ScriptRunLoop::runReadyWork();
}

void requireScriptFile(ScriptEngine& engine, const std::string& path)
{
    std::string localPath;
    std::string charset;
    if (ResourceCache* cache = engine.context().getResourceCache()) {
        CacheRecord record;
        const std::string url = cache->resolveUrl(path);
        // With no cache or no record the local path stays empty, and the existence test below
        // decides what happens.
        if (cache->find(url, record, nullptr))
            localPath = record.path;
        charset = cache->getCharset(url);
    }
    // The path tested and read is the cache's local file, not the path the script asked for.
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(localPath)) {
        log(LogLevel::Error, "%s does not exist.", localPath.c_str());
        return;
    }
    // Before: the text was taken as UTF-8 whatever character set the server
    // named, so a script served as UTF-16 ran as bytes cut at its first NUL.
    // Pinned by ScriptRequestsTest.ScriptServedAsUtf16RunsDecoded.
    DataBuffer text = files.getFileData(localPath, false, charset.c_str());
    if (text.isNull()) {
        log(LogLevel::Error, "%s is empty.", localPath.c_str());
        return;
    }
    // The size is passed explicitly, so a NUL in the text does not end it. The view does not copy,
    // so the buffer has to live until loadScript() returns. Errors name the requested path, not
    // the cache file.
    engine.loadScript(
        std::string_view(reinterpret_cast<const char*>(text.getBytes()), size_t(text.getSize())), path, 0);
}

} // namespace vorel
