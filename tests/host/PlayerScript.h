// PlayerScript: a player's script for the real host. Its steps run in order
// on the host's main run loop, every 20 ms, each waiting until it can act:
// find a view by its layout identifier or its text (a label's text, a
// button's title, a field's text or placeholder) in the shown windows,
// topmost first, and tap it (turning the mouse wheel over its scroll view
// until it is in view); type into the text view being edited; wait for a
// request at the loopback platform API server; drag from a view or turn the
// wheel over it or at a point; resize the window; keep the frame the host shows.
// Headless, taps go down the host's touch path and typing to the view being
// edited; with useX(), clicks, drags, wheel turns and keys are X events to
// the host's window.
// A step that cannot act within its limit ends the run, and failure() names
// it; the run also ends once the last step is done.
#pragma once

#include "host/HostApplication.h"
#include "platform/uikit/CGGeometry.h"
#include "tests/support/HostRun.h"
#include "tests/support/PlatformApiServer.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorel {
class UIView;
}

namespace vorel::test {

class XTestInput;

class PlayerScript {
public:
    // Ticks of 20 ms a step waits at most: 30 seconds.
    static constexpr int defaultLimit = 1500;

    // Clicks and keys go to the host's window as X events through `input`.
    void useX(XTestInput& input) { m_input = &input; }

    // Waits until `done` holds.
    PlayerScript& waitFor(std::string what, std::function<bool()> done, int limit = defaultLimit);
    // Lets `ticks` ticks pass (animations run on the host's clock).
    PlayerScript& pause(int ticks);
    // Runs `action` once.
    PlayerScript& then(std::function<void()> action);
    // Taps the shown view whose identifier or text is `target`.
    PlayerScript& tap(std::string target);
    // Taps the view `find` gives, once it is shown.
    PlayerScript& tapView(std::string what, std::function<UIView*()> find);
    // Taps the screen at the point `where` gives (in the screen's points),
    // whatever is there: a tap beside what is open.
    PlayerScript& tapPoint(std::string what, std::function<CGPoint()> where);
    // Drags from the middle of the shown view whose identifier or text is
    // `target` by `by` points, in a few moves, and lifts there.
    PlayerScript& drag(std::string target, CGSize by);
    // Drags from the middle of the view `find` gives, once it is shown.
    PlayerScript& dragView(std::string what, std::function<UIView*()> find, CGSize by);
    // Turns the mouse wheel by `steps` (positive: towards the top or the
    // left) over the middle of the view `find` gives, once it is shown.
    PlayerScript& wheelOver(std::string what, std::function<UIView*()> find, CGSize steps);
    // Drags from the point `where` gives (in the screen's points) by `by`,
    // whatever is there: beside a page's column, over a list under a bar.
    PlayerScript& dragFrom(std::string what, std::function<CGPoint()> where, CGSize by);
    // Turns the mouse wheel by `steps` at the point `where` gives (in the
    // screen's points), whatever is there: beside a page's column.
    PlayerScript& wheelAt(std::string what, std::function<CGPoint()> where, CGSize steps);
    // In a window: resizes the host's window to `size` and waits until the
    // screen has taken it.
    PlayerScript& resizeWindow(CGSize size);
    // Types `text` into the text view being edited, once there is one (the
    // one tapped last, when the last tap was on a text view).
    PlayerScript& type(std::string text);
    // In a window: presses the key of the X keysym `key` ("Left", "v") for
    // the text view being edited, with the key `modifier` ("Control_L",
    // "Shift_L") held when one is named.
    PlayerScript& press(std::string key, std::string modifier = {});
    // Waits until the server received `count` requests to `path`.
    PlayerScript& waitForRequest(const PlatformApiServer& server, std::string path, size_t count = 1);
    // Keeps the frame the host shows a few ticks later in `into`.
    PlayerScript& screenshot(Screenshot& into);

    // Runs `host` with this script; the host's exit code.
    int run(HostApplication& host, FILE* messages);

    bool finished() const { return m_next == m_steps.size(); }
    // The step that could not act, with what it last saw; empty when none.
    const std::string& failure() const { return m_failure; }

    // The shown view whose identifier or text is `target`, topmost window first.
    static UIView* findShown(const std::string& target);

private:
    struct Step {
        std::string what;
        int limit;
        // True once the step is done; may note what it saw in `seen`.
        std::function<bool(std::string& seen)> act;
    };
    PlayerScript& add(std::string what, int limit, std::function<bool(std::string& seen)> act);
    void tick();
    // Taps (or clicks) at `point` in the screen's points.
    void tapAt(CGPoint point);
    // Taps `view` when it is in view and takes the touch there; else turns
    // the wheel towards it. True once tapped.
    bool tapWhenShown(UIView* view, std::string& seen);
    // Where a touch on `view` lands (screen points) when it is in view and
    // takes the touch there; else turns the wheel towards it.
    std::optional<CGPoint> touchPoint(UIView* view, std::string& seen);
    // Whether the text view tapped last (or any, when none was) is being
    // edited; else why not, in `seen`.
    bool isEditing(std::string& seen) const;
    // Drags (or drags the mouse) from `point` by `by`, in screen points.
    void dragAt(CGPoint point, CGSize by);
    // Turns the wheel (the mouse's, in a window) at `point`, in screen points.
    void wheelAtPoint(CGPoint point, CGSize steps);

    std::vector<Step> m_steps;
    size_t m_next { 0 };
    int m_ticks { 0 };
    std::string m_seen;
    std::string m_failure;
    XTestInput* m_input { nullptr };
    // The text view the last tap went to, if it was one; only compared.
    const void* m_tappedField { nullptr };
    HostApplication* m_host { nullptr };
};

} // namespace vorel::test
