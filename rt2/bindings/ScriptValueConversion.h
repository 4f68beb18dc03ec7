// Conversions between engine values (JSValueRef) and ScriptValue, and the
// string conversions every binding uses. Texts are converted by the engine's
// own UTF-8 routines.
// REQUIRES: main thread only; `ctx` is the context of the call in progress.
#pragma once

#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/bindings/TypedArray.h"

#include <JavaScriptCore/JavaScript.h>
#include <string>
#include <string_view>

namespace vorel {

// By the value's own type. A missing value, undefined, symbols and BigInts give
// Undefined; null gives a null Object; NaN gives 0; typed arrays and ArrayBuffers
// their bytes (borrowed from the engine where it allows); other objects their
// native object (jsValueToCoreObject), whose reference the value takes over.
ScriptValue jsValueToScriptValue(JSContextRef ctx, JSValueRef value);
// Converted to `type`: None as above; Undefined is not wanted; a typed kind that
// the value does not match gives that kind, borrowed, with no data.
ScriptValue jsValueToScriptValueAs(JSContextRef ctx, JSValueRef value, ScriptValueType type);
// The engine value for `value`. Typed data is copied into the new array unless
// it is borrowed (the owner keeps it alive while scripts may use the array).
JSValueRef scriptValueToJSValue(JSContextRef ctx, const ScriptValue& value);

// The typed-array kind a ScriptValue type reads (Uint8 also accepts Uint8ClampedArray).
bool scriptValueTypeAccepts(ScriptValueType type, TypedArrayKind kind);
// The engine kind made for a typed ScriptValue type; None for other types.
TypedArrayKind typedArrayKindFor(ScriptValueType type);
// The typed ScriptValue type of an engine kind; Undefined for None.
ScriptValueType scriptValueTypeFor(TypedArrayKind kind);

// The longest string the engine makes, in UTF-16 units.
inline constexpr size_t maxScriptStringLength = 0x7FFFFFFF;
// A new engine string of the WTF-8 `text`, all of it (NULs included). A text
// longer than maxScriptStringLength units becomes the empty string, with a
// logged error.
JSString stdStringToJSString(std::string_view text);
// The WTF-8 text of an engine string, all of it (NULs and lone surrogates
// included); empty for null.
std::string jsStringToStdString(JSStringRef string);
// The engine's text of `value` as UTF-8. On failure prints "Failed toString" and
// reports the exception, or stores it in `exception` when the caller gives a slot,
// and gives the empty text.
std::string jsValueToUtf8String(JSContextRef ctx, JSValueRef value, JSValueRef* exception = nullptr);

} // namespace vorel
