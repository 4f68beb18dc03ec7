// JSProtectedValue: an engine value kept safe from garbage collection for as
// long as the wrapper lives, with the global context it was protected in.
// REQUIRES: destroyed or reset before its global context is released.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <utility>

namespace vorel {

class JSProtectedValue {
public:
    JSProtectedValue() = default;
    JSProtectedValue(JSContextRef ctx, JSValueRef value)
        : m_context(value ? JSContextGetGlobalContext(ctx) : nullptr)
        , m_value(value)
    {
        if (m_value)
            JSValueProtect(m_context, m_value);
    }
    ~JSProtectedValue() { reset(); }
    JSProtectedValue(JSProtectedValue&& other) noexcept
        : m_context(std::exchange(other.m_context, nullptr))
        , m_value(std::exchange(other.m_value, nullptr))
    {
    }
    JSProtectedValue& operator=(JSProtectedValue&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_context = std::exchange(other.m_context, nullptr);
            m_value = std::exchange(other.m_value, nullptr);
        }
        return *this;
    }
    JSProtectedValue(const JSProtectedValue&) = delete;
    JSProtectedValue& operator=(const JSProtectedValue&) = delete;

    void reset()
    {
        if (m_value)
            JSValueUnprotect(m_context, std::exchange(m_value, nullptr));
        m_context = nullptr;
    }
    JSValueRef get() const { return m_value; }
    // The value as an object, or null when it is not one.
    JSObjectRef object() const
    {
        return m_value && JSValueIsObject(m_context, m_value) ? const_cast<JSObjectRef>(m_value) : nullptr;
    }
    JSGlobalContextRef context() const { return m_context; }

private:
    JSGlobalContextRef m_context { nullptr };
    JSValueRef m_value { nullptr };
};

} // namespace vorel
