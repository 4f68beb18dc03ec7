/*
 * Lays out a review row's card and leaves its content to m_review, whose outlets are merged into
 * the cell's own connection table.
 */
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
    // The margins come off both sides: a 375 by 120 row gives a 343 by 110 card.
    m_bgView->setFrame({ cardSide, cardGap, box.width - 2 * cardSide, box.height - 2 * cardGap });
    UIViewExtension::setShadowWithRadius(*m_bgView, shadowRadius);
    // Needs the card's new width, so it follows setFrame.
    m_review.spanText(m_bgView->frame().width, layoutFile());
}

const UILayoutConnectionTable& PLPingCell::layoutConnections() const
{
    static const UILayoutConnections<PLPingCell> table = UILayoutConnections<PLPingCell>(
        { { "bgView", &PLPingCell::m_bgView } }).including(PLPingReview::connections(), &PLPingCell::m_review);
    return table;
}

} // namespace vorel
