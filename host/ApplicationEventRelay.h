// ApplicationEventRelay: what UIApplication does for its delegate on a phone.
// The application stand-in announces its moves (active, inactive, background)
// and the system's memory warnings on the notification centre; the relay
// calls the delegate's matching callback for each, in the order they were
// posted, so a minimised window pauses the game exactly as a phone sent to
// the background does. URLs handed to the running application (a pay app's
// answer, another app's link) go to the delegate the same way, later on the
// main queue.
// REQUIRES: main thread only. The centre, the delegate and the queue outlive
// the relay.
#pragma once

#include "rt2/base/WeakPtr.h"

#include <string>

namespace vorel {

class AppDelegate;
class DispatchQueue;
class NotificationCenter;

class ApplicationEventRelay {
public:
    ApplicationEventRelay(NotificationCenter& center, AppDelegate& delegate, DispatchQueue& mainQueue);
    ~ApplicationEventRelay();
    ApplicationEventRelay(const ApplicationEventRelay&) = delete;
    ApplicationEventRelay& operator=(const ApplicationEventRelay&) = delete;

    // Hands `url` to the delegate's applicationOpenURLOptions (no options)
    // on the main queue; dropped when the relay is gone by then.
    void openURL(std::string url);

private:
    NotificationCenter& m_center;
    AppDelegate& m_delegate;
    DispatchQueue& m_mainQueue;
    WeakPtrFactory<ApplicationEventRelay> m_weakFactory { *this };
};

} // namespace vorel
