// The native functions of vorel_native, in four consecutive parts of its table
// (rows 0-24, 25-41, 42-62 and 63-84), and the small helpers they share. Each
// function converts its arguments, calls one operation of the runtime or of a
// neighbouring subsystem and converts the result; none throws into scripts.
// REQUIRES: main thread only; used by installVorelNative.
#pragma once

#include "rt2/bindings/BindingClasses.h"

#include <JavaScriptCore/JavaScript.h>
#include <span>
#include <string_view>

namespace vorel {

class NativeContext;
class ScriptEngine;
class RuntimeServices;

// Rows 0-24: system and device facts, alerts, console, packages, script loading.
std::span<const JSFunctionEntry> vorelNativeDeviceFunctions();
// Rows 25-41: screen metrics, canvases, options, frame rate.
std::span<const JSFunctionEntry> vorelNativeScreenFunctions();
// Rows 42-62: requests and files, timers, logging, the host bridge, storage.
std::span<const JSFunctionEntry> vorelNativeDataFunctions();
// Rows 63-84: the native display list, images and fonts.
std::span<const JSFunctionEntry> vorelNativeRenderFunctions();

// The engine and context of the call's script context; null outside an engine.
ScriptEngine* callingEngine(JSContextRef ctx);
NativeContext* callingContext(JSContextRef ctx);
// The neighbours' operations for the call's context; null outside an engine.
RuntimeServices* callingServices(JSContextRef ctx);
// A script string of UTF-8 text.
JSValueRef makeScriptString(JSContextRef ctx, std::string_view text);

} // namespace vorel

// The signature of every vorel_native function: the script context, the
// argument count and the arguments; the function and `this` are not used.
#define VOREL_NATIVE_FUNCTION(name)                                                                                    \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef, [[maybe_unused]] size_t argc,                          \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)
