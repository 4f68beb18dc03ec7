#include "plsdk/ucenter/PLPingCell.h"

#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// The card's margins in the row.
constexpr float cardSide = 16;
constexpr float cardGap = 5;

} // namespace

void PLPingCell::awakeFromNib()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_review.awake();
}

void PLPingCell::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::layoutSubviews();
    if (!m_bgView)
        return;
    const CGRect box = bounds();
    m_bgView->setFrame({ cardSide, cardGap, box.width - 2 * cardSide, box.height - 2 * cardGap });
    UIViewExtension::setShadowWithRadius(*m_bgView, shadowRadius);
    m_review.spanText(m_bgView->frame().width, layoutFile());
}

bool PLPingCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return name == "bgView" || PLPingReview::hasOutlet(name);
}

void PLPingCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name == "bgView")
        m_bgView = &view;
    else
        m_review.setOutlet(name, view);
}

} // namespace vorel
