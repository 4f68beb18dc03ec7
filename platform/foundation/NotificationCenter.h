// NotificationCenter: named notifications with an optional sender and JSON-like
// user info, delivered synchronously to the observers on the posting thread.
#pragma once

#include "rt2/base/Json.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

struct Notification {
    std::string_view name;
    const void* object; // the sender, or null
    const JsonValue& userInfo; // a null value when the poster gave none
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's default centre, made on first use and kept for the life of
    // the process. Any thread.
    static NotificationCenter& defaultCenter();

    // Calls `block` for every notification named `name` posted with the sender
    // `object` (any sender when `object` is null). `observer` only identifies
    // the registration for removeObserver(); it is never dereferenced. Any thread.
    void addObserver(const void* observer, std::string name, const void* object, Block block);
    // Removes every registration of `observer`, or only those for `name`. No
    // delivery to them starts after this returns, also within a post that is
    // under way on this thread; a delivery running on another thread finishes.
    // Any thread.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name);

    // Delivers the notification to the matching observers, in the order they
    // were added, on the calling thread, before returning. `userInfo` is
    // borrowed for the call. Observers may add, remove and post meanwhile.
    void post(std::string_view name, const void* object = nullptr, const JsonValue* userInfo = nullptr);

private:
    struct Registration;

    std::mutex m_lock;
    std::vector<std::shared_ptr<Registration>> m_registrations;
};

} // namespace vorel
