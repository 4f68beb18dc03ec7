// ApplicationEventRelay: what UIApplication does for its delegate on a phone.
// The application stand-in announces its moves (active, inactive, background)
// and the system's memory warnings on the notification centre; the relay
// calls the delegate's matching callback for each, in the order they were
// posted, so a minimised window pauses the game exactly as a phone sent to
// the background does.
// REQUIRES: main thread only. The centre and the delegate outlive the relay.
#pragma once

namespace vorel {

class AppDelegate;
class NotificationCenter;

class ApplicationEventRelay {
public:
    ApplicationEventRelay(NotificationCenter& center, AppDelegate& delegate);
    ~ApplicationEventRelay();
    ApplicationEventRelay(const ApplicationEventRelay&) = delete;
    ApplicationEventRelay& operator=(const ApplicationEventRelay&) = delete;

private:
    NotificationCenter& m_center;
};

} // namespace vorel
