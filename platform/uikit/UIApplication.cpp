#include "platform/uikit/UIApplication.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

UIApplication& UIApplication::sharedApplication()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIApplication application;
    return application;
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    NotificationCenter::defaultCenter().post(didChangeStatusBarFrameNotification, this);
}

void UIApplication::setApplicationState(UIApplicationState state)
{
    VOREL_ASSERT_MAIN_THREAD();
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
    VOREL_ASSERT_MAIN_THREAD();
    NotificationCenter::defaultCenter().post(didReceiveMemoryWarningNotification, this);
}

void UIApplication::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state = UIApplicationState::Active;
    m_idleTimerDisabled = false;
    m_orientation = UIInterfaceOrientation::Portrait;
    m_safeAreaInsets = {};
}

} // namespace vorel

namespace vorel {

void UIApplication::addWindow(UIWindow* window)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_windows.push_back(window);
    windowLevelDidChange(window);
}

void UIApplication::removeWindow(UIWindow* window)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::erase(m_windows, window);
    // As on the platform, the key passes on rather than vanishing: screens
    // shown over the key window still find one after a window of the SDK goes.
    if (m_keyWindow == window)
        m_keyWindow = topWindow();
}

void UIApplication::windowLevelDidChange(UIWindow*)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::stable_sort(m_windows.begin(), m_windows.end(),
        [](const UIWindow* a, const UIWindow* b) { return a->windowLevel() < b->windowLevel(); });
}

UIWindow* UIApplication::topWindow() const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        const CGRect frame = (*window)->frame();
        if (!(*window)->isHidden() && frame.width > 0 && frame.height > 0)
            return *window;
    }
    return nullptr;
}

std::pair<UIWindow*, UIView*> UIApplication::hitTestWindows(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        const CGRect frame = (*window)->frame();
        if (UIView* hit = (*window)->hitTest({ point.x - frame.x, point.y - frame.y }))
            return { *window, hit };
    }
    return { nullptr, nullptr };
}

bool UIApplication::sendWheel(CGPoint point, CGSize steps, const UIWindow* passThrough)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto [window, view] = hitTestWindows(point);
    if (!window || window == passThrough)
        return false;
    if (view)
        view->scrollWheel(steps);
    return true;
}

std::vector<UITouch> UIApplication::sendTouches(
    UITouchPhase phase, const std::vector<UITouch>& touches, const UIWindow* passThrough)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<UITouch> passed;
    // Touches for one view arrive together, in the order of their first touch.
    std::vector<std::pair<UIView*, std::vector<UITouch>>> delivered;
    for (const UITouch& touch : touches) {
        if (phase == UITouchPhase::Began) {
            auto [window, view] = hitTestWindows(touch.location);
            if (window == passThrough)
                view = nullptr;
            m_touchTargets[touch.identifier] = view ? std::optional(view->weakPtr()) : std::nullopt;
        }
        auto target = m_touchTargets.find(touch.identifier);
        const bool tracked = target != m_touchTargets.end();
        const bool forView = tracked && target->second;
        // A view that went away mid-touch takes nothing more.
        UIView* view = forView ? target->second->get() : nullptr;
        if (tracked && (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled))
            m_touchTargets.erase(target);
        if (!forView) {
            passed.push_back(touch);
            continue;
        }
        if (!view)
            continue;
        UITouch local = touch;
        UIWindow* window = view->window();
        const CGPoint origin = window ? CGPoint { window->frame().x, window->frame().y } : CGPoint {};
        local.location = view->convertPointFromRoot({ touch.location.x - origin.x, touch.location.y - origin.y });
        auto group = std::find_if(delivered.begin(), delivered.end(), [&](const auto& g) { return g.first == view; });
        if (group == delivered.end())
            delivered.push_back({ view, { local } });
        else
            group->second.push_back(local);
    }
    for (auto& [view, group] : delivered) {
        switch (phase) {
        case UITouchPhase::Began:
            view->touchesBegan(group);
            break;
        case UITouchPhase::Moved:
            view->touchesMoved(group);
            break;
        case UITouchPhase::Ended:
            view->touchesEnded(group);
            break;
        case UITouchPhase::Cancelled:
            view->touchesCancelled(group);
            break;
        }
    }
    return passed;
}

} // namespace vorel
