// The first two steps of every binding: find the native object behind `this`
// (nativeOf) and read the arguments (Arguments). A missing argument reads as an
// empty engine value: 0, false, the text "undefined", null.
// REQUIRES: main thread only, inside the binding call that received the arguments.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/bindings/TypedArrayView.h"

#include <JavaScriptCore/JavaScript.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace vorel {

// The native object of kind T bound to `object`, or null when `object` is not
// bound to a T. Private data that is not one of our bound objects (another
// kind's, or another library's) is never taken for a T, so a method called
// on the wrong kind of `this` does nothing instead of corrupting memory.
template <typename T> T* nativeOf(JSObjectRef object)
{
    CoreObject* core = object ? coreObjectOf(object) : nullptr;
    if (!core)
        return nullptr;
    if constexpr (std::is_final_v<T>)
        return typeid(*core) == typeid(T) ? static_cast<T*>(core) : nullptr;
    else
        return dynamic_cast<T*>(core);
}

class Arguments {
public:
    Arguments(JSContextRef ctx, size_t count, const JSValueRef values[])
        : m_context(ctx)
        , m_values(values)
        , m_count(count)
    {
    }

    JSContextRef context() const { return m_context; }
    size_t count() const { return m_count; }
    // The engine value of argument `index`; null when the script did not pass it.
    JSValueRef value(size_t index) const { return index < m_count ? m_values[index] : nullptr; }

    double number(size_t index) const { return jsValueToDouble(m_context, value(index)); }
    // The number narrowed to a 32-bit float, NaN read as 0.
    float float32(size_t index) const
    {
        const double result = number(index);
        return std::isnan(result) ? 0.0f : float(result);
    }
    int32_t int32(size_t index) const { return jsValueToInt32(m_context, value(index)); }
    uint32_t uint32(size_t index) const { return jsValueToUInt32(m_context, value(index)); }
    bool boolean(size_t index) const { return jsValueToBool(m_context, value(index)); }
    std::string string(size_t index) const;
    // The bound native object of kind T passed at `index`, or null.
    template <typename T> T* native(size_t index) const
    {
        const JSValueRef argument = value(index);
        return jsValueIsObject(m_context, argument) ? nativeOf<T>(const_cast<JSObjectRef>(argument)) : nullptr;
    }
    // jsValueToCoreObject and jsFunctionToCoreObject of argument `index`.
    ObjectRef<CoreObject> coreObject(size_t index) const { return jsValueToCoreObject(m_context, value(index)); }
    ObjectRef<JSFunctionHolder> function(size_t index) const { return jsFunctionToCoreObject(m_context, value(index)); }
    TypedArrayView view(size_t index) const { return TypedArrayView(m_context, value(index)); }
    MutableTypedArrayView mutableView(size_t index) const { return MutableTypedArrayView(m_context, value(index)); }

private:
    JSContextRef m_context;
    const JSValueRef* m_values;
    size_t m_count;
};

} // namespace vorel
