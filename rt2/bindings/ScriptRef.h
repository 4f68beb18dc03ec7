// ScriptRef<T>: a counted native reference to a CoreObject kind that also pins
// the object's JS object, so that the JS object lives as long as this holder.
#pragma once

#include <utility>

namespace vorel {

template <typename T> class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(T* object) { assign(object); }
    ScriptRef(const ScriptRef& other) { assign(other.m_object); }
    ScriptRef(ScriptRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    ~ScriptRef() { assign(nullptr); }
    ScriptRef& operator=(const ScriptRef& other)
    {
        assign(other.m_object);
        return *this;
    }
    ScriptRef& operator=(ScriptRef&& other) noexcept
    {
        if (this != &other) {
            assign(nullptr);
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    // Retains the new object first, then releases the old one; assigning the
    // object already held changes nothing.
    void assign(T* object)
    {
        if (object == m_object)
            return;
        if (object)
            object->retain();
        if (T* old = std::exchange(m_object, object))
            old->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object; }

private:
    T* m_object { nullptr };
};

} // namespace vorel
