// Weak references to an object that lives on one thread, in the manner of the
// browser engines' weak-pointer factories: a callback that may outlive its
// owner (a reply, a timer, a posted task) carries a WeakPtr and does nothing
// once the owner is gone.
//
//   class Screen {
//       ...
//       WeakPtrFactory<Screen> m_weakFactory { *this }; // last member: goes first
//   };
//   client.send(request, [weak = m_weakFactory.weakPtr()](const Reply& reply) {
//       if (auto* screen = weak.get())
//           screen->show(reply);
//   });
//
// A WeakPtr may be copied and carried to any thread, but get() and the owner's
// destruction must happen on the owner's thread: the answer of get() holds only
// while that thread runs on. A callback that runs elsewhere posts itself to the
// owner's thread and checks there. weakPtr() may be called from any thread
// while the owner lives and no revokeAll() runs.
#pragma once

#include <cassert>
#include <concepts>
#include <memory>

namespace vorel {

template <typename T> class WeakPtrFactory;

template <typename T> class WeakPtr {
public:
    WeakPtr() = default;

    // The owner, or null once it (or its factory's revokeAll) went.
    T* get() const { return m_alive.expired() ? nullptr : m_object; }
    explicit operator bool() const { return get() != nullptr; }

private:
    template <typename> friend class WeakPtrFactory;
    WeakPtr(std::weak_ptr<const void> alive, T* object)
        : m_alive(std::move(alive))
        , m_object(object)
    {
    }

    std::weak_ptr<const void> m_alive;
    T* m_object { nullptr };
};

template <typename T> class WeakPtrFactory {
public:
    explicit WeakPtrFactory(T& owner)
        : m_owner(owner)
    {
    }
    WeakPtrFactory(const WeakPtrFactory&) = delete;
    WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;

    WeakPtr<T> weakPtr() const { return WeakPtr<T>(m_alive, &m_owner); }

    // A reference typed as the owner's own class when that derives from T,
    // for base classes whose subclasses are held by their own type (views).
    template <std::derived_from<T> U> WeakPtr<U> weakPtrAs(U& owner) const
    {
        assert(static_cast<T*>(&owner) == &m_owner);
        return WeakPtr<U>(m_alive, &owner);
    }

    // Drops every reference handed out so far (pending replies of a request
    // the owner gave up); later ones work again.
    void revokeAll() { m_alive = std::make_shared<const char>(0); }

private:
    T& m_owner;
    std::shared_ptr<const char> m_alive { std::make_shared<const char>(0) };
};

} // namespace vorel
