// Who keeps an animation: its loop, while it runs, and no longer.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorel {
namespace {

// Runs one animation per way of ending, each with a clock, loop and view of its own, and checks
// through weak pointers that nothing holds it afterwards.
TEST(UIViewAnimationLifetime, TheLoopLetsGoWhenItEndsIsCancelledOrGoes)
{
    enum class End { Finishes, Cancelled, LoopGoes };
    struct Case {
        const char* name;
        End end;
        // Whether the completion runs, exactly once, or not at all.
        bool completes;
    };
    const Case cases[] = {
        { "finishes", End::Finishes, true },
        { "cancelled", End::Cancelled, true },
        { "loop goes while it runs", End::LoopGoes, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto loop = std::make_unique<RunLoop>(clock);
        UIView view({ 0, 0, 10, 10 });
        // What the completion holds goes with the animation.
        auto captured = std::make_shared<int>(0);
        // The only strong reference moves into the completion, so this expires just when the
        // completion itself is destroyed.
        std::weak_ptr<int> capturedWatch = captured;
        int completions = 0;
        // Keeping only a weak pointer drops the returned reference at the end of the statement,
        // which leaves the loop as owner.
        std::weak_ptr<UIViewAnimation> watch = UIViewAnimation::animate(*loop, view, 1.0, 0, { .alpha = 0.0f },
            [&completions, captured = std::move(captured)](bool) { ++completions; });
        clock.advance(0.5);
        loop->runUntilIdle();
        ASSERT_FALSE(watch.expired()) << "the loop keeps a running animation";
        switch (c.end) {
        case End::Finishes:
            // This brings the clock to 1.5, past the duration of 1.0.
            clock.advance(1);
            loop->runUntilIdle();
            break;
        case End::Cancelled:
            // The temporary from lock() keeps the animation alive during the call and lets go at
            // the semicolon, before the checks.
            watch.lock()->cancel();
            break;
        case End::LoopGoes:
            loop.reset();
            break;
        }
        EXPECT_TRUE(watch.expired());
        EXPECT_TRUE(capturedWatch.expired());
        EXPECT_EQ(c.completes ? 1 : 0, completions);
    }
}

TEST(UIViewAnimationLifetime, AnAnimationKeptByItsCallerMayOutliveItsLoop)
{
    ManualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    UIView view({ 0, 0, 10, 10 });
    int completions = 0;
    auto animation = UIViewAnimation::animate(*loop, view, 1.0, 0, { .alpha = 0.0f }, [&](bool) { ++completions; });
    // The loop goes first here, so cancelling has to work without it and still run the completion
    // once.
    loop.reset();
    animation->cancel();
    EXPECT_TRUE(animation->isFinished());
    EXPECT_EQ(1, completions);
    animation.reset();
}

} // namespace
} // namespace vorel
