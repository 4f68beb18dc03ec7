// A window's root controller: the window stands with the views, below the
// controllers, so the part of it that drives a controller lives here.
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void UIWindow::setRootViewController(UIViewController* controller)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (controller == m_rootViewController)
        return;
    removeRootView();
    m_rootViewController = controller;
    if (!controller)
        return;
    UIView* view = controller->view();
    if (!view)
        return;
    m_rootView = view->weakPtr();
    view->setFrame(bounds());
    addSubview(view);
    controller->beginAppearanceTransition(true);
    view->layoutIfNeeded();
    controller->endAppearanceTransition();
}

} // namespace vorel
