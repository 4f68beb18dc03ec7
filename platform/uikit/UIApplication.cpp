#include "platform/uikit/UIApplication.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"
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

void UIApplication::addWindow(UIView& window, float level)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_kept.push_back({ window.window(), &window, level });
    sortWindows();
}

void UIApplication::removeWindow(UIView& window)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptWindow& k) { return k.root == &window; });
    if (kept == m_kept.end())
        return;
    UIWindow* removed = kept->window;
    m_kept.erase(kept);
    sortWindows();
    // As on the platform, the key passes on rather than vanishing: screens
    // shown over the key window still find one after a window of the SDK goes.
    if (m_keyWindow == removed)
        m_keyWindow = topWindow();
}

void UIApplication::windowLevelDidChange(UIView& window, float level)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (KeptWindow& kept : m_kept) {
        if (kept.root == &window)
            kept.level = level;
    }
    sortWindows();
}

void UIApplication::sortWindows()
{
    std::stable_sort(
        m_kept.begin(), m_kept.end(), [](const KeptWindow& a, const KeptWindow& b) { return a.level < b.level; });
    m_windows.clear();
    for (const KeptWindow& kept : m_kept)
        m_windows.push_back(kept.window);
}

UIWindow* UIApplication::topWindow() const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto kept = m_kept.rbegin(); kept != m_kept.rend(); ++kept) {
        const CGRect frame = kept->root->frame();
        if (!kept->root->isHidden() && frame.width > 0 && frame.height > 0)
            return kept->window;
    }
    return nullptr;
}

std::pair<UIWindow*, UIView*> UIApplication::hitTestWindows(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto kept = m_kept.rbegin(); kept != m_kept.rend(); ++kept) {
        const CGRect frame = kept->root->frame();
        if (UIView* hit = kept->root->hitTest({ point.x - frame.x, point.y - frame.y }))
            return { kept->window, hit };
    }
    return { nullptr, nullptr };
}

namespace {

// `point` (screen points) in `view`'s bounds; a view in a window has the
// window as the root of its tree.
CGPoint pointInView(UIView& view, CGPoint point)
{
    const CGRect root = view.window() ? view.rootAncestor()->frame() : CGRect {};
    return view.convertPointFromRoot({ point.x - root.x, point.y - root.y });
}

// Where a wheel turn or a drag that landed on `hit` at `point` (screen
// points) scrolls from: `hit`, or the stand-in that it or a view around it
// names for the point (a page's margins name the page beside them).
UIView& scrollOrigin(UIView& hit, CGPoint point)
{
    for (UIView* view = &hit; view; view = view->superview()) {
        if (UIView* standIn = view->scrollStandIn(pointInView(*view, point)))
            return *standIn;
    }
    return hit;
}

// The scroll view around `target` that takes the touch `touch` (down at
// `start`, screen points) as its drag: the nearest one that does not follow
// the touch yet and for which the move is a drag. None while a scroll view
// that follows the touch (through the responder chain) drags it or will.
UIScrollView* scrollViewTakingTouch(UIView& target, const UITouch& touch, CGPoint start)
{
    for (UIView* view = &scrollOrigin(target, start); view; view = view->superview()) {
        auto* scroll = dynamic_cast<UIScrollView*>(view);
        if (!scroll)
            continue;
        const CGPoint from = pointInView(*scroll, start);
        const CGPoint to = pointInView(*scroll, touch.location);
        const bool drags = scroll->isDragTranslation({ to.x - from.x, to.y - from.y });
        if (scroll->followsTouch(touch.identifier)) {
            if (scroll->isDragging() || drags)
                return nullptr;
            continue;
        }
        if (drags)
            return scroll;
    }
    return nullptr;
}

} // namespace

bool UIApplication::sendWheel(CGPoint point, CGSize steps, const UIWindow* passThrough)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto [window, view] = hitTestWindows(point);
    if (!window || window == passThrough)
        return false;
    if (view)
        scrollOrigin(*view, point).scrollWheel(steps);
    return true;
}

std::vector<UITouch> UIApplication::sendTouches(
    UITouchPhase phase, const std::vector<UITouch>& touches, const UIWindow* passThrough, const UIView* takesOwn)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<UITouch> passed;
    // Touches for one view arrive together, in the order of their first touch.
    // The views are held weakly: one view's action may free another (two
    // fingers lifted together, the first on a button that closes the screen).
    std::vector<std::pair<WeakPtr<UIView>, std::vector<UITouch>>> delivered;
    for (const UITouch& touch : touches) {
        if (phase == UITouchPhase::Began) {
            auto [window, view] = hitTestWindows(touch.location);
            if (window == passThrough && view != takesOwn)
                view = nullptr;
            m_touchTargets[touch.identifier] = { view ? std::optional(view->weakPtr()) : std::nullopt, touch.location };
        }
        auto target = m_touchTargets.find(touch.identifier);
        const bool tracked = target != m_touchTargets.end();
        const bool forView = tracked && target->second.view;
        // A view that went away mid-touch takes nothing more.
        UIView* view = forView ? target->second.view->get() : nullptr;
        if (view && phase == UITouchPhase::Moved) {
            if (UIScrollView* scroll = scrollViewTakingTouch(*view, touch, target->second.start)) {
                // As the platform's scroll view does: the drag is the scroll
                // view's from where the touch went down, and the view under it
                // taps nothing and keeps no highlight.
                const WeakPtr<UIView> taker = scroll->weakPtr();
                UITouch cancelled = touch;
                cancelled.location = pointInView(*view, touch.location);
                view->touchesCancelled({ cancelled });
                view = taker.get();
                target->second.view = taker;
                if (view) {
                    UITouch began = touch;
                    began.location = pointInView(*view, target->second.start);
                    view->touchesBegan({ began });
                }
            }
        }
        if (tracked && (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled))
            m_touchTargets.erase(target);
        if (!forView) {
            passed.push_back(touch);
            continue;
        }
        if (!view)
            continue;
        UITouch local = touch;
        local.location = pointInView(*view, touch.location);
        auto group
            = std::find_if(delivered.begin(), delivered.end(), [&](const auto& g) { return g.first.get() == view; });
        if (group == delivered.end())
            delivered.push_back({ view->weakPtr(), { local } });
        else
            group->second.push_back(local);
    }
    for (auto& [target, group] : delivered) {
        UIView* view = target.get();
        if (!view)
            continue;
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
