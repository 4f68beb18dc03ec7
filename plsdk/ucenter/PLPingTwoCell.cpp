#include "plsdk/ucenter/PLPingTwoCell.h"

namespace vorel {

void PLPingTwoCell::awakeFromNib()
{
    m_views.awake([this] { goToWebVc(); });
}

void PLPingTwoCell::setModel(std::shared_ptr<PLPingModel> model)
{
    m_model = std::move(model);
    if (!m_model)
        return;
    m_views.fillReply(*m_model);
    m_views.fitText(layoutFile());
}

void PLPingTwoCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    // The text reaches as far from the right edge as the avatar lies from the left.
    if (UILabel* text = m_views.showL) {
        const float margin = m_views.iconView ? m_views.iconView->frame().x : 0;
        CGRect frame = text->frame();
        frame.width = bounds().width - frame.x - margin;
        text->setFrame(frame);
    }
    m_views.fitText(layoutFile());
}

void PLPingTwoCell::goToWebVc()
{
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
