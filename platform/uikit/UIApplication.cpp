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

void UIApplication::reset()
{
    m_idleTimerDisabled = false;
    m_orientation = UIInterfaceOrientation::Portrait;
    m_safeAreaInsets = {};
}

} // namespace vorel
