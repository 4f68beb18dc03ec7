// Calls from native code into scripts: a native object's JS method called with
// ScriptValue arguments, by name or by interned name id, and the fixed-argument
// forms the runtime uses for its events. An exception inside the call is
// reported through the engine and never reaches the caller, which gets the
// requested type's empty value instead.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorel {

// The engine values of one call's arguments: up to 8 in place, more on the heap.
// The collector scans the stack but not the heap, so values kept on the heap are
// protected until the array goes.
class JSValueArray {
public:
    static constexpr size_t inlineCapacity = 8;

    JSValueArray(JSContextRef ctx, size_t count, const ScriptValue* arguments);
    ~JSValueArray();
    JSValueArray(const JSValueArray&) = delete;
    JSValueArray& operator=(const JSValueArray&) = delete;

    const JSValueRef* data() const { return m_values; }
    size_t size() const { return m_count; }
    bool usesHeap() const { return m_heap != nullptr; }

private:
    JSContextRef m_context;
    JSValueRef m_inline[inlineCapacity];
    std::unique_ptr<JSValueRef[]> m_heap;
    JSValueRef* m_values { m_inline };
    size_t m_count { 0 };
};

// The value a failed call gives for `type`: 0, false, the empty text, null,
// an empty array or typed value, else Undefined.
ScriptValue emptyScriptValue(ScriptValueType type);

// Calls the JS method `name` of `object`'s JS object with `arguments` and gives
// the result converted to `resultType` (Undefined: not wanted; None: by its own
// type). Undefined when the object has no JS object or the property is no function.
ScriptValue callJSMethod(
    ScriptValueType resultType, CoreObject* object, const char* name, size_t count, const ScriptValue* arguments);
ScriptValue callJSMethodById(ScriptValueType resultType, CoreObject* object, ScriptPropertyNameId id, size_t count,
    const ScriptValue* arguments);

// The fixed forms; each builds its arguments in place and ignores the result
// unless it says otherwise. A null C string passes JS null.
void callJSMethod(CoreObject* object, const char* name);
void callJSWithString(CoreObject* object, const char* name, std::string_view text);
void callJSWithStringInt(CoreObject* object, const char* name, std::string_view text, int32_t number);
void callJSWithInts(CoreObject* object, const char* name, int32_t first, int32_t second);
void callJSWithIntCString(CoreObject* object, const char* name, int32_t number, const char* text);
void callJSWithJSValue(CoreObject* object, const char* name, JSValueRef value);
void callJSWithCString(CoreObject* object, const char* name, const char* text);
// The runtime context's event call: the result read as a boolean.
bool callJSWithNumber(CoreObject* object, const char* name, double number);
void callJSWithCString(CoreObject* object, ScriptPropertyNameId id, const char* text);
void callJSWithStrings(CoreObject* object, ScriptPropertyNameId id, std::string_view first, std::string_view second);
void callJSWithStringInt(CoreObject* object, ScriptPropertyNameId id, std::string_view text, int32_t number);

} // namespace vorel
