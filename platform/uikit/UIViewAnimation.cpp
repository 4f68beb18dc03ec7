// The animation holds itself (m_self) while its timer runs and lets go on a
// later pass of the loop, so the timer is never destroyed inside its own call.
#include "platform/uikit/UIViewAnimation.h"

#include "platform/uikit/UIView.h"

#include <algorithm>

namespace vorel {

namespace {

float mix(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

UIViewAnimation::UIViewAnimation(RunLoop& loop, UIView& view, double duration, double delay,
    UIViewAnimationTargets targets, std::function<void(bool)> completion)
    : m_loop(loop)
    , m_view(&view)
    , m_viewLifetime(view.lifetime())
    , m_duration(std::max(duration, 0.0))
    , m_startTime(loop.clock().now() + std::max(delay, 0.0))
    , m_targets(targets)
    , m_completion(std::move(completion))
{
}

std::shared_ptr<UIViewAnimation> UIViewAnimation::animate(RunLoop& loop, UIView& view, double duration, double delay,
    UIViewAnimationTargets targets, std::function<void(bool finished)> completion)
{
    std::shared_ptr<UIViewAnimation> animation(
        new UIViewAnimation(loop, view, duration, delay, targets, std::move(completion)));
    animation->m_self = animation;
    UIViewAnimation* raw = animation.get();
    animation->m_timer = loop.scheduleTimer(std::max(delay, 0.0), 1 / stepsPerSecond, [raw] { raw->step(); });
    return animation;
}

void UIViewAnimation::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer->invalidate();
    auto completion = std::move(m_completion);
    m_loop.perform([keep = std::move(m_self)] {});
    if (completion)
        completion(false);
}

void UIViewAnimation::step()
{
    if (m_finished)
        return;
    const bool viewAlive = !m_viewLifetime.expired();
    const double elapsed = m_loop.clock().now() - m_startTime;
    const bool done = elapsed >= m_duration;
    if (viewAlive) {
        if (!m_from)
            m_from = Start { m_view->alpha(), m_view->frame(), m_view->transform() };
        const float t = done || m_duration <= 0 ? 1.0f : float(std::clamp(elapsed / m_duration, 0.0, 1.0));
        if (m_targets.alpha)
            m_view->setAlpha(mix(m_from->alpha, *m_targets.alpha, t));
        if (m_targets.frame) {
            const CGRect a = m_from->frame;
            const CGRect b = *m_targets.frame;
            m_view->setFrame(
                { mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.width, b.width, t), mix(a.height, b.height, t) });
        }
        if (m_targets.transform) {
            const CGAffineTransform a = m_from->transform;
            const CGAffineTransform b = *m_targets.transform;
            m_view->setTransform({ mix(a.a, b.a, t), mix(a.b, b.b, t), mix(a.c, b.c, t), mix(a.d, b.d, t),
                mix(a.tx, b.tx, t), mix(a.ty, b.ty, t) });
        }
    }
    if (!done)
        return;
    m_finished = true;
    m_timer->invalidate();
    auto completion = std::move(m_completion);
    m_loop.perform([keep = std::move(m_self)] {});
    if (completion)
        completion(viewAlive);
}

} // namespace vorel
