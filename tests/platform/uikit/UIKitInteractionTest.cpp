// The view tree's behaviour beyond drawing: hit-testing, touches routed to
// the topmost window that takes them, animations on a manual clock, view
// controllers' lifecycle, presenting, navigation and tab containers, the
// bar heights, and alerts drawn as views.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/RequestProgressOverlay.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewAlertPresenter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vorel {
namespace {

// The views sit on the stack and are linked by plain pointers, so the tree does not own them. In
// root coordinates the panel covers 10 to 60 both ways, the child 15 to 25, and the overflow view
// 50 to 80, past the panel's edge.
TEST(UIViewHitTest, FindsTheDeepestViewThatTakesTouches)
{
    UIView root({ 0, 0, 100, 100 });
    UIView panel({ 10, 10, 50, 50 });
    UIView child({ 5, 5, 10, 10 });
    UIView hidden({ 30, 30, 10, 10 });
    UIView faded({ 0, 30, 10, 10 });
    UIView inert({ 30, 0, 10, 10 });
    UIView overflow({ 40, 40, 30, 30 });
    root.addSubview(&panel);
    panel.addSubview(&child);
    panel.addSubview(&hidden);
    panel.addSubview(&faded);
    panel.addSubview(&inert);
    panel.addSubview(&overflow);
    hidden.setHidden(true);
    // Almost but not quite transparent: a view need not reach alpha 0 to be passed over.
    faded.setAlpha(0.005f);
    inert.setUserInteractionEnabled(false);
    // Each point is in root coordinates. For example { 12, 40 } is { 2, 30 } in the panel, on the
    // faded view's top edge, and still yields the panel, because a skipped view leaves the touch
    // to what lies behind it.
    struct {
        CGPoint point;
        UIView* expected;
        const char* what;
    } rows[] = {
        { { 17, 17 }, &child, "the child over its superview" },
        { { 12, 40 }, &panel, "the faded view passed over: its superview" },
        { { 45, 45 }, &panel, "the hidden view passed over" },
        { { 45, 15 }, &panel, "the view without interaction passed over" },
        { { 65, 65 }, &overflow, "a subview outside its superview, not clipped" },
        { { 95, 95 }, &root, "the root itself" },
        { { 105, 5 }, nullptr, "outside everything" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.expected, root.hitTest(row.point));
    }
    // With masksToBounds the panel's own bounds limit its subviews too: { 65, 65 } is inside the
    // overflow view but past the panel's edge at 60, so only the root is left to take it.
    CALayerStyle clipped;
    clipped.masksToBounds = true;
    panel.setLayer(clipped);
    EXPECT_EQ(&root, root.hitTest({ 65, 65 })) << "a clipped subview takes no touch outside its superview";
    // Scaling works about the view's centre, { 65, 65 } in the root. Half of 30 is 15 points, so
    // the view now covers 57.5 to 72.5: { 52, 52 } falls through to the panel, while the centre
    // still hits.
    overflow.setTransform(CGAffineTransform::makeScale(0.5f, 0.5f));
    // Clipping is switched off again; otherwise { 65, 65 } would miss the overflow view whatever
    // its transform.
    panel.setLayer({});
    EXPECT_EQ(&panel, root.hitTest({ 52, 52 })) << "the scaled view no longer covers its frame's corner";
    EXPECT_EQ(&overflow, root.hitTest({ 65, 65 }));
    // A view shrunk to nothing (a map that cannot be undone) shows nothing and takes no touch, anywhere.
    for (const CGAffineTransform flat : { CGAffineTransform::makeScale(0, 0), CGAffineTransform::makeScale(1, 0) }) {
        // Both scales have a zero determinant, so a point cannot be mapped back into the view. The
        // second is flat in one direction only, and the child is tested as well to show that a
        // flattened sibling does not disturb the rest of the search.
        overflow.setTransform(flat);
        EXPECT_EQ(&root, root.hitTest({ 65, 65 }));
        EXPECT_EQ(&child, root.hitTest({ 17, 17 }));
    }
}

// Inner scopes end the windows' lives at chosen moments, since it is a window's destruction that
// hands the key on. The windows are stacked in order of creation here, so the one hidden above the
// game is the first candidate and must be skipped while it is hidden.
TEST(UIApplicationWindows, TheKeyPassesToTheTopmostShownWindowWhenTheKeyWindowGoes)
{
    UIApplication& application = UIApplication::sharedApplication();
    UIWindow game { { 0, 0, 320, 480 } };
    game.makeKeyAndVisible();
    UIWindow hiddenAbove { { 0, 0, 320, 480 } };
    hiddenAbove.setHidden(true);
    {
        UIWindow login { { 0, 0, 320, 480 } };
        login.makeKeyAndVisible();
        EXPECT_EQ(&login, application.keyWindow());
        // The sign-in ends: its window hides, then goes.
        login.setHidden(true);
    }
    EXPECT_EQ(&game, application.keyWindow()) << "the hidden window above is passed over";
    {
        UIWindow alert { { 0, 0, 320, 480 } };
        alert.makeKeyAndVisible();
        // Shown while the alert still holds the key: showing a window this way does not make it
        // key, but it becomes the topmost candidate once the alert goes.
        hiddenAbove.setHidden(false);
    }
    EXPECT_EQ(&hiddenAbove, application.keyWindow()) << "the topmost shown window";
    // Hiding the key window does not by itself move the key. The next window comes and goes
    // without ever being made key, so the hidden window still holds it afterwards.
    hiddenAbove.setHidden(true);
    {
        UIWindow other { { 0, 0, 320, 480 } };
    }
    EXPECT_EQ(&hiddenAbove, application.keyWindow()) << "a window that was not key takes nothing with it";
}

// The SDK's window covers the right half of the game's, from x = 100. In window coordinates its
// button spans 110 to 160 by 10 to 40, and its text field 110 to 190 by 50 to 80.
TEST(UIApplicationTouches, GoToTheTopmostWindowThatTakesThemElseToTheGame)
{
    UIWindow game({ 0, 0, 200, 100 });
    UIWindow sdk({ 100, 0, 100, 100 });
    UIButton button({ 10, 10, 50, 30 });
    int taps = 0;
    button.setTouchUpInside([&](UIButton&) { ++taps; });
    UITextField field({ 10, 50, 80, 30 });
    sdk.addSubview(&button);
    sdk.addSubview(&field);
    UIApplication& application = UIApplication::sharedApplication();

    // sendTouches returns the touches that no view took and that are left for the game. One touch
    // in the result therefore means the game gets it, and an empty result means a view consumed
    // it.
    auto send = [&](UITouchPhase phase, CGPoint point, int64_t id = 1) {
        return application.sendTouches(phase, { { id, point, 0 } }, &game);
    };
    EXPECT_EQ(1u, send(UITouchPhase::Began, { 20, 20 }).size()) << "outside the SDK's window: the game's";
    EXPECT_EQ(1u, send(UITouchPhase::Ended, { 20, 20 }).size());

    // This touch is bound to the button when it begins. The later move to { 190, 90 } is outside
    // the button and is still not offered to the game; the button only loses its highlight and, on
    // release there, its tap.
    EXPECT_TRUE(send(UITouchPhase::Began, { 120, 20 }).empty());
    EXPECT_TRUE(button.isHighlighted());
    EXPECT_TRUE(send(UITouchPhase::Moved, { 190, 90 }).empty()) << "a touch keeps its view";
    EXPECT_FALSE(button.isHighlighted()) << "dragged out of the button";
    EXPECT_TRUE(send(UITouchPhase::Ended, { 190, 90 }).empty());
    EXPECT_EQ(0, taps) << "released outside: no tap";
    send(UITouchPhase::Began, { 130, 25 });
    send(UITouchPhase::Ended, { 130, 25 });
    EXPECT_EQ(1, taps);

    // { 150, 60 } is { 50, 60 } in the SDK's window, inside the field and below the button.
    send(UITouchPhase::Began, { 150, 60 });
    send(UITouchPhase::Ended, { 150, 60 });
    EXPECT_TRUE(field.isFirstResponder()) << "a click on a text field starts editing";
    field.resignFirstResponder();

    sdk.setHidden(true);
    EXPECT_EQ(1u, send(UITouchPhase::Began, { 130, 25 }).size()) << "a hidden window takes nothing";
    // Ends the touch that has just begun, because the application object is shared and outlives
    // this test's windows.
    send(UITouchPhase::Cancelled, { 130, 25 });
}

// Both touches end in one call, and handling the first destroys the view that the second is bound
// to. The application must therefore check each view again just before delivery, not collect plain
// pointers up front and trust them through the loop.
TEST(UIApplicationTouches, AViewFreedByAnEarlierViewsActionTakesNoMore)
{
    UIWindow window({ 0, 0, 200, 100 });
    UIButton close({ 10, 10, 50, 30 });
    window.addSubview(&close);
    auto screen = std::make_unique<UIView>(CGRect { 100, 0, 100, 100 });
    auto other = std::make_unique<UIButton>(CGRect { 10, 10, 50, 30 });
    screen->addSubview(other.get());
    window.addSubview(screen.get());
    int closed = 0;
    int otherTaps = 0;
    // The button goes before the screen that contains it. The close button itself hangs on the
    // window, not on that screen, so it survives its own action.
    close.setTouchUpInside([&](UIButton&) {
        ++closed;
        other.reset();
        screen.reset();
    });
    other->setTouchUpInside([&](UIButton&) { ++otherTaps; });

    // Two fingers lifted together: the close button's first, as it was touched first.
    UIApplication& application = UIApplication::sharedApplication();
    const std::vector<UITouch> fingers { { 1, { 20, 20 }, 0 }, { 2, { 120, 20 }, 0 } };
    EXPECT_TRUE(application.sendTouches(UITouchPhase::Began, fingers, nullptr).empty());
    // The second finger has lost its view, yet the result is still empty: a touch taken when it
    // began is not passed to the game afterwards.
    EXPECT_TRUE(application.sendTouches(UITouchPhase::Ended, fingers, nullptr).empty());
    EXPECT_EQ(1, closed);
    EXPECT_EQ(0, otherTaps) << "the freed button is passed over";
}

// The animation runs for 2 seconds after a 0.3 second delay, and only moves when the clock is
// advanced and the loop is run; neither step alone changes the view.
TEST(UIViewAnimation, MovesValuesOnTheClockAndCompletesOnce)
{
    ManualClock clock;
    RunLoop loop(clock);
    UIView view({ 0, 0, 10, 10 });
    int completions = 0;
    bool finishedFlag = false;
    UIViewAnimation::animate(loop, view, 2.0, 0.3, { .alpha = 0.0f }, [&](bool finished) {
        ++completions;
        finishedFlag = finished;
    });
    loop.runUntilIdle();
    EXPECT_EQ(1.0f, view.alpha()) << "nothing moves during the delay";
    // At 1.3 s the animation is one second in: (1.3 - 0.3) / 2 = 0.5 of the way, so alpha has gone
    // from 1 to 0.5.
    clock.advance(1.3);
    loop.runUntilIdle();
    EXPECT_NEAR(0.5f, view.alpha(), 0.01f);
    EXPECT_EQ(0, completions);
    // The total of 2.31 s lies just past the end at 2.3 s. The last value is compared exactly, so
    // the target itself must be set and not a value close to it.
    clock.advance(1.01);
    loop.runUntilIdle();
    EXPECT_EQ(0.0f, view.alpha());
    EXPECT_EQ(1, completions);
    EXPECT_TRUE(finishedFlag);
    // More time must not run the completion again.
    clock.advance(5);
    loop.runUntilIdle();
    EXPECT_EQ(1, completions);

    // The view goes first: the completion still runs, once, when the time comes.
    auto gone = std::make_unique<UIView>(CGRect { 0, 0, 5, 5 });
    int lateCompletions = 0;
    // Starts as true so that the false checked at the end can only have come from the completion.
    bool lateFinished = true;
    UIViewAnimation::animate(loop, *gone, 1.0, 0, { .frame = CGRect { 5, 5, 5, 5 } }, [&](bool finished) {
        ++lateCompletions;
        lateFinished = finished;
    });
    // The loop has not run since the animation was created, and still half a second counts as half
    // the way, x = 2.5 of 5. Time is measured from the call to animate, not from the first step.
    clock.advance(0.5);
    loop.runUntilIdle();
    EXPECT_EQ(2.5f, gone->frame().x);
    // Freed halfway through. The animation must notice this and stop writing to the view, but it
    // keeps its place on the clock.
    gone.reset();
    // 0.9 s in all, short of the one second duration: losing the view does not bring the
    // completion forward. The next advance, to 1.1 s, does reach it.
    clock.advance(0.4);
    loop.runUntilIdle();
    EXPECT_EQ(0, lateCompletions);
    clock.advance(0.2);
    loop.runUntilIdle();
    clock.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(1, lateCompletions);
    EXPECT_FALSE(lateFinished);
}

// Each case is read at half its duration, where every component must be midway between its own
// ends, and once more just after the end.
TEST(UIViewAnimation, MovesTheBackgroundColourComponentByComponent)
{
    struct Case {
        const char* name;
        UIColor from;
        UIColor to;
        double duration;
        UIColor halfway;
    };
    // In the last row red falls while green rises, blue goes from 0.2 to 0.6 and so passes 0.4,
    // and alpha goes from 1 to 0.5 by way of 0.75. One factor applied to the whole colour could
    // not give these values.
    const Case cases[] = {
        { "dims", UIColor::clearColor(), { 0, 0, 0, 0.5f }, 0.5, { 0, 0, 0, 0.25f } },
        { "clears", { 0, 0, 0, 0.5f }, UIColor::clearColor(), 0.3, { 0, 0, 0, 0.25f } },
        { "each channel its own way", { 1, 0, 0.2f, 1 }, { 0, 1, 0.6f, 0.5f }, 1.0, { 0.5f, 0.5f, 0.4f, 0.75f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        RunLoop loop(clock);
        UIView view({ 0, 0, 10, 10 });
        view.setBackgroundColor(c.from);
        bool finishedFlag = false;
        UIViewAnimation::animate(
            loop, view, c.duration, 0, { .backgroundColor = c.to }, [&](bool finished) { finishedFlag = finished; });
        loop.runUntilIdle();
        clock.advance(c.duration / 2);
        loop.runUntilIdle();
        const UIColor half = view.backgroundColor();
        EXPECT_NEAR(c.halfway.red, half.red, 0.01f);
        EXPECT_NEAR(c.halfway.green, half.green, 0.01f);
        EXPECT_NEAR(c.halfway.blue, half.blue, 0.01f);
        EXPECT_NEAR(c.halfway.alpha, half.alpha, 0.01f);
        EXPECT_FALSE(finishedFlag);
        // The extra 0.02 s carries the clock clearly past the end, so rounding in the two halves
        // cannot leave it just short.
        clock.advance(c.duration / 2 + 0.02);
        loop.runUntilIdle();
        // Exact, unlike the halfway check: the finished animation leaves the target colour itself.
        EXPECT_EQ(c.to, view.backgroundColor());
        EXPECT_TRUE(finishedFlag);
    }
}

// A long move is cancelled partway and a short one is started on the same view. The cancelled one
// must report once, as unfinished, and must not write to the frame again.
TEST(UIViewAnimation, CancelledStopsWhereItIsAndANewerOneTakesOver)
{
    ManualClock clock;
    RunLoop loop(clock);
    UIView view({ 0, 0, 10, 10 });
    int completions = 0;
    bool finishedFlag = true;
    auto slow
        = UIViewAnimation::animate(loop, view, 2.0, 0, { .frame = CGRect { 200, 0, 10, 10 } }, [&](bool finished) {
              ++completions;
              finishedFlag = finished;
          });
    loop.runUntilIdle();
    clock.advance(0.5);
    loop.runUntilIdle();
    // Movement is even over time: 0.5 s of 2 s is a quarter, and a quarter of 200 is 50.
    EXPECT_FLOAT_EQ(50, view.frame().x);
    // The completion runs inside cancel, before it returns, so the count can be checked without
    // running the loop.
    slow->cancel();
    EXPECT_EQ(1, completions);
    EXPECT_FALSE(finishedFlag);
    EXPECT_TRUE(slow->isFinished());
    // A short move started now ends where it was sent, although the
    // cancelled one would have ended later.
    UIViewAnimation::animate(loop, view, 0.1, 0, { .frame = CGRect { 0, 0, 10, 10 } });
    // Thirty steps of 0.1 s add up to 3 s, well past the 2 s at which the cancelled move would
    // have put the view at x = 200.
    for (int step = 0; step < 30; ++step) {
        clock.advance(0.1);
        loop.runUntilIdle();
    }
    EXPECT_EQ(0, view.frame().x);
    // Cancelling a finished animation does nothing; in particular the completion is not called
    // twice.
    slow->cancel();
    EXPECT_EQ(1, completions);
}

TEST(UIViewAnimation, ASpringOvershootsSwingsBackAndSettlesAsTheDurationEnds)
{
    // A card dropped in from 600 points above its place, its offset read at
    // times into the animation (reference values of the damped spring that
    // comes to rest at the end).
    struct Sample {
        double time;
        float offset;
    };
    // Each row gives the spring's damping and starting push, the duration, the offsets to expect
    // and the overshoot. An overshoot of 0 means the card must stay short of its place in every
    // sample.
    struct {
        UIViewSpring spring;
        double duration;
        std::vector<Sample> samples;
        float overshoot;
        const char* what;
    } cases[] = {
        { { 0.6f, 0.8f }, 0.5,
            { { 0.05, -341.28f }, { 0.1, -50.79f }, { 0.15, 53.22f }, { 0.2, 42.74f }, { 0.3, -3.64f },
                { 0.35, -4.89f }, { 0.49, 0.51f } },
            56.9f, "damping 0.6 with a push: overshoots by a tenth, swings back, settles" },
        { { 0.75f, 0 }, 0.3, { { 0.05, -260.83f }, { 0.1, -20.83f }, { 0.15, 16.89f }, { 0.25, 0.36f } }, 17.0f,
            "damping 0.75: a smaller overshoot" },
        { { 1, 0 }, 0.5, { { 0.05, -458.36f }, { 0.1, -269.45f }, { 0.25, -33.31f }, { 0.49, -0.71f } }, 0,
            "damping 1: comes in without overshooting" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock;
        RunLoop loop(clock);
        UIView card({ 0, 0, 300, 270 });
        // The card keeps its frame and is displaced only by its transform, so ty is the distance
        // from its place: -600 at the start, positive when it has swung past.
        card.setTransform(CGAffineTransform::makeTranslation(0, -600));
        int completions = 0;
        UIViewAnimation::animate(loop, card, c.duration, 0, c.spring, { .transform = CGAffineTransform {} },
            [&](bool finished) { completions += finished; });
        loop.runUntilIdle();
        double now = 0;
        // Starts at the drop height, the lowest value expected, so the maximum is taken over the
        // samples alone.
        float furthest = -600;
        for (const Sample& sample : c.samples) {
            // Sample times count from the start while the clock takes steps, so only the
            // difference is advanced: from 0.05 to 0.1 is a step of 0.05.
            clock.advance(sample.time - now);
            now = sample.time;
            loop.runUntilIdle();
            EXPECT_NEAR(sample.offset, card.transform().ty, 0.5f) << "at " << sample.time << " s";
            furthest = std::max(furthest, card.transform().ty);
            EXPECT_EQ(0, completions);
        }
        // The furthest sample need not fall on the peak, hence the wide tolerance. In the first
        // case the samples reach 53.22 against a peak of 56.9, a difference of 3.68.
        if (c.overshoot > 0)
            EXPECT_NEAR(c.overshoot, furthest, 4.0f) << "the furthest sampled swing past the place";
        else
            EXPECT_LT(furthest, 0.0f);
        clock.advance(c.duration - now);
        loop.runUntilIdle();
        EXPECT_EQ(0, card.transform().ty) << "at rest in its place";
        EXPECT_EQ(1, completions);
    }
}

// Writes each lifecycle call into a log shared between controllers, prefixed with its name, so
// that a test can compare the order of calls across several screens. The animated flags are
// dropped, and the base class's methods are not called.
class RecordingController : public UIViewController {
public:
    explicit RecordingController(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void viewDidLoad() override { m_log.push_back(m_name + ".load"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }
    void viewDidLayoutSubviews() override { m_log.push_back(m_name + ".layout"); }

private:
    // A reference, so the log must outlive the controller. The tests declare the log before their
    // controllers, which means it is destroyed after them.
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(UIViewController, LoadsAppearsPresentsAndDismisses)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    std::vector<std::string> log;
    UIWindow window({ 0, 0, 320, 480 });
    auto root = std::make_shared<RecordingController>(log, "root");
    // Setting the root loads it and makes it appear within the call, and no layout is recorded at
    // this point.
    window.setRootViewController(root.get());
    EXPECT_EQ((std::vector<std::string> { "root.load", "root.willAppear", "root.didAppear" }), log);
    // Cleared so that the comparison below starts with the sheet. It also proves that the root
    // gets no disappear calls while it is covered.
    log.clear();

    auto sheet = std::make_shared<RecordingController>(log, "sheet");
    bool shown = false;
    // Although animated is true, the completion has run by the time the call returns; no run loop
    // is turned here.
    root->presentViewController(sheet, true, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(sheet.get(), root->presentedViewController());
    // The sheet's view is added to the window itself, beside the root's view and not inside it,
    // and fills the window.
    EXPECT_EQ(&window, sheet->view()->superview());
    EXPECT_EQ(window.bounds(), sheet->view()->frame());
    bool dismissed = false;
    // The sheet presents nothing, so the call on it closes the sheet itself and clears the root's
    // link to it.
    sheet->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(nullptr, root->presentedViewController());
    EXPECT_EQ(nullptr, sheet->view()->superview());
    EXPECT_EQ((std::vector<std::string> { "sheet.load", "sheet.willAppear", "sheet.layout", "sheet.didAppear",
                  "sheet.willDisappear", "sheet.didDisappear" }),
        log);
    // The window keeps a plain pointer to its root, and the controller, declared later, is
    // destroyed first, so the window must let go of it here.
    window.setRootViewController(nullptr);
}

// Three levels are nested: the root presents the tab bar controller, which contains the navigation
// controller, which contains the screen. Dismissing from a contained controller has to climb to
// the nearest one that was presented.
TEST(UIViewController, AChildThatPresentsNothingClosesThePresentedContainerItLiesIn)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    std::vector<std::string> log;
    UIWindow window({ 0, 0, 320, 480 });
    auto root = std::make_shared<RecordingController>(log, "root");
    window.setRootViewController(root.get());
    auto screen = std::make_shared<RecordingController>(log, "screen");
    auto navigation = std::make_shared<UINavigationController>(screen);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({ navigation });
    root->presentViewController(tabs, false);
    ASSERT_EQ(tabs.get(), root->presentedViewController());

    bool done = false;
    // The navigation controller was not presented and presents nothing, so the request passes to
    // the tab bar controller around it, and that is what leaves the window.
    navigation->dismissViewController(true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(nullptr, root->presentedViewController()) << "the presented tab bar closes";
    EXPECT_EQ(nullptr, tabs->view()->superview());

    // Nothing presented around it: only the completion runs.
    auto alone = std::make_shared<UINavigationController>(std::make_shared<RecordingController>(log, "alone"));
    // Reset, as the dismissal above has already set it.
    done = false;
    alone->viewControllers().front()->dismissViewController(false, [&] { done = true; });
    EXPECT_TRUE(done);
    window.setRootViewController(nullptr);
}

TEST(UINavigationController, PushesAndPopsUnderItsBar)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    // The insets belong to the shared application and decide the bar heights, so they are set here
    // and not assumed from an earlier test. With none, the screen gets 480 - 64 = 416 points.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    std::vector<std::string> log;
    auto first = std::make_shared<RecordingController>(log, "first");
    first->setTitle("首页");
    auto navigation = std::make_shared<UINavigationController>(first);
    UIView* container = navigation->view();
    EXPECT_EQ(first.get(), navigation->topViewController());
    EXPECT_EQ((CGRect { 0, 64, 320, 416 }), first->view()->frame()) << "below a 64-point bar";
    EXPECT_EQ("首页", navigation->navigationBar().titleLabel().text());

    auto second = std::make_shared<RecordingController>(log, "second");
    log.clear();
    navigation->pushViewController(second, true);
    EXPECT_EQ(second.get(), navigation->topViewController());
    // viewIfLoaded reads the view without loading it, so the check cannot itself create the view
    // it asks about.
    EXPECT_EQ(nullptr, first->viewIfLoaded()->superview());
    EXPECT_EQ(container, second->view()->superview());
    EXPECT_EQ(navigation.get(), second->navigationController());
    // The old screen has fully gone before the new one is even loaded. Layout comes between the
    // two appear calls, so a screen knows its size by viewDidAppear.
    EXPECT_EQ((std::vector<std::string> { "first.willDisappear", "first.didDisappear", "second.load",
                  "second.willAppear", "second.layout", "second.didAppear" }),
        log);
    // The popped controller is handed back to the caller. With only the root left, a further pop
    // changes nothing and returns null.
    EXPECT_EQ(second, navigation->popViewController(true));
    EXPECT_EQ(nullptr, navigation->popViewController(true)) << "the root stays";
    // Without the bar the screen takes the whole height, starting at y = 0.
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), first->view()->frame());
}

// A screen that names itself and its back button in viewDidLoad, as the
// SDK's screens do.
class SelfNamingController : public UIViewController {
public:
    explicit SelfNamingController(std::string title)
        : m_title(std::move(title))
    {
    }
    void viewDidLoad() override
    {
        // The title is known only once the view has loaded, so a bar that reads the item before
        // that would show nothing.
        navigationItem().setTitle(m_title);
        auto back = std::make_shared<UIBarButtonItem>();
        // The item only points at the view, which is a member of this controller; the controller
        // must stay alive as long as a bar shows it.
        back->customView = &m_back;
        navigationItem().setLeftBarButtonItem(std::move(back));
    }
    UIView& back() { return m_back; }

private:
    std::string m_title;
    UIView m_back { CGRect { 0, 0, 25, 25 } };
};

// The bar has to be filled after the screen's viewDidLoad, both for the root and for a pushed
// screen. The custom back view is checked through its superview, which must be the bar itself.
TEST(UINavigationController, TheBarShowsWhatTheScreenNamesWhenItLoads)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    auto root = std::make_shared<SelfNamingController>("福利");
    auto navigation = std::make_shared<UINavigationController>(root);
    navigation->view()->layoutIfNeeded();
    EXPECT_EQ("福利", navigation->navigationBar().titleLabel().text()) << "the root screen";
    EXPECT_EQ(&navigation->navigationBar(), root->back().superview());

    auto pushed = std::make_shared<SelfNamingController>("礼包");
    navigation->pushViewController(pushed, false);
    EXPECT_EQ("礼包", navigation->navigationBar().titleLabel().text()) << "a pushed screen";
    EXPECT_EQ(&navigation->navigationBar(), pushed->back().superview());
    // Popping must restore the earlier screen's title, although its viewDidLoad does not run
    // again.
    navigation->popViewController(false);
    EXPECT_EQ("福利", navigation->navigationBar().titleLabel().text());
}

TEST(UITabBarController, HidesItsBarUnderAScreenPushedWithoutIt)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    std::vector<std::string> log;
    auto navigation = std::make_shared<UINavigationController>(std::make_shared<RecordingController>(log, "home"));
    UITabBarController tabs;
    tabs.setViewControllers({ navigation });
    tabs.view()->layoutIfNeeded();
    EXPECT_FALSE(tabs.tabBar().isHidden());

    auto detail = std::make_shared<RecordingController>(log, "detail");
    // The flag sits on the pushed screen, but it is the tab bar controller around the navigation
    // controller that has to act on it, so its view is laid out before the result is read.
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, false);
    tabs.view()->layoutIfNeeded();
    EXPECT_TRUE(tabs.tabBar().isHidden()) << "the pushed screen has the whole height";
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), navigation->view()->frame());

    navigation->popViewController(false);
    tabs.view()->layoutIfNeeded();
    EXPECT_FALSE(tabs.tabBar().isHidden()) << "back on the root screen";
    // With the bar back, 49 points are taken from the bottom again: 480 - 49 = 431.
    EXPECT_EQ((CGRect { 0, 0, 320, 431 }), navigation->view()->frame());
}

// A normal screen lies between the bars: 480 - 49 = 431 for the navigation controller, less 64 for
// its own bar, leaves 367. A screen extended to all edges makes both containers give up that space
// while their bars stay visible.
TEST(UITabBarController, AScreenLaidOutUnderTheBarsRunsUnderBoth)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    std::vector<std::string> log;
    auto home = std::make_shared<RecordingController>(log, "home");
    auto navigation = std::make_shared<UINavigationController>(home);
    UITabBarController tabs;
    tabs.setViewControllers({ navigation });
    tabs.view()->layoutIfNeeded();
    EXPECT_EQ((CGRect { 0, 0, 320, 431 }), navigation->view()->frame()) << "above the tab bar";
    EXPECT_EQ((CGRect { 0, 64, 320, 367 }), home->view()->frame()) << "between the bars";

    auto whole = std::make_shared<RecordingController>(log, "whole");
    whole->setEdgesForExtendedLayout(UIRectEdgeAll);
    navigation->pushViewController(whole, false);
    tabs.view()->layoutIfNeeded();
    EXPECT_FALSE(tabs.tabBar().isHidden());
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), navigation->view()->frame()) << "under the tab bar";
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), whole->view()->frame()) << "under the navigation bar";
    // Guards the order check below: the container must hold at least the screen and the bar.
    // Subviews are drawn from front() to back(), so the first lies lowest and the last on top.
    ASSERT_GE(navigation->view()->subviews().size(), 2u);
    EXPECT_EQ(whole->view(), navigation->view()->subviews().front()) << "the bar is drawn over the screen";
    EXPECT_EQ(&tabs.tabBar(), tabs.view()->subviews().back()) << "the tab bar is drawn over the screen";

    // The extended layout belongs to the pushed screen alone, so going back must shrink both
    // frames again.
    navigation->popViewController(false);
    tabs.view()->layoutIfNeeded();
    EXPECT_EQ((CGRect { 0, 0, 320, 431 }), navigation->view()->frame());
    EXPECT_EQ((CGRect { 0, 64, 320, 367 }), home->view()->frame());
}

TEST(UITabBarController, ShowsOneScreenAboveItsTabBar)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    // The insets are given as top, left, bottom, right. The bottom 34 is added to the bar's 49 for
    // a height of 83, which puts its top at 480 - 83 = 397; the top 44 does not move the screen,
    // which still starts at y = 0.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 44, 0, 34, 0 });
    std::vector<std::string> log;
    auto home = std::make_shared<RecordingController>(log, "home");
    home->setTitle("首页");
    auto gifts = std::make_shared<RecordingController>(log, "gifts");
    gifts->setTitle("礼包");
    UITabBarController tabs;
    tabs.setViewControllers({ home, gifts });
    tabs.view();
    EXPECT_EQ((CGRect { 0, 397, 320, 83 }), tabs.tabBar().frame());
    EXPECT_EQ((CGRect { 0, 0, 320, 397 }), home->view()->frame());
    ASSERT_EQ(2u, tabs.tabButtons().size());
    // Choosing a tab swaps the views: the old screen's view leaves the tree and the new one takes
    // its place in the container.
    tabs.tabButtons()[1]->tap();
    EXPECT_EQ(1u, tabs.selectedIndex());
    EXPECT_EQ(nullptr, home->view()->superview());
    EXPECT_EQ(tabs.view(), gifts->view()->superview());
    EXPECT_TRUE(tabs.tabButtons()[1]->isSelected());
    // Put back, since the insets are shared with the tests that follow.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
}

TEST(UITabBarController, ShowsItemPicturesTheTintAndTheBarPictures)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    std::vector<std::string> log;
    auto home = std::make_shared<RecordingController>(log, "home");
    home->setTitle("screen title");
    const auto grey = UIImage::imageWithColor({ 0.5f, 0.5f, 0.5f, 1 });
    const auto blue = UIImage::imageWithColor({ 0, 0, 1, 1 });
    // The item carries its own title and two pictures, normal and selected. The second controller
    // sets no item, so its button has to fall back on the screen's title.
    home->tabBarItem() = { "我的", grey, blue };
    auto other = std::make_shared<RecordingController>(log, "other");
    other->setTitle("其他");
    UITabBarController tabs;
    // Set before there are any controllers, and changed again after the buttons exist, so the
    // colour must reach both new buttons and those already made.
    tabs.setTintColor({ 1, 0, 0, 1 });
    tabs.setViewControllers({ home, other });
    tabs.setBackgroundImage(UIImage::imageWithColor({ 1, 1, 1, 1 }));
    tabs.setShadowImage(UIImage::imageWithColor({ 0.9f, 0.9f, 0.9f, 1 }));
    tabs.view()->layoutIfNeeded();
    const auto& buttons = tabs.tabButtons();
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ("我的", buttons[0]->title()) << "the item's title before the screen's";
    EXPECT_EQ("其他", buttons[1]->title());
    EXPECT_EQ(grey.get(), buttons[0]->imageForState(UIControlStateNormal));
    EXPECT_EQ(blue.get(), buttons[0]->imageForState(UIControlStateSelected));
    EXPECT_EQ((UIColor { 1, 0, 0, 1 }), buttons[0]->titleColorForState(UIControlStateSelected));
    tabs.setTintColor({ 0, 1, 0, 1 });
    EXPECT_EQ((UIColor { 0, 1, 0, 1 }), buttons[1]->titleColorForState(UIControlStateSelected));
    ASSERT_NE(nullptr, tabs.backgroundImage());
    ASSERT_NE(nullptr, tabs.shadowImage());
    // The background lies under the buttons over the whole bar; the shadow along its top.
    ASSERT_FALSE(tabs.tabBar().subviews().empty());
    // The first subview is drawn first, so the background must be at the front of the list to lie
    // beneath the buttons.
    auto* background = dynamic_cast<UIImageView*>(tabs.tabBar().subviews().front());
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(tabs.tabBar().bounds(), background->frame());
    bool shadowFound = false;
    // The shadow's place in the list is left open, so it is found by its picture and then checked
    // to be a one-point line across the top.
    for (UIView* child : tabs.tabBar().subviews()) {
        auto* picture = dynamic_cast<UIImageView*>(child);
        if (picture && picture->image() == tabs.shadowImage()) {
            shadowFound = true;
            EXPECT_EQ((CGRect { 0, 0, 320, 1 }), picture->frame());
        }
    }
    EXPECT_TRUE(shadowFound);
}

// An inset of 21 gives the same heights as 34, so the gap is a fixed amount and not the inset
// itself. With a gap the tab bar grows from 49 to 83, by exactly 34, and the top bar from 64 to
// 88.
TEST(UIBarMetrics, DependOnTheBottomSafeAreaInset)
{
    struct {
        float bottomInset;
        float top, tab, gap;
    } rows[] = { { 34, 88, 83, 34 }, { 0, 64, 49, 0 }, { 21, 88, 83, 34 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bottomInset);
        UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 0, row.bottomInset, 0 });
        const UIBarMetrics metrics = UIBarMetrics::current();
        EXPECT_EQ(row.top, metrics.topBarHeight);
        EXPECT_EQ(row.tab, metrics.tabBarHeight);
        EXPECT_EQ(row.gap, metrics.bottomGap);
    }
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
}

TEST(ViewAlertPresenter, ShowsAlertsAsViewsThatTakeTouchesAndText)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 400, 300 });
    ViewAlertPresenter presenter;
    auto alert = std::make_shared<UIAlertController>("提示", "输入名字");
    std::string typed;
    alert->addTextField([](UITextField& field) { field.setPlaceholder("名字"); });
    // The handler is stored inside the alert, so capturing the shared pointer would make the alert
    // keep itself alive. The plain pointer is valid when the handler runs, because the local
    // variable still holds the alert.
    UIAlertController* raw = alert.get();
    alert->addAction({ "取消", UIAlertAction::Style::Cancel, nullptr });
    alert->addAction({ "确定", UIAlertAction::Style::Default, [&] { typed = raw->textFields()[0]->text(); } });
    presenter.presentAlert(alert, true);
    UIWindow* window = presenter.topAlertWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window, UIApplication::sharedApplication().topWindow());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());
    alert->textFields()[0]->insertText("小明");

    // The button is found by an identifier that ends in its title, so this string must change
    // together with the action's title above.
    UIView* ok = window->findViewByIdentifier("UIAlert.button.确定");
    ASSERT_TRUE(ok);
    // Touches are given in window coordinates, while the button's bounds are its own. The middle
    // is worked out before the tap, as the alert closes on release.
    const CGRect frame = ok->convertRectToWindow(ok->bounds());
    const CGPoint middle { frame.x + frame.width / 2, frame.y + frame.height / 2 };
    UIApplication& application = UIApplication::sharedApplication();
    EXPECT_TRUE(application.sendTouches(UITouchPhase::Began, { { 7, middle, 0 } }, nullptr).empty());
    EXPECT_TRUE(application.sendTouches(UITouchPhase::Ended, { { 7, middle, 0 } }, nullptr).empty());
    EXPECT_EQ(0u, presenter.shownAlertCount()) << "closed by its button";
    EXPECT_EQ("", typed) << "the handler runs from the run loop, after the tap";
    // The handler waits on the main run loop, not on one made by this test, and it can still read
    // the text field after the alert has closed.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ("小明", typed);
}

TEST(RequestProgressOverlay, CoversTheScreenTurnsAndGoes)
{
    ManualClock clock;
    RunLoop loop(clock);
    UIView screen({ 0, 0, 300, 400 });
    UIButton button({ 10, 10, 50, 50 });
    screen.addSubview(&button);
    // The loop is passed in so that the turning follows the manual clock.
    RequestProgressOverlay& overlay = RequestProgressOverlay::showAddedTo(screen, "加载中", loop);
    EXPECT_EQ(&overlay, RequestProgressOverlay::forView(&screen));
    EXPECT_EQ("加载中", overlay.label().text());
    // The point lies inside the button at 10 to 60, so any hit within the cover shows that the
    // overlay blocks the views beneath it.
    UIView* hit = screen.hitTest({ 20, 20 });
    EXPECT_TRUE(hit && hit->isDescendantOfView(&overlay.cover())) << "the screen's touches are the overlay's";
    const float before = overlay.angle();
    clock.advance(0.25);
    loop.runUntilIdle();
    // A quarter of a second turns it by a quarter circle, which makes one full turn a second.
    EXPECT_NEAR(before + M_PI / 2, overlay.angle(), 0.01);
    EXPECT_EQ(&overlay, &RequestProgressOverlay::showAddedTo(screen, "", loop)) << "one overlay per view";
    EXPECT_TRUE(RequestProgressOverlay::hideForView(screen));
    EXPECT_EQ(&button, screen.hitTest({ 20, 20 }));
    // The first hide has already removed the overlay, so the second finds none and reports false.
    EXPECT_FALSE(RequestProgressOverlay::hideForView(screen));

    auto leaving = std::make_unique<UIView>(CGRect { 0, 0, 100, 100 });
    // Kept only as an address to look up after the view is freed; the test never reads through it.
    const UIView* gone = leaving.get();
    RequestProgressOverlay::showAddedTo(*leaving, "", loop);
    leaving.reset();
    EXPECT_EQ(nullptr, RequestProgressOverlay::forView(gone)) << "the overlay went with its view";
    // Runs whatever the overlay may have left on the loop, which must not touch the view or the
    // overlay after they have gone.
    clock.advance(1);
    loop.runUntilIdle();
}

} // namespace
} // namespace vorel
