// Windows register with the application for their whole life, so the list
// the host composites and hit-tests is never stale.
#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

#include <vector>

namespace vorel {

namespace {

uint64_t nextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

} // namespace

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
    , m_serial(nextSerial())
{
    invalidateRect(bounds());
    UIApplication::sharedApplication().addWindow(this);
}

UIWindow::~UIWindow()
{
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    UIApplication::sharedApplication().removeWindow(this);
}

void UIWindow::setWindowLevel(float level)
{
    m_windowLevel = level;
    UIApplication::sharedApplication().windowLevelDidChange(this);
}

void UIWindow::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow()
{
    UIApplication::sharedApplication().setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const
{
    return UIApplication::sharedApplication().keyWindow() == this;
}

void UIWindow::setRootViewController(UIViewController* controller)
{
    if (controller == m_rootViewController)
        return;
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    m_rootViewController = controller;
    if (!controller)
        return;
    UIView* view = controller->view();
    if (!view)
        return;
    view->setFrame(bounds());
    addSubview(view);
    controller->beginAppearanceTransition(true);
    view->layoutIfNeeded();
    controller->endAppearanceTransition();
}

void UIWindow::setFrame(CGRect frame)
{
    const CGSize old = this->frame().size();
    UIView::setFrame(frame);
    if (frame.size() == old)
        return;
    invalidateRect(bounds());
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->setFrame(bounds());
}

void UIWindow::screenBoundsDidChange(CGRect old)
{
    const CGRect now = UIScreen::mainScreen().bounds();
    if (now == old)
        return;
    // A copy: a window's views may make or drop windows as they follow.
    for (UIWindow* window : std::vector<UIWindow*>(UIApplication::sharedApplication().windows())) {
        if (window->frame() == old)
            window->setFrame(now);
    }
}

void UIWindow::invalidateRect(CGRect rect)
{
    CGRect visible;
    if (!intersectRects(rect, bounds(), visible))
        return;
    UIView::invalidateRect(visible);
}

} // namespace vorel
