/*
 * Builds a queue of closures and plays it against the running host. The chained methods append
 * steps and touch no view; run() then starts a timer whose tick() calls the current step's closure
 * until it returns true or its limit is used up. A closure may therefore run many times, and state
 * that must outlast one call sits behind a shared pointer. Steps aimed at a view ask touchPoint()
 * for a point, and tapAt(), dragAt() and wheelAtPoint() send the input, through m_input when it is
 * set and straight to UIApplication otherwise. useX() has to come before run(), because the
 * closures look at m_input as they run.
 */
#include "tests/host/PlayerScript.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XWindowImage.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <memory>
#include <utility>

namespace vorel::test {

namespace {

// Texts are compared whole, not by part. The first type that fits decides: a label with another
// text is not tried as a button or a field.
bool showsText(UIView& view, const std::string& text)
{
    if (auto* label = dynamic_cast<UILabel*>(&view))
        return label->text() == text;
    if (auto* button = dynamic_cast<UIButton*>(&view))
        return button->title() == text;
    if (auto* field = dynamic_cast<UITextField*>(&view))
        return field->text() == text || field->placeholder() == text;
    return false;
}

// Searches depth first and tests a view before its subviews, so a button whose title matches is
// returned rather than a label inside it.
UIView* findIn(UIView& view, const std::string& target)
{
    // Leaves out the whole subtree: a visible child of a hidden view is not on the screen either.
    if (view.isHidden() || view.alpha() < 0.01f)
        return nullptr;
    if (view.identifier() == target || showsText(view, target))
        return &view;
    // Last subview first, so that of two matching siblings the one drawn on top is found.
    for (auto subview = view.subviews().rbegin(); subview != view.subviews().rend(); ++subview) {
        if (UIView* found = findIn(**subview, target))
            return found;
    }
    return nullptr;
}

CGRect intersection(CGRect a, CGRect b)
{
    // For spans 0 to 100 and 150 to 200, left is 150 and right is 100. The width of -50 becomes 0,
    // so rectangles that do not meet give an empty one and no negative size reaches the area sums
    // in touchPoint().
    const float left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    return { left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top) };
}

// The part of `view` its window and its clipping superviews let show, in the
// window's points; its whole frame there in `whole`.
CGRect shownPart(UIView& view, CGRect& whole)
{
    // The view must be in a window, as window() is dereferenced on the next line. The steps that
    // take a `find` function check this first.
    whole = view.convertRectToWindow(view.bounds());
    CGRect shown = intersection(whole, view.window()->bounds());
    for (UIView* above = view.superview(); above; above = above->superview()) {
        // A superview that does not clip lets its subviews show beyond its bounds, so it must not
        // narrow the result.
        if (above->layer().masksToBounds)
            shown = intersection(shown, above->convertRectToWindow(above->bounds()));
    }
    return shown;
}

bool isWithin(const UIView* view, const UIView* other)
{
    // Starts at the view itself, so a view counts as within itself; a null view gives false.
    for (; view; view = view->superview()) {
        if (view == other)
            return true;
    }
    return false;
}

} // namespace

UIView* PlayerScript::findShown(const std::string& target)
{
    const std::vector<UIWindow*>& windows = UIApplication::sharedApplication().windows();
    // Each window is searched to the end before the one below it, so any match in a front window
    // wins over a match behind it.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (UIView* found = findIn(**window, target))
            return found;
    }
    return nullptr;
}

PlayerScript& PlayerScript::add(std::string what, int limit, std::function<bool(std::string& seen)> act)
{
    // `limit` is the number of calls that may return false before the run fails: with 1, the first
    // false ends it.
    m_steps.push_back({ std::move(what), limit, std::move(act) });
    return *this;
}

PlayerScript& PlayerScript::waitFor(std::string what, std::function<bool()> done, int limit)
{
    // Nothing is noted in `seen`, so when the limit runs out the step's name alone has to tell
    // what was missing.
    return add(std::move(what), limit, [done = std::move(done)](std::string&) { return done(); });
}

PlayerScript& PlayerScript::pause(int ticks)
{
    // With 10 ticks, ten calls count down to 0 and return false, and the eleventh reaches -1 and
    // ends the step. The limit of 11 leaves room for just that.
    auto left = std::make_shared<int>(ticks);
    return add("pause", ticks + 1, [left](std::string&) { return --*left < 0; });
}

PlayerScript& PlayerScript::then(std::function<void()> action)
{
    // A limit of 1 is enough, since the step is done whatever the action does. A check that fails
    // inside it does not stop the script.
    return add("then", 1, [action = std::move(action)](std::string&) {
        action();
        return true;
    });
}

PlayerScript& PlayerScript::tap(std::string target)
{
    // The view is looked up again on each tick, because a layout between two tries may have
    // replaced it.
    return add("tap " + target, defaultLimit, [this, target](std::string& seen) {
        UIView* view = findShown(target);
        seen = view ? "found" : "not shown";
        return view && tapWhenShown(view, seen);
    });
}

PlayerScript& PlayerScript::tapView(std::string what, std::function<UIView*()> find)
{
    return add("tap " + what, defaultLimit, [this, find = std::move(find)](std::string& seen) {
        UIView* view = find();
        seen = view ? "found" : "not made";
        // A view can exist before it is put in a window; until then it has no place on the screen,
        // and touchPoint() needs its window.
        return view && view->window() && tapWhenShown(view, seen);
    });
}

PlayerScript& PlayerScript::tapPoint(std::string what, std::function<CGPoint()> where)
{
    // `where` is called when the step runs, so it can measure the layout as it is then, not as it
    // was when the script was built.
    return add("tap " + what, 1, [this, where = std::move(where)](std::string&) {
        tapAt(where());
        return true;
    });
}

PlayerScript& PlayerScript::drag(std::string target, CGSize by)
{
    // `target` is copied both times: the order in which arguments are evaluated is not fixed, so
    // moving it into one could leave the other empty.
    return dragView(
        target, [target] { return findShown(target); }, by);
}

PlayerScript& PlayerScript::dragView(std::string what, std::function<UIView*()> find, CGSize by)
{
    return add("drag " + what, defaultLimit, [this, find = std::move(find), by](std::string& seen) {
        UIView* view = find();
        seen = view && view->window() ? "found" : "not shown";
        // An empty point also covers the ticks on which touchPoint() turned the wheel: the step
        // stays undone, and the next tick measures again.
        const std::optional<CGPoint> point = view && view->window() ? touchPoint(view, seen) : std::nullopt;
        if (point)
            dragAt(*point, by);
        return point.has_value();
    });
}

PlayerScript& PlayerScript::wheelOver(std::string what, std::function<UIView*()> find, CGSize steps)
{
    return add("wheel over " + what, defaultLimit, [this, find = std::move(find), steps](std::string& seen) {
        UIView* view = find();
        seen = view && view->window() ? "found" : "not shown";
        const std::optional<CGPoint> point = view && view->window() ? touchPoint(view, seen) : std::nullopt;
        if (point)
            wheelAtPoint(*point, steps);
        return point.has_value();
    });
}

PlayerScript& PlayerScript::dragFrom(std::string what, std::function<CGPoint()> where, CGSize by)
{
    return add("drag from " + what, 1, [this, where = std::move(where), by](std::string&) {
        dragAt(where(), by);
        return true;
    });
}

PlayerScript& PlayerScript::wheelAt(std::string what, std::function<CGPoint()> where, CGSize steps)
{
    return add("wheel at " + what, 1, [this, where = std::move(where), steps](std::string&) {
        wheelAtPoint(where(), steps);
        return true;
    });
}

PlayerScript& PlayerScript::resizeWindow(CGSize size)
{
    // Shared between the calls of the step, so that the request goes out once while the comparison
    // below repeats.
    auto asked = std::make_shared<bool>(false);
    return add("resize the window", defaultLimit, [this, size, asked](std::string& seen) {
        if (!m_input) {
            seen = "windows are resized in a window";
            return false;
        }
        // exchange() returns the old value: false on the first call, true on later ones.
        if (!std::exchange(*asked, true))
            m_input->resize(hostSdlWindow(), int(size.width), int(size.height));
        const CGRect bounds = UIScreen::mainScreen().bounds();
        seen = "the screen is " + std::to_string(int(bounds.width)) + "x" + std::to_string(int(bounds.height));
        // `size` should hold whole numbers, because the request above drops fractions while this
        // comparison keeps them.
        return bounds.width == size.width && bounds.height == size.height;
    });
}

// Tapping a view that takes no text sets m_tappedField to null, and isEditing() then accepts
// whichever text view is being edited.
bool PlayerScript::tapWhenShown(UIView* view, std::string& seen)
{
    const std::optional<CGPoint> point = touchPoint(view, seen);
    if (!point)
        return false;
    // Before the tap, which may take the view away.
    m_tappedField = dynamic_cast<UITextInputView*>(view);
    tapAt(*point);
    return true;
}

// Works in the window's points and adds the window's origin at the end, to give screen points.
// Without a point, `seen` holds the reason, which becomes the failure's text if the step runs out
// of ticks.
std::optional<CGPoint> PlayerScript::touchPoint(UIView* view, std::string& seen)
{
    // findShown() skips hidden subtrees, but a view from a `find` function arrives unchecked.
    for (UIView* above = view; above; above = above->superview()) {
        if (above->isHidden()) {
            seen = "hidden";
            return std::nullopt;
        }
    }
    CGRect whole;
    const CGRect shown = shownPart(*view, whole);
    UIWindow* window = view->window();
    const CGPoint origin { window->frame().x, window->frame().y };
    // In view: its middle, or at least half of it (a button docked half
    // outside the window's edge).
    const CGPoint middle { whole.x + whole.width / 2, whole.y + whole.height / 2 };
    // The size is checked as well because an empty intersection keeps a position, and the middle
    // could lie exactly on it.
    const bool middleShown = middle.x >= shown.x && middle.x <= shown.x + shown.width && middle.y >= shown.y
        && middle.y <= shown.y + shown.height && shown.width > 0 && shown.height > 0;
    // Compares areas: of a 100 by 40 button, 20 points of its height are enough, as 2000 * 2
    // reaches 4000. A view much larger than the window passes by its middle instead.
    const bool inView = middleShown || shown.width * shown.height * 2 >= whole.width * whole.height;
    if (!inView) {
        // As a player: the wheel over the scroll view that holds it, towards it.
        UIView* scroll = view->superview();
        // Takes the nearest scroll view around the view, not the view itself, whose own scrolling
        // would not bring it closer.
        while (scroll && !dynamic_cast<UIScrollView*>(scroll))
            scroll = scroll->superview();
        if (scroll) {
            CGRect area;
            const CGRect visible = shownPart(*scroll, area);
            // How far the view's far edges lie past the visible part. A view from 500 to 540 in an
            // area showing 0 to 400 gives 140, so the wheel turns by -1, towards the bottom. A
            // view above the area gives a negative value and turns it by 1. Each tick makes one
            // such turn and then measures again.
            const float below = whole.y + whole.height - (visible.y + visible.height);
            const float right = whole.x + whole.width - (visible.x + visible.width);
            const CGSize steps { right > 0 ? -1.0f
                    : whole.x < visible.x  ? 1.0f
                                           : 0.0f,
                below > 0                 ? -1.0f
                    : whole.y < visible.y ? 1.0f
                                          : 0.0f };
            // Goes straight to the application even when m_input is set.
            UIApplication::sharedApplication().sendWheel(
                { origin.x + visible.x + visible.width / 2, origin.y + visible.y + visible.height / 2 }, steps,
                nullptr);
            seen = "scrolling towards it";
            return std::nullopt;
        }
        // Without a scroll view to turn, a view that shows less than half is still tried; it is
        // given up here when nothing of it shows.
        if (shown.width <= 0 || shown.height <= 0) {
            seen = "outside the window";
            return std::nullopt;
        }
    }
    // The middle of the part that shows, not of the view: a button from 80 to 120 in a window 100
    // wide is touched at 90.
    const CGPoint point { origin.x + shown.x + shown.width / 2, origin.y + shown.y + shown.height / 2 };
    auto [hitWindow, hit] = UIApplication::sharedApplication().hitTestWindows(point);
    // The hit may lie inside the view, such as a label in a button, or around it, such as the
    // button that takes touches for its label. Anything else lies on top.
    if (!hit || !(isWithin(hit, view) || isWithin(view, hit))) {
        seen = "covered by another view";
        return std::nullopt;
    }
    return point;
}

// For the check in a window, a plain field is ready when text input is active and a secure one
// when it is not, so equal values mean that the keys are not set up yet.
bool PlayerScript::isEditing(std::string& seen) const
{
    UITextInputView* field = UITextInputView::firstResponder();
    // The field tapped last, once the tap has reached it (X events arrive
    // over the next turns of the loop) and the host has set up its keys: in
    // a window SDL's text input runs, except for a secure field, whose keys
    // are read without it.
    if (!field || (m_tappedField && field != m_tappedField)
        || (m_input && bool(SDL_IsTextInputActive()) == field->isSecureTextEntry())) {
        seen = "the field is not being edited";
        return false;
    }
    return true;
}

PlayerScript& PlayerScript::press(std::string key, std::string modifier)
{
    return add("press " + modifier + " " + key, defaultLimit, [this, key, modifier](std::string& seen) {
        if (!m_input) {
            seen = "keys are pressed in a window";
            return false;
        }
        if (!isEditing(seen))
            return false;
        // A null modifier stands for no held key.
        m_input->pressKeyWith(modifier.empty() ? nullptr : modifier.c_str(), key.c_str());
        return true;
    });
}

PlayerScript& PlayerScript::type(std::string text)
{
    return add("type " + text, defaultLimit, [this, text](std::string& seen) {
        // May be null here; it is used only after isEditing() returned true, which requires a
        // first responder.
        UITextInputView* field = UITextInputView::firstResponder();
        if (!isEditing(seen))
            return false;
        if (!m_input) {
            // Headless the whole text goes in at once, while in a window it is sent as one key per
            // byte, so scripts for both should keep to single-byte characters.
            field->insertText(text);
            return true;
        }
        // The keys arrive over the next turns of the loop.
        for (char c : text)
            m_input->pressKey(std::string(1, c).c_str());
        return true;
    });
}

PlayerScript& PlayerScript::waitForRequest(const PlatformApiServer& server, std::string path, size_t count)
{
    return add("request " + path, defaultLimit, [&server, path, count](std::string& seen) {
        // Counts every matching request in the server's list, not just those since this step
        // began. The server is held by reference and has to outlive the run.
        const auto requests = server.requests();
        const size_t received = size_t(
            std::count_if(requests.begin(), requests.end(), [&](const ApiRequest& r) { return r.path == path; }));
        seen = std::to_string(received) + " received";
        return received >= count;
    });
}

PlayerScript& PlayerScript::screenshot(Screenshot& into)
{
    // A few frames later, so that what the last steps changed is on the screen.
    auto wait = std::make_shared<int>(5);
    return add("screenshot", defaultLimit, [this, &into, wait](std::string& seen) {
        // The first four calls count 5 down to 1 and return false; the fifth captures. If that
        // frame is empty, later ticks capture again until the limit. `into` is written then, so it
        // must live until run() returns.
        if (--*wait > 0)
            return false;
        if (m_input) {
            const XWindowImage image = captureXWindow(hostSdlWindow());
            into = { image.width, image.height, {} };
            // Three bytes a pixel become four, with an opaque alpha added: 6 bytes of RGB give 8
            // here.
            into.pixels.reserve(image.rgb.size() / 3 * 4);
            for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
                into.pixels.insert(into.pixels.end(), { image.rgb[i], image.rgb[i + 1], image.rgb[i + 2], 255 });
        } else {
            const PresentedFrame& frame = m_host->presentedFrameNow();
            into = { frame.width, frame.height, frame.pixels };
        }
        seen = "no frame yet";
        return into.width > 0;
    });
}

void PlayerScript::tapAt(CGPoint point)
{
    if (m_input) {
        m_input->click(hostSdlWindow(), int(point.x), int(point.y));
        return;
    }
    // Both phases are sent before returning, so headless the tap is complete within its step. The
    // click above reaches the host later, as its loop reads X events.
    UIApplication& application = UIApplication::sharedApplication();
    application.sendTouches(UITouchPhase::Began, { { 91, point, 0 } }, nullptr);
    application.sendTouches(UITouchPhase::Ended, { { 91, point, 0 } }, nullptr);
}

void PlayerScript::dragAt(CGPoint point, CGSize by)
{
    constexpr int steps = 6;
    if (m_input) {
        m_input->drag(hostSdlWindow(), int(point.x), int(point.y), int(by.width), int(by.height), steps);
        return;
    }
    UIApplication& application = UIApplication::sharedApplication();
    application.sendTouches(UITouchPhase::Began, { { 92, point, 0 } }, nullptr);
    CGPoint at = point;
    for (int step = 1; step <= steps; ++step) {
        // Each point is worked out from the start, so rounding does not add up. For a drag by 100
        // the moves lie at about 16.7, 33.3, 50 and so on, and the last at 100, where the touch
        // also ends.
        at = { point.x + by.width * float(step) / steps, point.y + by.height * float(step) / steps };
        application.sendTouches(UITouchPhase::Moved, { { 92, at, 0 } }, nullptr);
    }
    application.sendTouches(UITouchPhase::Ended, { { 92, at, 0 } }, nullptr);
}

void PlayerScript::wheelAtPoint(CGPoint point, CGSize steps)
{
    if (m_input) {
        // The X path takes whole steps: a fraction is cut off, so 0.5 turns nothing.
        m_input->wheel(hostSdlWindow(), int(point.x), int(point.y), int(steps.width), int(steps.height));
        return;
    }
    UIApplication::sharedApplication().sendWheel(point, steps, nullptr);
}

void PlayerScript::tick()
{
    // A tick that still arrives after the end must not index m_steps, where m_next may be one past
    // the last step.
    if (finished() || !m_failure.empty())
        return;
    // Refers into m_steps, so a step must not add further steps while it runs: growing the vector
    // would leave this reference dangling.
    Step& step = m_steps[m_next];
    if (step.act(m_seen)) {
        // One step at most is completed per tick, which gives the host's loop a turn between two
        // steps. Count and note are cleared so that the next step starts with its full limit.
        ++m_next;
        m_ticks = 0;
        m_seen.clear();
        if (finished())
            RunLoop::main().stop();
        return;
    }
    if (++m_ticks < step.limit)
        return;
    // m_seen keeps what the last try noted; the step number counts from 1.
    m_failure = "step " + std::to_string(m_next + 1) + " (" + step.what + ") could not act: " + m_seen;
    RunLoop::main().stop();
}

// m_next and m_failure are not reset, so a script object is good for one run.
int PlayerScript::run(HostApplication& host, FILE* messages)
{
    m_host = &host;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] { driver = RunLoop::main().scheduleTimer(0.02, 0.02, [this] { tick(); }); });
    const int exitCode = host.run(messages);
    // The timer goes before m_host is cleared, because a screenshot step reads the frame through
    // m_host.
    driver = nullptr;
    m_host = nullptr;
    // The host can end by itself, before the last step. That counts as a failure too, unless
    // tick() has already named one.
    if (!finished() && m_failure.empty())
        m_failure = "the host ended at step " + std::to_string(m_next + 1);
    return exitCode;
}

} // namespace vorel::test
