// RequestProgressOverlay: the loading indicator shown over a screen while a
// request runs: a clear cover over the whole view that takes the screen's
// touches, holding a dark rounded box with a turning ring and an optional
// text. The ring turns on the run loop's clock. One overlay per view: showing
// again over the same view replaces the text.
// REQUIRES: main thread only; the loop outlives the overlay.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

namespace vorel {

class RequestProgressOverlay {
public:
    static constexpr double turnsPerSecond = 1;

    // Shows the overlay over `view` (in its bounds); returns it. The view
    // keeps it until hideForView(); an overlay whose view goes first goes too.
    static RequestProgressOverlay& showAddedTo(UIView& view, const std::string& text, RunLoop& loop);
    static RequestProgressOverlay& showAddedTo(UIView& view, const std::string& text = {});
    // Takes the overlay off `view`; false when it had none.
    static bool hideForView(UIView& view);
    // The overlay over `view`, or null.
    static RequestProgressOverlay* forView(const UIView* view);

    ~RequestProgressOverlay();
    RequestProgressOverlay(const RequestProgressOverlay&) = delete;
    RequestProgressOverlay& operator=(const RequestProgressOverlay&) = delete;

    UIView& cover() { return m_cover; }
    const UILabel& label() const { return m_label; }
    // The ring's angle now, in radians.
    float angle() const { return m_angle; }

private:
    class Ring;
    RequestProgressOverlay(UIView& view, RunLoop& loop);
    void setText(const std::string& text);
    void turn();

    RunLoop& m_loop;
    WeakPtr<UIView> m_view;
    UIView m_cover;
    UIView m_box;
    std::unique_ptr<UIView> m_ring;
    UILabel m_label;
    double m_start;
    float m_angle { 0 };
    std::unique_ptr<RunLoop::Timer> m_timer;
};

} // namespace vorel
