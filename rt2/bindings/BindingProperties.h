// Property access, calls and plain values for bindings, with uniform error
// reporting: an engine exception is printed (with "Failed to get property" or
// "Failed to set property" where the access failed) unless the caller passes an
// exception slot, in which case it is stored there instead.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ScriptPropertyName.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

JSValueRef getJSProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef* exception = nullptr);
JSValueRef getJSProperty(
    JSContextRef ctx, JSObjectRef object, ScriptPropertyNameId name, JSValueRef* exception = nullptr);
JSValueRef getJSPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef* exception = nullptr);
bool setJSProperty(
    JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value, JSValueRef* exception = nullptr);
bool setJSPropertyDontEnum(
    JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value, JSValueRef* exception = nullptr);
bool setJSPropertyByName(
    JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value, JSValueRef* exception = nullptr);
JSValueRef getJSPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef* exception = nullptr);
bool setJSPropertyAtIndex(
    JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef value, JSValueRef* exception = nullptr);

// `value` as an object, or null when it is not one.
JSObjectRef jsObjectOrNull(JSContextRef ctx, JSValueRef value);
JSObjectRef makePlainJSObject(JSContextRef ctx);
JSObjectRef makeJSArray(JSContextRef ctx, size_t count, const JSValueRef values[]);
// Null `thisObject` calls with the global object as `this`. Null on an exception.
JSValueRef callJSFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t count,
    const JSValueRef arguments[], JSValueRef* exception = nullptr);
// The property `name` of `object` called with `object` as `this` when it is a
// function; null otherwise.
JSValueRef callJSMethodByJSString(JSContextRef ctx, JSObjectRef object, JSStringRef name, size_t count,
    const JSValueRef arguments[], JSValueRef* exception = nullptr);
JSObjectRef constructJSObject(JSContextRef ctx, JSObjectRef constructor, size_t count, const JSValueRef arguments[],
    JSValueRef* exception = nullptr);
// The engine's JSON text of `value` without indentation; empty on failure.
std::string jsValueToJSONText(JSContextRef ctx, JSValueRef value);

JSValueRef makeJSStringValue(JSContextRef ctx, const char* text);
JSValueRef makeJSStringValueFromStdString(JSContextRef ctx, std::string_view text);
// The argument reader of every binding: "undefined" for a missing argument,
// else the value's text.
std::string jsValueToStdString(JSContextRef ctx, JSValueRef value);

} // namespace vorel
