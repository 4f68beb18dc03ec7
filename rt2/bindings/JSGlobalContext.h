// JSGlobalContext: one counted reference to an engine global context.
#pragma once

#include "rt2/base/AdoptTag.h"

#include <JavaScriptCore/JavaScript.h>
#include <utility>

namespace vorel {

class JSGlobalContext {
public:
    JSGlobalContext() = default;
    // Takes over the reference of a context from JSGlobalContextCreate*.
    JSGlobalContext(AdoptTag, JSGlobalContextRef context)
        : m_context(context)
    {
    }
    // Takes a new reference; `context` may be null.
    explicit JSGlobalContext(JSGlobalContextRef context)
        : m_context(context)
    {
        if (m_context)
            JSGlobalContextRetain(m_context);
    }
    ~JSGlobalContext() { reset(); }
    JSGlobalContext(JSGlobalContext&& other) noexcept
        : m_context(std::exchange(other.m_context, nullptr))
    {
    }
    JSGlobalContext& operator=(JSGlobalContext&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_context = std::exchange(other.m_context, nullptr);
        }
        return *this;
    }
    JSGlobalContext(const JSGlobalContext&) = delete;
    JSGlobalContext& operator=(const JSGlobalContext&) = delete;

    // Releases the reference (the engine tears the context down with its last one).
    void reset()
    {
        if (m_context)
            JSGlobalContextRelease(std::exchange(m_context, nullptr));
    }
    JSGlobalContextRef get() const { return m_context; }
    explicit operator bool() const { return m_context; }

private:
    JSGlobalContextRef m_context { nullptr };
};

} // namespace vorel
