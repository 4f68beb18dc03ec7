#include "platform/uikit/UIApplication.h"

#include "platform/foundation/NotificationCenter.h"

namespace vorel {

UIApplication& UIApplication::sharedApplication()
{
    static UIApplication application;
    return application;
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    NotificationCenter::defaultCenter().post(didChangeStatusBarFrameNotification, this);
}

void UIApplication::setApplicationState(UIApplicationState state)
{
    if (state == m_state)
        return;
    const UIApplicationState previous = m_state;
    m_state = state;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (previous == UIApplicationState::Active)
        center.post(willResignActiveNotification, this);
    if (previous == UIApplicationState::Background)
        center.post(willEnterForegroundNotification, this);
    if (state == UIApplicationState::Background)
        center.post(didEnterBackgroundNotification, this);
    if (state == UIApplicationState::Active)
        center.post(didBecomeActiveNotification, this);
}

void UIApplication::receiveMemoryWarning()
{
    NotificationCenter::defaultCenter().post(didReceiveMemoryWarningNotification, this);
}

void UIApplication::reset()
{
    m_state = UIApplicationState::Active;
    m_idleTimerDisabled = false;
    m_orientation = UIInterfaceOrientation::Portrait;
    m_safeAreaInsets = {};
}

} // namespace vorel
