// Overlays are kept per view in one list; each holds its view weakly, so
// a screen that goes while its request runs takes its overlay with it.
#include "platform/uikit/RequestProgressOverlay.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace vorel {

namespace {

constexpr float boxSide = 100;

// The vector owns the overlays through unique_ptr, so a pointer or reference handed out stays good
// when the vector grows. It goes bad once its overlay is erased.
std::vector<std::unique_ptr<RequestProgressOverlay>>& overlays()
{
    static std::vector<std::unique_ptr<RequestProgressOverlay>> list;
    return list;
}

} // namespace

// A white ring with a gap, turned by its view's transform.
class RequestProgressOverlay::Ring final : public UIView {
public:
    using UIView::UIView;
    void drawContent(cairo_t* cr, float) const override
    {
        const CGRect box = bounds();
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // In the 36-wide frame the radius is 16. Half of the 3-wide line adds 1.5, so the stroke
        // ends at 17.5, inside the 18 available. The arc covers three quarters of the circle.
        cairo_arc(cr, box.width / 2, box.height / 2, box.width / 2 - 2, 0, 1.5 * M_PI);
        cairo_stroke(cr);
    }
};

RequestProgressOverlay::RequestProgressOverlay(UIView& view, RunLoop& loop)
    : m_loop(loop)
    , m_view(view.weakPtr())
    , m_ring(std::make_unique<Ring>(CGRect { 32, 20, 36, 36 }))
    , m_start(loop.clock().now())
{
    m_cover.setIdentifier("RequestProgressOverlay");
    m_cover.setFrame(view.bounds());
    m_box.setBackgroundColor({ 0, 0, 0, 0.7f });
    CALayerStyle style;
    style.cornerRadius = 8;
    m_box.setLayer(style);
    // Centres the box: a 320 by 480 view puts it at (110, 190).
    m_box.setFrame({ (view.bounds().width - boxSide) / 2, (view.bounds().height - boxSide) / 2, boxSide, boxSide });
    m_label.setFont(UIFont::systemFontOfSize(13));
    m_label.setTextColor({ 1, 1, 1, 1 });
    m_label.setTextAlignment(NSTextAlignment::Center);
    m_label.setFrame({ 4, 66, boxSide - 8, 20 });
    m_box.addSubview(m_ring.get());
    m_box.addSubview(&m_label);
    m_cover.addSubview(&m_box);
    view.addSubview(&m_cover);
    m_timer = loop.scheduleTimer(1.0 / 60, 1.0 / 60, [this] { turn(); });
}

RequestProgressOverlay::~RequestProgressOverlay()
{
    // The timer's callback captures this, so the timer is dropped before the views are taken down.
    m_timer = nullptr;
    m_cover.removeFromSuperview();
}

// The ring is 36 high in a box of 100, so 32 centres it. With text it spans 20 to 56, clear of the
// label at 66.
void RequestProgressOverlay::setText(const std::string& text)
{
    m_label.setText(text);
    m_label.setHidden(text.empty());
    // Without text the ring sits in the middle of the box.
    m_ring->setFrame({ 32, text.empty() ? 32.0f : 20.0f, 36, 36 });
}

void RequestProgressOverlay::turn()
{
    // The angle comes from the time elapsed, not from a count of ticks, so late ticks do not slow
    // the ring. After 2.25 s at one turn per second the fraction is 0.25, giving a quarter turn,
    // about 1.57 radians.
    const double turns = (m_loop.clock().now() - m_start) * turnsPerSecond;
    m_angle = float(2 * M_PI * (turns - std::floor(turns)));
    m_ring->setTransform(CGAffineTransform::makeRotation(m_angle));
}

RequestProgressOverlay* RequestProgressOverlay::forView(const UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& list = overlays();
    // Overlays whose view has gone are destroyed here, whichever view was asked for. This also
    // keeps a null `view` from matching an expired weak pointer below.
    std::erase_if(list, [](const auto& overlay) { return !overlay->m_view; });
    for (const auto& overlay : list) {
        if (overlay->m_view.get() == view)
            return overlay.get();
    }
    return nullptr;
}

RequestProgressOverlay& RequestProgressOverlay::showAddedTo(UIView& view, const std::string& text, RunLoop& loop)
{
    VOREL_ASSERT_MAIN_THREAD();
    RequestProgressOverlay* overlay = forView(&view);
    if (!overlay) {
        // The constructor is private, so std::make_unique could not call it.
        overlays().push_back(std::unique_ptr<RequestProgressOverlay>(new RequestProgressOverlay(view, loop)));
        overlay = overlays().back().get();
    }
    overlay->setText(text);
    return *overlay;
}

RequestProgressOverlay& RequestProgressOverlay::showAddedTo(UIView& view, const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    return showAddedTo(view, text, RunLoop::main());
}

bool RequestProgressOverlay::hideForView(UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!forView(&view))
        return false;
    // Erasing the entry runs the destructor, which takes the cover off the view.
    std::erase_if(overlays(), [&](const auto& overlay) { return overlay->m_view.get() == &view; });
    return true;
}

} // namespace vorel
