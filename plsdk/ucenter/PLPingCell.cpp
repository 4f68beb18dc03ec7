#include "plsdk/ucenter/PLPingCell.h"

#include "plsdk/core/UIViewExtension.h"

namespace vorel {

namespace {

// The card's margins in the row.
constexpr float cardSide = 16;
constexpr float cardGap = 5;

} // namespace

void PLPingCell::awakeFromNib()
{
    m_views.awake([this] { goToWebVc(); });
}

void PLPingCell::setModel(std::shared_ptr<PLPingModel> model)
{
    m_model = std::move(model);
    if (!m_model)
        return;
    m_views.fillReview(*m_model);
    m_views.fitText(layoutFile());
}

void PLPingCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    if (!m_bgView)
        return;
    const CGRect box = bounds();
    m_bgView->setFrame({ cardSide, cardGap, box.width - 2 * cardSide, box.height - 2 * cardGap });
    UIViewExtension::setShadowWithRadius(*m_bgView, shadowRadius);
    // The text spans the card with the same margin on both sides.
    if (UILabel* text = m_views.showL) {
        CGRect frame = text->frame();
        frame.width = m_bgView->frame().width - 2 * frame.x;
        text->setFrame(frame);
    }
    m_views.fitText(layoutFile());
}

void PLPingCell::doGoodBtnClick()
{
    std::weak_ptr<const char> alive = m_alive;
    std::shared_ptr<PLPingModel> liked = m_model;
    sendPingLike(liked, [this, alive, liked] {
        // The cell may show another review by now: that one stays as it is.
        if (alive.expired() || m_model != liked)
            return;
        m_views.fillLike(*liked);
    });
}

void PLPingCell::goToWebVc()
{
    const std::shared_ptr<UIViewController> page = m_myVC.lock();
    pushPingWebPage(page.get(), PLPingRowViews::titlePageName, PLPingRowViews::titlePagePath);
}

bool PLPingCell::hasOutlet(const std::string& name) const
{
    return name == "bgView" || name == "iconView" || name == "nameL" || name == "timeL" || name == "showL"
        || name == "goodBtn" || name == "numberL" || name == "goodIcon" || name == "goldView" || name == "goldPicView"
        || name == "goldL" || name == "vipPic" || name == "payPic";
}

void PLPingCell::setOutlet(const std::string& name, UIView& view)
{
    if (name == "bgView")
        m_bgView = &view;
    else
        m_views.setOutlet(name, view);
}

std::function<void(UIButton&)> PLPingCell::action(const std::string& name)
{
    if (name == "doGoodBtnClick")
        return [this](UIButton&) { doGoodBtnClick(); };
    return nullptr;
}

void PLPingCell::setConstraintOutlet(const std::string& name, UILayoutConstraint& constraint)
{
    if (name == "payPicLeft")
        m_views.payPicLeft = &constraint;
}

} // namespace vorel
