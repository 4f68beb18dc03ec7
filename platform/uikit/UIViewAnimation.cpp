// The animation's timer owns it: the loop lets go of it when the timer stops
// (and not during a firing) or when the loop goes, so an animation that never
// ends is not kept past its loop.
#include "platform/uikit/UIViewAnimation.h"

#include "platform/uikit/UIView.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

float mix(float from, float to, float t)
{
    return from + (to - from) * t;
}

// The part of the distance a spring may still swing by when it counts as at rest.
constexpr double restingSwing = 1e-3;
// Below this a spring would hardly settle: it is taken as this.
constexpr double leastDamping = 0.05;

// The most the spring (ratio `zeta`, natural frequency `omega`, starting
// velocity `v0`) can be away from rest `t` seconds in, as a part of the distance.
double swingBound(double zeta, double omega, double v0, double t)
{
    const double decay = std::exp(-zeta * omega * t);
    if (zeta >= 1)
        return decay * (1 + std::abs(omega - v0) * t);
    const double b = (v0 - zeta * omega) / (omega * std::sqrt(1 - zeta * zeta));
    return decay * std::sqrt(1 + b * b);
}

} // namespace

double UIViewSpring::progress(double elapsed, double duration) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (duration <= 0 || elapsed >= duration)
        return 1;
    if (elapsed <= 0)
        return 0;
    const double zeta = std::clamp(double(dampingRatio), leastDamping, 1.0);
    const double v0 = initialVelocity;
    // The natural frequency at which the spring comes to rest as the duration ends.
    double slow = 1e-3 / duration;
    double fast = 1e4 / duration;
    for (int step = 0; step < 80; ++step) {
        const double omega = (slow + fast) / 2;
        (swingBound(zeta, omega, v0, duration) > restingSwing ? slow : fast) = omega;
    }
    const double omega = fast;
    const double decay = std::exp(-zeta * omega * elapsed);
    if (zeta >= 1)
        return 1 - decay * (1 + (omega - v0) * elapsed);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * elapsed) + (zeta * omega - v0) / damped * std::sin(damped * elapsed));
}

UIViewAnimation::UIViewAnimation(RunLoop& loop, UIView& view, double duration, double delay,
    UIViewAnimationTargets targets, std::function<void(bool)> completion)
    : m_loop(loop)
    , m_view(view.weakPtr())
    , m_duration(std::max(duration, 0.0))
    , m_startTime(loop.clock().now() + std::max(delay, 0.0))
    , m_targets(targets)
    , m_completion(std::move(completion))
{
}

std::shared_ptr<UIViewAnimation> UIViewAnimation::animate(RunLoop& loop, UIView& view, double duration, double delay,
    UIViewSpring spring, UIViewAnimationTargets targets, std::function<void(bool finished)> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto animation = animate(loop, view, duration, delay, targets, std::move(completion));
    // No step has run yet: the timer fires on a later pass of the loop.
    animation->m_spring = spring;
    return animation;
}

std::shared_ptr<UIViewAnimation> UIViewAnimation::animate(RunLoop& loop, UIView& view, double duration, double delay,
    UIViewAnimationTargets targets, std::function<void(bool finished)> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::shared_ptr<UIViewAnimation> animation(
        new UIViewAnimation(loop, view, duration, delay, targets, std::move(completion)));
    animation->m_timer
        = loop.scheduleTimer(std::max(delay, 0.0), 1 / stepsPerSecond, [animation] { animation->step(); });
    return animation;
}

void UIViewAnimation::cancel()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_finished)
        return;
    // Invalidating lets the loop release the animation: it stays for this call.
    const auto keep = shared_from_this();
    m_finished = true;
    m_timer->invalidate();
    auto completion = std::move(m_completion);
    if (completion)
        completion(false);
}

void UIViewAnimation::step()
{
    if (m_finished)
        return;
    const double elapsed = m_loop.clock().now() - m_startTime;
    const bool done = elapsed >= m_duration;
    if (UIView* view = m_view.get()) {
        if (!m_from)
            m_from = Start { view->alpha(), view->frame(), view->transform(), view->backgroundColor() };
        float t = 1;
        if (!done && m_duration > 0)
            t = m_spring ? float(m_spring->progress(elapsed, m_duration))
                         : float(std::clamp(elapsed / m_duration, 0.0, 1.0));
        if (m_targets.alpha)
            view->setAlpha(mix(m_from->alpha, *m_targets.alpha, t));
        if (m_targets.frame) {
            const CGRect a = m_from->frame;
            const CGRect b = *m_targets.frame;
            view->setFrame(
                { mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.width, b.width, t), mix(a.height, b.height, t) });
        }
        if (m_targets.transform) {
            const CGAffineTransform a = m_from->transform;
            const CGAffineTransform b = *m_targets.transform;
            view->setTransform({ mix(a.a, b.a, t), mix(a.b, b.b, t), mix(a.c, b.c, t), mix(a.d, b.d, t),
                mix(a.tx, b.tx, t), mix(a.ty, b.ty, t) });
        }
        if (m_targets.backgroundColor) {
            const UIColor a = m_from->backgroundColor;
            const UIColor b = *m_targets.backgroundColor;
            view->setBackgroundColor(
                { mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t), mix(a.alpha, b.alpha, t) });
        }
    }
    if (!done)
        return;
    m_finished = true;
    m_timer->invalidate();
    auto completion = std::move(m_completion);
    if (completion)
        completion(m_view.get() != nullptr);
}

} // namespace vorel
