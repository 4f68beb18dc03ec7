// Native-to-script calls. The method is looked up on the object's JS object at
// each call (scripts may replace it at any time) and called with that object as
// `this`; arguments are converted into a JSValueArray that stays on the stack
// for up to 8 of them.
#include "rt2/bindings/BindingCalls.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValueConversion.h"

namespace vorel {

namespace {

// Runs a method of a native object's JS object and turns the outcome into a ScriptValue. The fixed
// forms below pack their arguments and go through callJSMethod or callJSMethodById, which both end
// here, so lookup, argument conversion, exception reporting and result conversion happen in one
// place. A missing object, name or function gives Undefined, while an exception is reported and
// gives the empty value of the requested type. The arguments are converted after the lookup has
// succeeded, so a call to an absent method converts nothing.
ScriptValue callMethod(
    ScriptValueType resultType, CoreObject* object, JSStringRef name, size_t count, const ScriptValue* arguments)
{
    if (!object || !name)
        return ScriptValue::undefined();
    // The call may drop every other reference to the object.
    ObjectRef<CoreObject> protector(object);
    JSObjectRef self = object->liveScriptObject();
    if (!self)
        return ScriptValue::undefined();
    JSGlobalContextRef ctx = object->scriptContext();
    JSValueRef exception = nullptr;
    JSValueRef method = JSObjectGetProperty(ctx, self, name, &exception);
    // The lookup can itself run script, since the property may be a getter, so its exception is
    // handled before the value is looked at.
    if (exception) {
        reportScriptException(ctx, exception);
        return emptyScriptValue(resultType);
    }
    // The object test comes first because the cast to JSObjectRef holds for objects alone. An
    // absent handler is an ordinary case and is not reported.
    if (!method || !JSValueIsObject(ctx, method) || !JSObjectIsFunction(ctx, const_cast<JSObjectRef>(method)))
        return ScriptValue::undefined();
    JSValueArray values(ctx, count, arguments);
    JSValueRef result
        = JSObjectCallAsFunction(ctx, const_cast<JSObjectRef>(method), self, count, values.data(), &exception);
    // After an exception the result is not usable, so this must come before any conversion of it.
    if (exception) {
        reportScriptException(ctx, exception);
        return emptyScriptValue(resultType);
    }
    // Skips the conversion for callers that want no result; converting an object could run more
    // script.
    if (resultType == ScriptValueType::Undefined)
        return ScriptValue::undefined();
    return jsValueToScriptValueAs(ctx, result, resultType);
}

void setCString(ScriptValue& value, const char* text)
{
    // A null pointer must not reach setBorrowedString, whose string_view argument cannot be made
    // from one. It becomes a null object instead, so a script can tell "no text" from an empty
    // text.
    if (text)
        value.setBorrowedString(text);
    else
        value.setObject(nullptr, false);
}

} // namespace

JSValueArray::JSValueArray(JSContextRef ctx, size_t count, const ScriptValue* arguments)
    : m_context(ctx)
    , m_count(count)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Up to 8 values leave m_values on the inline array inside this object, which is also why the
    // class cannot be copied: a copy's pointer would still lead to the first object's storage. A
    // ninth value moves all of them to the heap.
    if (count > inlineCapacity) {
        m_heap = std::make_unique<JSValueRef[]>(count);
        m_values = m_heap.get();
    }
    for (size_t i = 0; i < count; ++i) {
        m_values[i] = scriptValueToJSValue(ctx, arguments[i]);
        // Protects each value as soon as it is stored, because converting the next argument may
        // allocate and start a collection.
        if (m_heap)
            JSValueProtect(ctx, m_values[i]);
    }
}

JSValueArray::~JSValueArray()
{
    if (!m_heap)
        return;
    // Balances the constructor's protect calls one for one. The context must therefore still be
    // valid when the array is destroyed.
    for (size_t i = 0; i < m_count; ++i)
        JSValueUnprotect(m_context, m_values[i]);
}

ScriptValue emptyScriptValue(ScriptValueType type)
{
    ScriptValue value;
    switch (type) {
    case ScriptValueType::Number:
        value.setNumber(0);
        break;
    case ScriptValueType::Boolean:
        value.setBoolean(false);
        break;
    case ScriptValueType::String:
        value.setString("", 0, false);
        break;
    case ScriptValueType::Object:
        value.setObject(nullptr, false);
        break;
    case ScriptValueType::ObjectArray:
        value.setObjectArray(nullptr, 0, true);
        break;
    default:
        // A type with a nonzero element size is a typed array and gets a view of zero elements
        // that keeps its type. The rest, Undefined among them, end as Undefined.
        if (scriptValueElementSize(type))
            value.setBorrowedTypedArray(type, nullptr, 0);
        else
            value.setUndefined();
        break;
    }
    return value;
}

ScriptValue callJSMethod(
    ScriptValueType resultType, CoreObject* object, const char* name, size_t count, const ScriptValue* arguments)
{
    // Tested again in callMethod, but doing it here avoids making a JS string when there is
    // nothing to call.
    if (!object || !object->scriptObject() || !name)
        return ScriptValue::undefined();
    // The local owns the name's JS string and must outlive the call, since callMethod gets just
    // the bare reference.
    const JSString string(name);
    return callMethod(resultType, object, string.get(), count, arguments);
}

ScriptValue callJSMethodById(
    ScriptValueType resultType, CoreObject* object, ScriptPropertyNameId id, size_t count, const ScriptValue* arguments)
{
    // Uses the interned name, so no JS string is made per call; callMethod does the null tests.
    return callMethod(resultType, object, ScriptPropertyName::get(id), count, arguments);
}

void callJSMethod(CoreObject* object, const char* name)
{
    callJSMethod(ScriptValueType::Undefined, object, name, 0, nullptr);
}

void callJSWithString(CoreObject* object, const char* name, std::string_view text)
{
    ScriptValue argument;
    argument.setBorrowedString(text);
    // The argument refers to the caller's text, which must stay valid until the call returns.
    callJSMethod(ScriptValueType::Undefined, object, name, 1, &argument);
}

void callJSWithStringInt(CoreObject* object, const char* name, std::string_view text, int32_t number)
{
    ScriptValue arguments[2];
    arguments[0].setBorrowedString(text);
    arguments[1].setNumber(number);
    callJSMethod(ScriptValueType::Undefined, object, name, 2, arguments);
}

void callJSWithInts(CoreObject* object, const char* name, int32_t first, int32_t second)
{
    ScriptValue arguments[2];
    arguments[0].setNumber(first);
    arguments[1].setNumber(second);
    // The count must match the size of the array, as nothing checks it on the way to the engine.
    callJSMethod(ScriptValueType::Undefined, object, name, 2, arguments);
}

void callJSWithIntCString(CoreObject* object, const char* name, int32_t number, const char* text)
{
    ScriptValue arguments[2];
    arguments[0].setNumber(number);
    setCString(arguments[1], text);
    callJSMethod(ScriptValueType::Undefined, object, name, 2, arguments);
}

void callJSWithJSValue(CoreObject* object, const char* name, JSValueRef value)
{
    ScriptValue argument;
    // Passes an existing engine value on as the argument, with no native type chosen for it here.
    argument.setJSValue(value);
    callJSMethod(ScriptValueType::Undefined, object, name, 1, &argument);
}

void callJSWithCString(CoreObject* object, const char* name, const char* text)
{
    ScriptValue argument;
    setCString(argument, text);
    callJSMethod(ScriptValueType::Undefined, object, name, 1, &argument);
}

bool callJSWithNumber(CoreObject* object, const char* name, double number)
{
    ScriptValue argument = ScriptValue::number(number);
    // Asking for Boolean means that a handler which throws reads as false.
    return callJSMethod(ScriptValueType::Boolean, object, name, 1, &argument).toBool();
}

void callJSWithCString(CoreObject* object, ScriptPropertyNameId id, const char* text)
{
    ScriptValue argument;
    setCString(argument, text);
    callJSMethodById(ScriptValueType::Undefined, object, id, 1, &argument);
}

void callJSWithStrings(CoreObject* object, ScriptPropertyNameId id, std::string_view first, std::string_view second)
{
    ScriptValue arguments[2];
    arguments[0].setBorrowedString(first);
    arguments[1].setBorrowedString(second);
    // Both texts must stay valid until the handler returns.
    callJSMethodById(ScriptValueType::Undefined, object, id, 2, arguments);
}

void callJSWithStringInt(CoreObject* object, ScriptPropertyNameId id, std::string_view text, int32_t number)
{
    ScriptValue arguments[2];
    arguments[0].setBorrowedString(text);
    arguments[1].setNumber(number);
    callJSMethodById(ScriptValueType::Undefined, object, id, 2, arguments);
}

} // namespace vorel
