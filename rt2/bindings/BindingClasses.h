// Making the script-visible shape of a binding: constructors for JS classes and
// tables of native functions.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/JSString.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>

namespace vorel {

struct JSFunctionEntry {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
};

struct JSConstructor {
    JSObjectRef constructor { nullptr };
    JSString name; // the binding stores the constructor under this name
};

// A constructor object for `jsClass` that runs `construct`. Classes that scripts
// may not construct pass throwNotConstructor.
JSConstructor makeJSConstructor(
    JSContextRef ctx, JSClassRef jsClass, const char* name, JSObjectCallAsConstructorCallback construct);
// Makes the class's constructor object and stores it on `target` under `name`.
void installJSConstructor(JSContextRef ctx, JSObjectRef target, JSClassRef jsClass, const char* name,
    JSObjectCallAsConstructorCallback construct);
// Throws the string "TypeError: function is not a constructor" into the script.
JSObjectRef throwNotConstructor(
    JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[], JSValueRef* exception);
// Sets a native function for each row of `table`, in order, on `object`.
void installJSFunctions(JSContextRef ctx, JSObjectRef object, const JSFunctionEntry* table, size_t count);

} // namespace vorel
