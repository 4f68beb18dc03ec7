/*
 * Turns application notifications into calls on the delegate: the constructor subscribes, the
 * destructor unsubscribes, and in between each posting runs one delegate callback directly. URLs
 * take a second path, through a block on the main queue.
 */
#include "host/ApplicationEventRelay.h"

#include "host/AppDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "rt2/base/MainThread.h"

namespace vorel {

ApplicationEventRelay::ApplicationEventRelay(
    NotificationCenter& center, AppDelegate& delegate, DispatchQueue& mainQueue)
    : m_center(center)
    , m_delegate(delegate)
    , m_mainQueue(mainQueue)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIApplication* application = &UIApplication::sharedApplication();
    // The callbacks share one signature, so a single loop and lambda serve every row.
    const std::pair<const char*, void (AppDelegate::*)(UIApplication*)> callbacks[] = {
        { UIApplication::willResignActiveNotification, &AppDelegate::applicationWillResignActive },
        { UIApplication::didEnterBackgroundNotification, &AppDelegate::applicationDidEnterBackground },
        { UIApplication::willEnterForegroundNotification, &AppDelegate::applicationWillEnterForeground },
        { UIApplication::didBecomeActiveNotification, &AppDelegate::applicationDidBecomeActive },
        { UIApplication::didReceiveMemoryWarningNotification, &AppDelegate::applicationDidReceiveMemoryWarning },
    };
    for (const auto& [name, callback] : callbacks) {
        // The lambda holds the delegate and not the relay; `this` is only the key by which the
        // destructor removes all the observers at once.
        m_center.addObserver(this, name, nullptr,
            [&delegate, application, callback](const Notification&) { (delegate.*callback)(application); });
    }
}

ApplicationEventRelay::~ApplicationEventRelay()
{
    m_center.removeObserver(this);
}

void ApplicationEventRelay::openURL(std::string url)
{
    VOREL_ASSERT_MAIN_THREAD();
    const WeakPtr<ApplicationEventRelay> weak = m_weakFactory.weakPtr();
    // The captured `this` may dangle by the time the block runs, so `weak` is tested before
    // m_delegate is reached through it.
    m_mainQueue.async([this, weak, url = std::move(url)] {
        if (!weak.get())
            return;
        const JsonValue noOptions(rapidjson::kObjectType);
        m_delegate.applicationOpenURLOptions(&UIApplication::sharedApplication(), url, noOptions);
    });
}

} // namespace vorel
