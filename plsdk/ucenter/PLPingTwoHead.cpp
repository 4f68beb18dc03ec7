#include "plsdk/ucenter/PLPingTwoHead.h"

#include "plsdk/core/ViewFromXib.h"

namespace vorel {

std::unique_ptr<PLPingTwoHead> PLPingTwoHead::viewFromXib()
{
    std::unique_ptr<PLPingTwoHead> head(new PLPingTwoHead());
    std::string error;
    head->m_layout = ViewFromXib::load("PLPingTwoHead", head.get(), error);
    UIView* content = head->m_layout ? head->m_layout->lastTopLevelView() : nullptr;
    if (!content)
        return nullptr;
    // The layout's view is the header's content; the header takes its place and size.
    head->setFrame(content->frame());
    content->setFrame(head->bounds());
    head->addSubview(content);
    head->awakeFromNib();
    return head;
}

PLPingTwoHead::~PLPingTwoHead()
{
    // The layout's views go before this view's own bookkeeping does.
    m_layout.reset();
}

void PLPingTwoHead::awakeFromNib()
{
    m_views.awake([this] { goToWebVc(); });
}

void PLPingTwoHead::setModel(std::shared_ptr<PLPingModel> model)
{
    m_model = std::move(model);
    if (!m_model)
        return;
    m_views.fillReview(*m_model);
    m_views.fitText(m_layout.get());
}

void PLPingTwoHead::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect box = bounds();
    if (UIView* content = m_layout ? m_layout->lastTopLevelView() : nullptr)
        content->setFrame(box);
    // The text spans the header with the same margin on both sides.
    if (UILabel* text = m_views.showL) {
        CGRect frame = text->frame();
        frame.width = box.width - 2 * frame.x;
        text->setFrame(frame);
    }
    m_views.fitText(m_layout.get());
}

void PLPingTwoHead::doGoodBtnClick()
{
    std::weak_ptr<const char> alive = m_alive;
    std::shared_ptr<PLPingModel> liked = m_model;
    sendPingLike(liked, [this, alive, liked] {
        if (alive.expired() || m_model != liked)
            return;
        m_views.fillLike(*liked);
    });
}

void PLPingTwoHead::goToWebVc()
{
    const std::shared_ptr<UIViewController> page = m_myVC.lock();
    pushPingWebPage(page.get(), PLPingRowViews::titlePageName, PLPingRowViews::titlePagePath);
}

bool PLPingTwoHead::hasOutlet(const std::string& name) const
{
    return name == "iconView" || name == "nameL" || name == "timeL" || name == "showL" || name == "goodL"
        || name == "goodPic" || name == "goodBtn" || name == "goldView" || name == "goldPic" || name == "goldL"
        || name == "vipPic" || name == "payPic";
}

void PLPingTwoHead::setOutlet(const std::string& name, UIView& view)
{
    m_views.setOutlet(name, view);
}

std::function<void(UIButton&)> PLPingTwoHead::action(const std::string& name)
{
    if (name == "doGoodBtnClick")
        return [this](UIButton&) { doGoodBtnClick(); };
    return nullptr;
}

void PLPingTwoHead::setConstraintOutlet(const std::string& name, UILayoutConstraint& constraint)
{
    if (name == "payPicLeft")
        m_views.payPicLeft = &constraint;
}

} // namespace vorel
