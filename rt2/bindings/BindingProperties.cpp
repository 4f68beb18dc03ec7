// Property helpers: one place decides whether an exception is printed or handed
// back, so that every binding reports failures alike.
#include "rt2/bindings/BindingProperties.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <cstdio>

namespace vorel {

namespace {

// Hands `thrown` to the caller's slot, or prints it after `failure` (may be null).
void settle(JSContextRef ctx, JSValueRef thrown, JSValueRef* exception, const char* failure)
{
    // A given slot is written even when nothing was thrown: it then becomes null, so a caller can
    // test it after the call without clearing it first, but an exception it still held from an
    // earlier call is lost.
    if (exception) {
        *exception = thrown;
        return;
    }
    // Checked before any printing, so the failure text appears only ahead of a real exception.
    if (!thrown)
        return;
    if (failure)
        std::printf("%s\n", failure);
    reportJSException(ctx, thrown);
}

bool setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value,
    JSPropertyAttributes attributes, JSValueRef* exception)
{
    // The exception goes to a local first, because the engine's setter returns nothing: this is
    // the only sign of failure, and it must be readable even when the caller passed no slot.
    JSValueRef thrown = nullptr;
    JSObjectSetProperty(ctx, object, name, value, attributes, &thrown);
    settle(ctx, thrown, exception, "Failed to set property");
    return !thrown;
}

} // namespace

JSValueRef getJSProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef thrown = nullptr;
    JSValueRef value = JSObjectGetProperty(ctx, object, name, &thrown);
    // The text depends on a null value, not on `thrown`. A property that does not exist reads as
    // the JS value undefined, which is not a null pointer, so it prints nothing. As the text is
    // handled here, settle() gets none and adds only the exception.
    if (!value && !exception)
        std::printf("Failed to get property\n");
    settle(ctx, thrown, exception, nullptr);
    return value;
}

JSValueRef getJSProperty(JSContextRef ctx, JSObjectRef object, ScriptPropertyNameId name, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    return getJSProperty(ctx, object, ScriptPropertyName::get(name), exception);
}

JSValueRef getJSPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The local owns the engine string until the function returns, so the name stays valid
    // throughout the nested lookup.
    const JSString string(name);
    return getJSProperty(ctx, object, string.get(), exception);
}

bool setJSProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    return setProperty(ctx, object, name, value, kJSPropertyAttributeNone, exception);
}

// Differs from setJSProperty only in the attribute, which keeps the new property out of for-in
// loops and Object.keys.
bool setJSPropertyDontEnum(
    JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    return setProperty(ctx, object, name, value, kJSPropertyAttributeDontEnum, exception);
}

bool setJSPropertyByName(
    JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    const JSString string(name);
    return setProperty(ctx, object, string.get(), value, kJSPropertyAttributeNone, exception);
}

JSValueRef getJSPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef thrown = nullptr;
    JSValueRef value = JSObjectGetPropertyAtIndex(ctx, object, index, &thrown);
    if (!value && !exception)
        std::printf("Failed to get property\n");
    settle(ctx, thrown, exception, nullptr);
    return value;
}

// Ordinary script rules apply to the index: writing index 4 of an array of length 2 makes its
// length 5 and leaves holes at 2 and 3.
bool setJSPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef value, JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef thrown = nullptr;
    JSObjectSetPropertyAtIndex(ctx, object, index, value, &thrown);
    settle(ctx, thrown, exception, "Failed to set property");
    return !thrown;
}

JSObjectRef jsObjectOrNull(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The two reference types differ only in constness, so after the check the cast is enough and
    // no conversion runs.
    return jsValueIsObject(ctx, value) ? const_cast<JSObjectRef>(value) : nullptr;
}

JSObjectRef makePlainJSObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    // With no class the engine makes a default object, which has no private storage:
    // JSObjectSetPrivate fails on it, the case CoreObject::bindScriptObject handles by giving its
    // slot back.
    return JSObjectMake(ctx, nullptr, nullptr);
}

// There is no exception slot to pass, so a failure is printed and null comes back. The array is
// not protected: the caller has to keep it reachable.
JSObjectRef makeJSArray(JSContextRef ctx, size_t count, const JSValueRef values[])
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef thrown = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, count, values, &thrown);
    settle(ctx, thrown, nullptr, nullptr);
    return array;
}

JSValueRef callJSFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t count,
    const JSValueRef arguments[], JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    // This return comes before settle(), so the caller's slot keeps whatever it held. Initialise
    // it to null before relying on it here.
    if (!function)
        return nullptr;
    JSValueRef thrown = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, count, arguments, &thrown);
    settle(ctx, thrown, exception, nullptr);
    return result;
}

JSValueRef callJSMethodByJSString(JSContextRef ctx, JSObjectRef object, JSStringRef name, size_t count,
    const JSValueRef arguments[], JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef function = jsObjectOrNull(ctx, getJSProperty(ctx, object, name, exception));
    // Leaving here preserves the outcome of the lookup in the slot: the exception if a getter
    // threw, or null if the property is merely no function, such as the number 5. Going on would
    // overwrite it.
    if (!function || !JSObjectIsFunction(ctx, function))
        return nullptr;
    return callJSFunction(ctx, function, object, count, arguments, exception);
}

JSObjectRef constructJSObject(
    JSContextRef ctx, JSObjectRef constructor, size_t count, const JSValueRef arguments[], JSValueRef* exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    // As in callJSFunction, a null constructor leaves the slot unwritten.
    if (!constructor)
        return nullptr;
    JSValueRef thrown = nullptr;
    JSObjectRef object = JSObjectCallAsConstructor(ctx, constructor, count, arguments, &thrown);
    settle(ctx, thrown, exception, nullptr);
    return object;
}

std::string jsValueToJSONText(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!value)
        return {};
    JSValueRef ignored = nullptr;
    // The engine hands over a string it created, so it is adopted rather than retained again,
    // which would leak it. An exception, as from a cyclic object, is swallowed; undefined has no
    // JSON text and yields a null string without one.
    JSString text(Adopt, JSValueCreateJSONString(ctx, value, 0, &ignored));
    return jsStringToStdString(text.get());
}

JSValueRef makeJSStringValue(JSContextRef ctx, const char* text)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Null text becomes an empty JS string, so the caller still gets a string value.
    const JSString string(text ? text : "");
    return JSValueMakeString(ctx, string.get());
}

JSValueRef makeJSStringValueFromStdString(JSContextRef ctx, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    const JSString string = stdStringToJSString(text);
    return JSValueMakeString(ctx, string.get());
}

std::string jsValueToStdString(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only a null pointer counts as missing. The JS value null is a real reference and goes on to
    // the conversion; jsValueToJSONText answers a null pointer with empty text instead.
    if (!value)
        return "undefined";
    return jsValueToUtf8String(ctx, value);
}

} // namespace vorel
