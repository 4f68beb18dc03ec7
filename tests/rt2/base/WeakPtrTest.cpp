/*
 * Checks that weak references give their owner's address while it lives and null once it is
 * destroyed or its factory revokes them. The factory is a member of the owner and hands out the
 * references, which may be copied, typed as a derived class or carried through another thread.
 * Callers test the reference at the moment of use.
 */
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using vorel::WeakPtr;
using vorel::WeakPtrFactory;

namespace {

struct Screen {
    int shown { 0 };
    // As the last member the factory is destroyed first, so references are cut before shown goes.
    WeakPtrFactory<Screen> weakFactory { *this };
};

TEST(WeakPtr, ReachesItsOwnerUntilTheOwnerGoes)
{
    std::optional<Screen> screen(std::in_place);
    const WeakPtr<Screen> weak = screen->weakFactory.weakPtr();
    const WeakPtr<Screen> copy = weak;
    ASSERT_EQ(weak.get(), &*screen);
    copy.get()->shown++;
    EXPECT_EQ(screen->shown, 1);

    screen.reset();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(WeakPtr<Screen>());
}

TEST(WeakPtr, RevokeAllDropsOnlyTheReferencesHandedOutBefore)
{
    Screen screen;
    const WeakPtr<Screen> before = screen.weakFactory.weakPtr();
    screen.weakFactory.revokeAll();
    const WeakPtr<Screen> after = screen.weakFactory.weakPtr();
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_EQ(after.get(), &screen);
}

struct Base {
    virtual ~Base() = default;
    WeakPtrFactory<Base> weakFactory { *this };
};
struct Padding {
    int padding { 0 };
};
// The base sits second, so its address differs from the derived object's.
struct Derived : Padding, Base {
    int shown { 0 };
};

TEST(WeakPtr, ABaseClassFactoryHandsOutReferencesTypedAsTheOwnersOwnClass)
{
    std::optional<Derived> owner(std::in_place);
    // The factory knows its owner as a Base, so the Derived is passed in to supply the pointer of
    // the right type and address.
    const WeakPtr<Derived> weak = owner->weakFactory.weakPtrAs(*owner);
    ASSERT_EQ(weak.get(), &*owner);
    weak.get()->shown++;
    EXPECT_EQ(owner->shown, 1);

    owner->weakFactory.revokeAll();
    EXPECT_FALSE(weak);
    const WeakPtr<Derived> again = owner->weakFactory.weakPtrAs(*owner);
    owner.reset();
    EXPECT_FALSE(again);
}

TEST(WeakPtr, ACallbackBackFromAnotherThreadDoesNothingOnceItsOwnerWent)
{
    std::function<void()> reply;
    {
        Screen screen;
        std::thread worker([&reply, weak = screen.weakFactory.weakPtr()] {
            // The inner lambda holds its own copy of the reference, as reply outlives the worker's
            // lambda.
            reply = [weak] {
                if (auto* screen = weak.get())
                    screen->shown++;
            };
        });
        // Joining makes the worker's write to reply visible before this thread calls it.
        worker.join();
        reply();
        EXPECT_EQ(screen.shown, 1);
    }
    reply(); // the owner is gone: must not touch it
}

} // namespace
