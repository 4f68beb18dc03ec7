// Conversions between engine values and ScriptValues. Numbers and immediates go
// through the value-bit functions; typed data is borrowed from the engine
// whenever it exposes its memory, and copied only when a value must own it.
#include "rt2/bindings/ScriptValueConversion.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Wtf8.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vorel {

namespace {

// Hands a reader's bytes to a value in one of two ways: an owned copy is released into the value,
// which must free it from then on, while borrowed memory is only pointed at and stays the
// engine's. The destructor of `bytes` frees only memory it still owns, so neither path frees the
// data under the value.
void setTypedFromBytes(ScriptValue& result, ScriptValueType type, TypedArrayBytes bytes)
{
    if (bytes.isOwned()) {
        // The length has to be read before release(), which sets it to 0. With both calls in one
        // argument list the order would be unspecified, and a 12-byte copy could arrive with
        // length 0.
        const size_t length = bytes.byteLength();
        result.setTypedArray(type, bytes.release(), length, true);
    } else {
        result.setBorrowedTypedArray(type, bytes.data(), bytes.byteLength());
    }
}

ScriptValue objectToScriptValue(JSContextRef ctx, JSValueRef value)
{
    ScriptValue result;
    // Typed arrays and ArrayBuffers are objects too, so they are looked for first; only what reads
    // as None goes on to the native object lookup.
    const TypedArrayKind kind = jsValueGetTypedArrayType(ctx, value);
    if (kind != TypedArrayKind::None) {
        const ScriptValueType type = scriptValueTypeFor(kind);
        setTypedFromBytes(result, type, readTypedArrayBytes(ctx, const_cast<JSObjectRef>(value), kind));
        return result;
    }
    // leakRef() gives up the reference without dropping it, and the `true` makes the value its
    // owner. Passing false here would leak one reference per conversion.
    result.setObject(jsValueToCoreObject(ctx, value).leakRef(), true);
    return result;
}

// Builds an owned array of native objects in two stages: each element is looked up into a vector,
// then the pointers move to a malloc block that the value takes over with one reference per
// non-null entry. A value that is not an array gives an empty ObjectArray, not Undefined.
ScriptValue objectArrayOf(JSContextRef ctx, JSValueRef value)
{
    ScriptValue result;
    if (!jsValueIsArray(ctx, value)) {
        result.setObjectArray(nullptr, 0, true);
        return result;
    }
    auto* array = const_cast<JSObjectRef>(value);
    // Reading through jsValueToUInt32 keeps lengths above the int32 range: 3000000000 arrives as a
    // double, is truncated to 64 bits, and its low 32 bits taken as unsigned are 3000000000 again.
    const uint32_t length = jsValueToUInt32(
        ctx, JSObjectGetProperty(ctx, array, ScriptPropertyName::get(ScriptPropertyNameId::Length), nullptr));
    std::vector<CoreObject*> objects(length);
    for (uint32_t i = 0; i < length; ++i)
        objects[i] = jsValueToCoreObject(ctx, JSObjectGetPropertyAtIndex(ctx, array, i, nullptr)).leakRef();
    // An empty array keeps this null, so null data with count 0 is a normal result.
    CoreObject** owned = nullptr;
    if (length) {
        owned = static_cast<CoreObject**>(std::malloc(sizeof(CoreObject*) * length));
        if (!owned) {
            // The references taken above have no owner yet, so they are dropped here before the
            // empty result is returned. Entries without a native object are null and are skipped.
            for (CoreObject* object : objects) {
                if (object)
                    object->deref();
            }
            result.setObjectArray(nullptr, 0, true);
            return result;
        }
        std::copy(objects.begin(), objects.end(), owned);
    }
    result.setObjectArray(owned, length, true);
    return result;
}

JSValueRef stringToJSValue(JSContextRef ctx, const ScriptValue& value)
{
    const char* text = value.stringValue();
    if (!text)
        return JSValueMakeString(ctx, ScriptPropertyName::get(ScriptPropertyNameId::Empty));
    // The stored count sets the length, so a NUL inside the text does not end it.
    JSString string = stdStringToJSString(std::string_view(text, value.count()));
    return JSValueMakeString(ctx, string.get());
}

JSValueRef objectArrayToJSValue(JSContextRef ctx, const ScriptValue& value)
{
    // The collector does not scan the heap: the elements stay protected until
    // the array holds them.
    std::vector<JSValueRef> elements(value.count());
    for (uint32_t i = 0; i < value.count(); ++i) {
        JSValueRef element = coreObjectToJSValue(ctx, value.objectArrayValue()[i]);
        // An object without an engine value becomes null in its slot, so later elements keep their
        // index. A single Object in the same case becomes undefined instead, see
        // scriptValueToJSValue.
        elements[i] = element ? element : JSValueMakeNull(ctx);
        JSValueProtect(ctx, elements[i]);
    }
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, elements.size(), elements.data(), &exception);
    // Runs whether or not the array was made, so each protect above has its matching unprotect.
    for (JSValueRef element : elements)
        JSValueUnprotect(ctx, element);
    if (!array) {
        reportJSException(ctx, exception);
        return JSValueMakeUndefined(ctx);
    }
    return array;
}

JSValueRef typedToJSValue(JSContextRef ctx, const ScriptValue& value)
{
    const TypedArrayKind kind = typedArrayKindFor(value.type());
    // Borrowed data gets an array over it; the legacy mode cannot do that and
    // used to give undefined, so it copies instead and the data still arrives.
    if (value.isBorrowed() && valueEncoding().nativeTypedArrays)
        return makeTypedArrayNoCopy(ctx, kind, value.dataValue(), value.byteLength());
    // The last argument declines adoption: makeTypedArray copies the bytes into memory of its own,
    // and the ScriptValue and the new array can then die in either order.
    return makeTypedArray(ctx, kind, value.dataValue(), value.byteLength(), false);
}

} // namespace

bool scriptValueTypeAccepts(ScriptValueType type, TypedArrayKind kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (type == ScriptValueType::Uint8 && kind == TypedArrayKind::Uint8ClampedArray)
        return true;
    // The None test matters because typedArrayKindFor gives None for untyped types; without it,
    // asking for Object would match a value that is no typed array.
    return kind != TypedArrayKind::None && typedArrayKindFor(type) == kind;
}

TypedArrayKind typedArrayKindFor(ScriptValueType type)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (type) {
    case ScriptValueType::Int8:
        return TypedArrayKind::Int8Array;
    case ScriptValueType::Uint8:
        return TypedArrayKind::Uint8Array;
    case ScriptValueType::Int16:
        return TypedArrayKind::Int16Array;
    case ScriptValueType::Uint16:
        return TypedArrayKind::Uint16Array;
    case ScriptValueType::Int32:
        return TypedArrayKind::Int32Array;
    case ScriptValueType::Uint32:
        return TypedArrayKind::Uint32Array;
    case ScriptValueType::Float32:
        return TypedArrayKind::Float32Array;
    case ScriptValueType::Float64:
        return TypedArrayKind::Float64Array;
    case ScriptValueType::ArrayBuffer:
        return TypedArrayKind::ArrayBuffer;
    default:
        return TypedArrayKind::None;
    }
}

ScriptValueType scriptValueTypeFor(TypedArrayKind kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (kind) {
    case TypedArrayKind::Int8Array:
        return ScriptValueType::Int8;
    case TypedArrayKind::Uint8Array:
    // The clamped kind is not remembered: a Uint8ClampedArray that goes through a ScriptValue
    // comes back to scripts as a Uint8Array.
    case TypedArrayKind::Uint8ClampedArray:
        return ScriptValueType::Uint8;
    case TypedArrayKind::Int16Array:
        return ScriptValueType::Int16;
    case TypedArrayKind::Uint16Array:
        return ScriptValueType::Uint16;
    case TypedArrayKind::Int32Array:
        return ScriptValueType::Int32;
    case TypedArrayKind::Uint32Array:
        return ScriptValueType::Uint32;
    case TypedArrayKind::Float32Array:
        return ScriptValueType::Float32;
    case TypedArrayKind::Float64Array:
        return ScriptValueType::Float64;
    case TypedArrayKind::ArrayBuffer:
        return ScriptValueType::ArrayBuffer;
    default:
        return ScriptValueType::Undefined;
    }
}

ScriptValue jsValueToScriptValue(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    ScriptValue result;
    // Tested ahead of the switch because jsValueGetType reads a missing value as null, which would
    // turn it into a null Object.
    if (!value) {
        result.setUndefined();
        return result;
    }
    switch (jsValueGetType(ctx, value)) {
    case kJSTypeNull:
        result.setObject(nullptr, false);
        return result;
    case kJSTypeBoolean:
        result.setBoolean(jsValueToBool(ctx, value));
        return result;
    case kJSTypeNumber: {
        const double number = jsValueToDouble(ctx, value);
        // Only NaN is replaced; infinities and -0 go through unchanged.
        result.setNumber(std::isnan(number) ? 0 : number);
        return result;
    }
    case kJSTypeString: {
        const std::string text = jsValueToUtf8String(ctx, value);
        result.setString(text.data(), text.size(), false);
        return result;
    }
    case kJSTypeObject:
        return objectToScriptValue(ctx, value);
    default: // undefined, symbols, BigInts
        result.setUndefined();
        return result;
    }
}

ScriptValue jsValueToScriptValueAs(JSContextRef ctx, JSValueRef value, ScriptValueType type)
{
    VOREL_ASSERT_MAIN_THREAD();
    ScriptValue result;
    switch (type) {
    case ScriptValueType::None:
        return jsValueToScriptValue(ctx, value);
    case ScriptValueType::Number: {
        const double number = jsValueToDouble(ctx, value);
        result.setNumber(std::isnan(number) ? 0 : number);
        return result;
    }
    case ScriptValueType::Boolean:
        result.setBoolean(jsValueToBool(ctx, value));
        return result;
    case ScriptValueType::String: {
        // A missing value takes the text a script would see for undefined. Passed on to
        // jsValueToUtf8String, it would count as a failure and give an empty text.
        const std::string text = value ? jsValueToUtf8String(ctx, value) : std::string("undefined");
        result.setString(text.data(), text.size(), false);
        return result;
    }
    case ScriptValueType::Object:
        result.setObject(jsValueToCoreObject(ctx, value).leakRef(), true);
        return result;
    case ScriptValueType::JSValue:
        result.setJSValue(value);
        return result;
    case ScriptValueType::ObjectArray:
        return objectArrayOf(ctx, value);
    default:
        break;
    }
    if (!isTypedScriptValueType(type) || !scriptValueElementSize(type)) {
        result.setUndefined();
        return result;
    }
    const TypedArrayKind kind = jsValueGetTypedArrayType(ctx, value);
    // Elements are not converted between kinds: an Int16Array asked for as Float32 gives a Float32
    // value with null data and length 0, so the type alone does not show that data arrived.
    if (!scriptValueTypeAccepts(type, kind)) {
        result.setBorrowedTypedArray(type, nullptr, 0);
        return result;
    }
    // The value is labelled with the requested type, which the check above has matched to the
    // kind.
    setTypedFromBytes(result, type, readTypedArrayBytes(ctx, const_cast<JSObjectRef>(value), kind));
    return result;
}

JSValueRef scriptValueToJSValue(JSContextRef ctx, const ScriptValue& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (value.type()) {
    case ScriptValueType::Number:
        return makeJSNumber(ctx, value.numberValue());
    case ScriptValueType::Boolean:
        return JSValueMakeBoolean(ctx, value.booleanValue());
    case ScriptValueType::String:
        return stringToJSValue(ctx, value);
    case ScriptValueType::Object: {
        if (!value.objectValue())
            return JSValueMakeNull(ctx);
        JSValueRef object = coreObjectToJSValue(ctx, value.objectValue());
        return object ? object : JSValueMakeUndefined(ctx);
    }
    case ScriptValueType::PropertyName: {
        JSStringRef name = ScriptPropertyName::get(value.propertyNameValue());
        return name ? JSValueMakeString(ctx, name) : JSValueMakeUndefined(ctx);
    }
    case ScriptValueType::JSValue:
        // The whole type word must equal the plain JSValue type, not just the part type() reports;
        // otherwise the stored pointer is not handed out and scripts get undefined.
        return value.typeWord() == uint32_t(ScriptValueType::JSValue) && value.jsValue() ? value.jsValue()
                                                                                         : JSValueMakeUndefined(ctx);
    case ScriptValueType::ObjectArray:
        return objectArrayToJSValue(ctx, value);
    default:
        break;
    }
    if (typedArrayKindFor(value.type()) != TypedArrayKind::None)
        return typedToJSValue(ctx, value);
    return JSValueMakeUndefined(ctx);
}

// Before: strings crossed as C strings (JSStringCreateWithUTF8CString and
// JSStringGetUTF8CString), so U+0000 ended a native text on its way to the
// script, an unpaired surrogate ended a script text on its way in (two keys
// could become one), and a text of more than INT_MAX bytes aborted the engine.
// Now both directions carry explicit lengths in WTF-8, and an over-long text
// is refused with a logged error. Pinned by
// StorageFunctionsTest.ValuesKeepNulsAndLoneSurrogates and
// ScriptValueTest.StringsRoundTripNulsAndLoneSurrogates.
JSString stdStringToJSString(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A UTF-16 unit comes from at least one byte, so a text within the limit in bytes is within it
    // in units and the count is skipped. Three billion bytes of three-byte characters are only one
    // billion units, and pass.
    if (text.size() > maxScriptStringLength && utf16LengthOfWtf8(text) > maxScriptStringLength) {
        log(LogLevel::Error, "Script string of %zu bytes is longer than the engine takes; passed on empty",
            text.size());
        text = {};
    }
    const std::u16string units = utf16FromWtf8(text);
    static_assert(sizeof(JSChar) == sizeof(char16_t));
    // The create call returns a reference the caller owns; Adopt takes it over without adding
    // another.
    return JSString(Adopt, JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size()));
}

std::string jsStringToStdString(JSStringRef string)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!string)
        return {};
    const JSChar* units = JSStringGetCharactersPtr(string);
    // The engine's characters are not NUL-terminated, so the length must come with them.
    return wtf8FromUtf16(reinterpret_cast<const char16_t*>(units), JSStringGetLength(string));
}

std::string jsValueToUtf8String(JSContextRef ctx, JSValueRef value, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef thrown = nullptr;
    // A missing value leaves both `string` and `thrown` null and so takes the same failure path as
    // a toString that throws.
    JSString string(Adopt, value ? JSValueToStringCopy(ctx, value, &thrown) : nullptr);
    if (!string) {
        std::printf("Failed toString\n");
        // The exception goes to one place only: a caller that passes a slot has to deal with it,
        // as nothing is reported then. The slot is not written on success, so it should start out
        // null.
        if (exception)
            *exception = thrown;
        else
            reportJSException(ctx, thrown);
        return {};
    }
    return jsStringToStdString(string.get());
}

} // namespace vorel
