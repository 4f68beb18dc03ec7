// ScriptEngine: the JavaScriptCore global context in which the built-in scripts
// and the game run. It sets the context up (global object, console hooks,
// interned names, value encoding, the vorel_native object and every group of
// script classes, in a fixed order), evaluates source text, runs the engine's
// deferred work, reports uncaught exceptions and unhandled promise rejections,
// drives the console output, passes touches to the game and tears everything
// down.
//
// No script exception ever reaches native code: every evaluation and every
// native-to-script call reports it here and carries on with undefined.
//
// REQUIRES: main thread only; one engine per runtime context, which owns it.
#pragma once

#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/core/ScriptConsole.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class NativeContext;

class ScriptEngine {
public:
    // `context` is borrowed and outlives the engine (it owns it).
    explicit ScriptEngine(NativeContext& context);
    // Tears down what destroy() has not.
    virtual ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // The engine of the context a native callback runs in; null when that
    // context's global object is not an engine's.
    static ScriptEngine* fromContext(JSContextRef ctx);

    // Creates the global context and installs everything scripts see.
    // REQUIRES: the context's members that the script classes use exist.
    virtual void init();
    // Unbinds every native object, resets every holder and releases the context.
    virtual void destroy();
    // Calls vorel_native.onTouch(type, ids, xs, ys) with `count` entries each.
    virtual void onTouch(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys);
    // The completion value of `source` (Undefined when it threw).
    virtual ScriptValue evaluate(std::string_view source, std::string_view url);
    // Runs `source` with `line` as its first line number.
    virtual void loadScript(std::string_view source, std::string_view url, int line);
    // Reports an unhandled promise rejection; the promise itself is not used.
    virtual void uncaughtPromise(JSValueRef promise, JSValueRef reason);
    virtual void enableConsole(bool on);
    virtual void gc();
    // Logs the current script stack.
    virtual void printStack();
    // Lets the game's vorel_native.tickPendingReject report its pending rejections.
    virtual void tickPendingReject(bool run);
    // Runs the engine's deferred work that is ready: it settles the promises
    // of WebAssembly.compile and WebAssembly.instantiate (their callbacks run
    // with it) and runs FinalizationRegistry callbacks. REQUIRES: no script
    // is running.
    virtual void runDeferredWork();

    // The report of an uncaught exception: console view, vorel_native.onError,
    // FPS board, log and the host message "@onJSError". An exception raised
    // while a report runs is not reported again.
    void reportException(JSValueRef exception);
    // The report of a rejection of an engine promise (an async function's, or
    // one made before the shim replaced Promise) that no handler took up: the
    // same as the shim's own promises give, uncaughtPromise and then
    // vorel_native.onUncaughtReject(promise, reason).
    void reportEngineRejection(JSValueRef promise, JSValueRef reason);

    JSGlobalContextRef globalContext() const { return m_globalContext.get(); }
    NativeContext& context() const { return m_context; }
    ConsoleState* consoleState() const { return m_consoleState.get(); }

private:
    // Evaluates with `line` as the first line; reports a throw. Null when it threw.
    JSValueRef run(std::string_view source, std::string_view url, int line);
    void installVorelNative();
    void installRejectionTracking();
    void postExceptionRecord(std::string_view prefix, JSValueRef exception);

    NativeContext& m_context;
    JSGlobalContext m_globalContext;
    std::unique_ptr<ConsoleState> m_consoleState;
    bool m_reportingException { false };
};

// Runs the script file that the resource cache holds for `path`, with `path`
// as its source URL; a missing or empty file is logged and nothing runs.
void requireScriptFile(ScriptEngine& engine, const std::string& path);

} // namespace vorel
