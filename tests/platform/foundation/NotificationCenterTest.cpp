/*
 * Checks which observers a post reaches, in what order and on which thread. An observer is known
 * by an address, so the tests use plain local integers whose values don't matter. Handlers write
 * to the test's locals, which are read as soon as post returns, so delivery has to be complete by
 * then. Observers are called in the order they were added, and the expected strings rely on that.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace vorel;

namespace {

int senderA;
int senderB;

} // namespace

TEST(NotificationCenter, DeliversByNameAndSender)
{
    NotificationCenter center;
    std::vector<std::string> received;
    auto record = [&](const char* who) {
        // `who` is captured by value because it is a parameter of the outer lambda and gone once
        // that returns.
        return [&, who](const Notification& notification) {
            received.push_back(std::string(who) + ":" + std::string(notification.name));
        };
    };
    int anySender = 0;
    int onlyA = 0;
    center.addObserver(&anySender, "ping", nullptr, record("any"));
    center.addObserver(&onlyA, "ping", &senderA, record("a"));

    // A post without a sender misses the observer that asked for senderA. "pin" is the start of
    // "ping", so it shows that names must match whole.
    struct {
        const char* name;
        const void* sender;
        std::vector<std::string> expected;
    } cases[] = {
        { "ping", nullptr, { "any:ping" } },
        { "ping", &senderA, { "any:ping", "a:ping" } },
        { "ping", &senderB, { "any:ping" } },
        { "pong", &senderA, {} },
        { "pin", nullptr, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " from " << c.sender);
        received.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(received, c.expected);
    }
}

TEST(NotificationCenter, HandsOverUserInfoAndRunsOnThePostingThread)
{
    NotificationCenter center;
    int observer = 0;
    std::string value;
    bool hadUserInfo = true;
    std::thread::id deliveredOn;
    center.addObserver(&observer, "VorelJSConsoleEvent", nullptr, [&](const Notification& notification) {
        deliveredOn = std::this_thread::get_id();
        hadUserInfo = notification.userInfo.IsObject();
        // The kind is checked first, because HasMember may be called only on an object and the
        // second post carries none.
        if (hadUserInfo && notification.userInfo.HasMember("value"))
            value = notification.userInfo["value"].GetString();
    });

    auto userInfo = parseJson(R"({"op":"addLog","value":"hello"})");
    ASSERT_TRUE(userInfo);
    std::thread poster([&] { center.post("VorelJSConsoleEvent", nullptr, &*userInfo); });
    // Taken before the join, after which the thread object no longer has its id.
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(deliveredOn, posterId);
    EXPECT_EQ(value, "hello");

    center.post("VorelJSConsoleEvent");
    EXPECT_FALSE(hadUserInfo) << "without user info the observer sees a null value";
}

TEST(NotificationCenter, RemovedObserversAreNotCalled)
{
    NotificationCenter center;
    int first = 0;
    int second = 0;
    std::string calls;
    center.addObserver(&first, "a", nullptr, [&](const Notification&) { calls += "1a "; });
    center.addObserver(&first, "b", nullptr, [&](const Notification&) { calls += "1b "; });
    center.addObserver(&second, "a", nullptr, [&](const Notification&) { calls += "2a "; });

    // Removal by name leaves the same observer's "b" in place; removal without a name, further
    // down, drops what remains.
    center.removeObserver(&first, "a");
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, "2a 1b ");

    calls.clear();
    center.removeObserver(&first);
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, "2a ");
}

TEST(NotificationCenter, ObserversMayChangeTheCentreDuringAPost)
{
    NotificationCenter center;
    int remover = 0;
    int removed = 0;
    int added = 0;
    std::string calls;
    // Added first, so it runs before the observer it removes.
    center.addObserver(&remover, "tick", nullptr, [&](const Notification&) {
        calls += "remover ";
        center.removeObserver(&removed);
        center.addObserver(&added, "tick", nullptr, [&](const Notification&) { calls += "added "; });
    });
    center.addObserver(&removed, "tick", nullptr, [&](const Notification&) { calls += "removed "; });

    center.post("tick");
    EXPECT_EQ(calls, "remover ") << "removed before its turn; added too late for this post";

    calls.clear();
    // Left in place, the remover would run again in the next post and add a second "added"
    // handler.
    center.removeObserver(&remover);
    center.post("tick");
    EXPECT_EQ(calls, "added ");
}
