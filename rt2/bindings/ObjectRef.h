// ObjectRef<T>: a counted native reference to a CoreObject kind. It keeps the
// object alive but does not pin its JS object (ScriptRef does).
#pragma once

#include "rt2/base/AdoptTag.h"

#include <utility>

namespace vorel {

template <typename T> class ObjectRef {
public:
    ObjectRef() = default;
    // Adds a reference; `object` may be null.
    explicit ObjectRef(T* object)
        : m_object(object)
    {
        if (m_object)
            m_object->ref();
    }
    // Takes over a reference the caller owns (a creation reference).
    ObjectRef(AdoptTag, T* object)
        : m_object(object)
    {
    }
    ObjectRef(const ObjectRef& other)
        : ObjectRef(other.m_object)
    {
    }
    ObjectRef(ObjectRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <typename U>
    ObjectRef(ObjectRef<U>&& other) noexcept
        : m_object(other.leakRef())
    {
    }
    ~ObjectRef() { reset(); }
    ObjectRef& operator=(ObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->deref();
    }
    // Gives the reference to the caller without dropping it.
    [[nodiscard]] T* leakRef() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object; }

private:
    T* m_object { nullptr };
};

} // namespace vorel
