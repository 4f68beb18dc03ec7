// Posting copies the matching registrations under the lock and calls them with
// the lock released, so observers can change the centre from their blocks.
// Removal marks a registration as gone, which the copy checks before each call.
#include "platform/foundation/NotificationCenter.h"

#include <atomic>

namespace vorel {

struct NotificationCenter::Registration {
    const void* observer;
    std::string name;
    const void* object;
    Block block;
    std::atomic<bool> removed { false };
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may post from threads still running at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* observer, std::string name, const void* object, Block block)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = std::move(name);
    registration->object = object;
    registration->block = std::move(block);
    std::lock_guard guard(m_lock);
    m_registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_registrations, [&](const auto& registration) {
        if (registration->observer != observer)
            return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_registrations, [&](const auto& registration) {
        if (registration->observer != observer || registration->name != name)
            return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::post(std::string_view name, const void* object, const JsonValue* userInfo)
{
    static const JsonValue noUserInfo;
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard guard(m_lock);
        for (const auto& registration : m_registrations) {
            if (registration->name == name && (!registration->object || registration->object == object))
                matching.push_back(registration);
        }
    }
    const Notification notification { name, object, userInfo ? *userInfo : noUserInfo };
    for (const auto& registration : matching) {
        if (!registration->removed)
            registration->block(notification);
    }
}

} // namespace vorel
