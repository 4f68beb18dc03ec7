// Windows register with the application for their whole life, so the list
// the host composites and hit-tests is never stale.
#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "rt2/base/MainThread.h"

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
    setWindowSelf(this);
    invalidateRect(bounds());
    UIApplication::sharedApplication().addWindow(*this, m_windowLevel);
}

UIWindow::~UIWindow()
{
    // A window that closes ends the editing in it while it is whole.
    resignFirstResponderInside();
    // The views that outlive the window find no window in it while it goes.
    setWindowSelf(nullptr);
    removeRootView();
    UIApplication::sharedApplication().removeWindow(*this);
}

void UIWindow::setWindowLevel(float level)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_windowLevel = level;
    UIApplication::sharedApplication().windowLevelDidChange(*this, level);
}

void UIWindow::makeKeyAndVisible()
{
    VOREL_ASSERT_MAIN_THREAD();
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIApplication::sharedApplication().setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return UIApplication::sharedApplication().keyWindow() == this;
}

UIResponder* UIWindow::nextResponder() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return &UIApplication::sharedApplication();
}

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

void UIWindow::removeRootView()
{
    if (UIView* view = m_rootView.get())
        view->removeFromSuperview();
    m_rootView = {};
}

void UIWindow::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGSize old = this->frame().size();
    UIView::setFrame(frame);
    if (frame.size() == old)
        return;
    invalidateRect(bounds());
    if (UIView* view = m_rootView.get())
        view->setFrame(bounds());
}

void UIWindow::screenBoundsDidChange(CGRect old)
{
    VOREL_ASSERT_MAIN_THREAD();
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
    VOREL_ASSERT_MAIN_THREAD();
    CGRect visible;
    if (!intersectRects(rect, bounds(), visible))
        return;
    UIView::invalidateRect(visible);
}

} // namespace vorel
