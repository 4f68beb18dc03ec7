#include "plsdk/pay/PLPayNoticeView.h"

#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::unique_ptr<PLPayNoticeView> PLPayNoticeView::viewFromXib()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::unique_ptr<PLPayNoticeView> notice(new PLPayNoticeView());
    if (auto layout = ViewFromXib::load("PLPayNoticeView", notice.get()))
        notice->m_layout = std::move(*layout);
    UIView* content = notice->m_layout ? notice->m_layout->lastTopLevelView() : nullptr;
    if (!content || !notice->m_statusL)
        return nullptr;
    // The layout's view is the notice's content; the notice takes its place and size.
    notice->setFrame(content->frame());
    content->setFrame(notice->bounds());
    notice->addSubview(content);
    notice->awakeFromNib();
    return notice;
}

PLPayNoticeView::~PLPayNoticeView()
{
    // The layout's views go before this view's own bookkeeping does.
    m_layout.reset();
}

void PLPayNoticeView::awakeFromNib()
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = layer();
    style.cornerRadius = 5;
    style.masksToBounds = true;
    setLayer(style);
}

void PLPayNoticeView::doCancel()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_goToGameBlock)
        return;
    removeFromSuperview();
    // Copies: the owner may let the notice go from inside the callback.
    const Block block = m_goToGameBlock;
    const std::optional<PLPayError> error = m_payError;
    const std::string status = m_payStatus;
    block(error, status);
}

void PLPayNoticeView::doGo()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_goToApplyBlock)
        return;
    const Block block = m_goToApplyBlock;
    const std::optional<PLPayError> error = m_payError;
    const std::string status = m_payStatus;
    block(error, status);
}

const UILayoutConnectionTable& PLPayNoticeView::layoutConnections() const
{
    static const UILayoutConnections<PLPayNoticeView> table { { { "statusL", &PLPayNoticeView::m_statusL } },
        { { "doCancel:", &PLPayNoticeView::doCancel }, { "doGo:", &PLPayNoticeView::doGo } } };
    return table;
}

} // namespace vorel
