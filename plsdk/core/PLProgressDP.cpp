// The replicator layer of the original becomes nine dot views placed round the
// centre; the scale animation becomes one timer that sets each dot's scale
// from the run loop's clock, so a test moves the dots by moving the clock.
#include "plsdk/core/PLProgressDP.h"

#include "rt2/base/MainThread.h"

#include <cmath>

namespace vorel {

namespace {

// Ease in, ease out.
double ease(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

} // namespace

PLProgressDP::PLProgressDP(CGRect frame, RunLoop& loop)
    : UIView(frame)
    , m_loop(loop)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (UIView& dot : m_dots) {
        dot.setBackgroundColor({ 0.5f, 0.5f, 0.5f, 1 });
        CALayerStyle style;
        style.cornerRadius = dotSize / 2;
        dot.setLayer(style);
        dot.setTransform(CGAffineTransform::makeScale(0, 0));
        m_ring.addSubview(&dot);
    }
    m_ring.setUserInteractionEnabled(false);
    addSubview(&m_ring);
    m_label.setFont(UIFont::systemFontOfSize(15));
    m_label.setTextColor(UIColor::grayColor());
    placeDots();
}

PLProgressDP::~PLProgressDP()
{
    m_dotTimer = nullptr;
    m_titleTimer = nullptr;
}

void PLProgressDP::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    placeDots();
}

void PLProgressDP::placeDots()
{
    const CGRect box = bounds();
    m_ring.setFrame(box);
    const float cx = box.width / 2;
    const float cy = box.height / 2;
    for (int i = 0; i < dotCount; ++i) {
        // The first dot's centre is at (half the width, 10); each copy turns 40 degrees further.
        const double angle = 2 * M_PI / dotCount * i;
        const double dx = 0;
        const double dy = 10 - cy;
        const float x = float(cx + dx * std::cos(angle) - dy * std::sin(angle));
        const float y = float(cy + dx * std::sin(angle) + dy * std::cos(angle));
        m_dots[size_t(i)].setFrame({ x - dotSize / 2, y - dotSize / 2, dotSize, dotSize });
    }
}

float PLProgressDP::dotScale(int index) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return index >= 0 && index < dotCount ? m_scales[size_t(index)] : 0;
}

void PLProgressDP::show()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_ring.superview() != this)
        addSubview(&m_ring);
    m_start = m_loop.clock().now();
    m_dotTimer = m_loop.scheduleTimer(0, 1.0 / 60, [this] { stepDots(); });
    stepDots();
}

void PLProgressDP::stepDots()
{
    const double elapsed = m_loop.clock().now() - m_start;
    for (int i = 0; i < dotCount; ++i) {
        const double local = elapsed - cycle / dotCount * i;
        // A copy shows nothing before its start, then shrinks from 1 to 0 each cycle.
        const float scale = local < 0 ? 0.0f : float(1 - ease(std::fmod(local, cycle) / cycle));
        if (scale == m_scales[size_t(i)])
            continue;
        m_scales[size_t(i)] = scale;
        m_dots[size_t(i)].setTransform(CGAffineTransform::makeScale(scale, scale));
    }
}

void PLProgressDP::showWithTitle(const std::string& title)
{
    VOREL_ASSERT_MAIN_THREAD();
    show();
    m_title = title;
    m_label.setTag(0);
    cycleTitle();
    addSubview(&m_label);
    m_labelShown = true;
    m_titleTimer = m_loop.scheduleTimer(titleInterval, titleInterval, [this] { cycleTitle(); });
}

void PLProgressDP::cycleTitle()
{
    static constexpr const char* dotsByTag[] = { "...", "..", "." };
    const int64_t tag = m_label.tag();
    m_label.setText(m_title + dotsByTag[tag >= 0 && tag < 3 ? tag : 0]);
    m_label.setTag(tag == 0 ? 1 : tag == 1 ? 2 : 0);
    // Sized to fit, its top 8 points below the ring (which fills the view), centred.
    const CGSize fits = m_label.sizeThatFits({});
    m_label.setFrame({ (frame().width - fits.width) / 2, frame().height + 8, fits.width, fits.height });
}

void PLProgressDP::dismiss()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dotTimer = nullptr;
    m_titleTimer = nullptr;
    m_ring.removeFromSuperview();
    m_label.removeFromSuperview();
    m_labelShown = false;
}

} // namespace vorel
