// UIViewAnimation: a view's alpha, frame, transform or background colour moved to new values
// over a duration after a delay, on a run loop's timers (and so on its
// clock: tests drive it with a ManualClock). Between the start and the end
// the values go from where they were when the delay ended, linearly or
// along a damped spring; when the clock passes delay + duration the final
// values are set and the completion runs, once. A view destroyed first ends its animation: the completion
// still runs once, at the same time, with `finished` false.
// The loop owns a running animation: it lets go of it when it ends or when
// the loop goes (then the completion runs only if it is cancelled).
// REQUIRES: main thread only.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorel {

class UIView;

struct UIViewAnimationTargets {
    std::optional<float> alpha {};
    std::optional<CGRect> frame {};
    std::optional<CGAffineTransform> transform {};
    // Each of red, green, blue and alpha moves on its own.
    std::optional<UIColor> backgroundColor {};
};

// A damped spring's timing: the values move like a mass on a spring,
// starting with `initialVelocity` (whole distances per second) and coming to
// rest when the duration ends (the swing left is then under a thousandth of
// the distance). A damping ratio below 1 overshoots and swings back, the
// less damped the more; 1 comes in without overshooting.
struct UIViewSpring {
    float dampingRatio { 1 };
    float initialVelocity { 0 };

    // How far along the values are (0 at the start, 1 at rest, above 1 while
    // overshooting) `elapsed` seconds into `duration`.
    double progress(double elapsed, double duration) const;
};

class UIViewAnimation : public std::enable_shared_from_this<UIViewAnimation> {
public:
    // The frames per second at which the values move.
    static constexpr double stepsPerSecond = 60;

    // Starts the animation; the loop keeps it until it ends. Returns it, so the
    // caller may read whether it ended (and need not keep it).
    static std::shared_ptr<UIViewAnimation> animate(RunLoop& loop, UIView& view, double duration, double delay,
        UIViewAnimationTargets targets, std::function<void(bool finished)> completion = nullptr);
    // The same along `spring`.
    static std::shared_ptr<UIViewAnimation> animate(RunLoop& loop, UIView& view, double duration, double delay,
        UIViewSpring spring, UIViewAnimationTargets targets, std::function<void(bool finished)> completion = nullptr);

    bool isFinished() const { return m_finished; }
    // Stops the animation where it is (a newer one of the same view takes
    // over): no more values are set and the completion runs now, once, with
    // `finished` false. Nothing once it has ended.
    void cancel();

private:
    struct Start {
        float alpha { 1 };
        CGRect frame;
        CGAffineTransform transform;
        UIColor backgroundColor;
    };

    UIViewAnimation(RunLoop& loop, UIView& view, double duration, double delay, UIViewAnimationTargets targets,
        std::function<void(bool)> completion);
    void step();

    RunLoop& m_loop;
    WeakPtr<UIView> m_view;
    double m_duration;
    double m_startTime;
    UIViewAnimationTargets m_targets;
    std::optional<UIViewSpring> m_spring;
    std::optional<Start> m_from;
    std::function<void(bool)> m_completion;
    std::unique_ptr<RunLoop::Timer> m_timer;
    bool m_finished { false };
};

} // namespace vorel
