/*
 * Shows one reply in a table row and opens the title page on a tap. setModel() fills the views,
 * and layoutSubviews() sets the text width again from the row's current bounds; both end in
 * fitText(), which gives the text its height.
 */
#include "plsdk/ucenter/PLPingTwoCell.h"

#include "rt2/base/MainThread.h"

namespace vorel {

void PLPingTwoCell::awakeFromNib()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_views.awake([this] { goToWebVc(); });
}

void PLPingTwoCell::setModel(std::shared_ptr<PLPingModel> model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (!m_model)
        return;
    m_views.fillReply(*m_model);
    m_views.fitText(layoutFile());
}

void PLPingTwoCell::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::layoutSubviews();
    // The text reaches as far from the right edge as the avatar lies from the left.
    if (UILabel* text = m_views.showL) {
        const float margin = m_views.iconView ? m_views.iconView->frame().x : 0;
        CGRect frame = text->frame();
        // In a row 375 wide, with the text at x 60 and the avatar at x 16, the width is 375 - 60 -
        // 16 = 299.
        frame.width = bounds().width - frame.x - margin;
        text->setFrame(frame);
    }
    m_views.fitText(layoutFile());
}

void PLPingTwoCell::goToWebVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::shared_ptr<UIViewController> page = m_myVC.lock();
    pushPingWebPage(page.get(), PLPingRowViews::titlePageName, PLPingRowViews::titlePagePath);
}

const UILayoutConnectionTable& PLPingTwoCell::layoutConnections() const
{
    static const UILayoutConnections<PLPingTwoCell> table
        = UILayoutConnections<PLPingTwoCell>().including(PLPingRowViews::replyConnections(), &PLPingTwoCell::m_views);
    return table;
}

} // namespace vorel
