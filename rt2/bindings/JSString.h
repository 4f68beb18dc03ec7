// JSString: one counted reference to an engine string (JSStringRef).
#pragma once

#include "rt2/base/AdoptTag.h"

#include <JavaScriptCore/JavaScript.h>
#include <string>
#include <utility>

namespace vorel {

class JSString {
public:
    JSString() = default;
    // Takes over the caller's reference (a string from a Create or Copy call).
    JSString(AdoptTag, JSStringRef string)
        : m_string(string)
    {
    }
    // Takes a new reference; `string` may be null.
    explicit JSString(JSStringRef string)
        : m_string(string)
    {
        if (m_string)
            JSStringRetain(m_string);
    }
    // A new engine string of the NUL-terminated UTF-8 `text`.
    explicit JSString(const char* text)
        : m_string(JSStringCreateWithUTF8CString(text))
    {
    }
    ~JSString()
    {
        if (m_string)
            JSStringRelease(m_string);
    }
    JSString(const JSString& other)
        : JSString(other.m_string)
    {
    }
    JSString(JSString&& other) noexcept
        : m_string(std::exchange(other.m_string, nullptr))
    {
    }
    JSString& operator=(JSString other) noexcept
    {
        std::swap(m_string, other.m_string);
        return *this;
    }

    JSStringRef get() const { return m_string; }
    explicit operator bool() const { return m_string; }
    // Gives up the reference without releasing it; the caller releases it.
    JSStringRef leakRef() { return std::exchange(m_string, nullptr); }

private:
    JSStringRef m_string { nullptr };
};

} // namespace vorel
