/*
 * Builds the reply page's header from its layout and passes model, taps and width on to a
 * PLPingReview. viewFromXib() is the way to make one: it keeps the loaded layout, wraps its view
 * and calls awakeFromNib() itself once the outlets are filled.
 */
#include "plsdk/ucenter/PLPingTwoHead.h"

#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::unique_ptr<PLPingTwoHead> PLPingTwoHead::viewFromXib()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::unique_ptr<PLPingTwoHead> head(new PLPingTwoHead());
    if (auto layout = ViewFromXib::load("PLPingTwoHead", head.get()))
        head->m_layout = std::move(*layout);
    UIView* content = head->m_layout ? head->m_layout->lastTopLevelView() : nullptr;
    if (!content)
        return nullptr;
    // The layout's view is the header's content; the header takes its place and size.
    head->setFrame(content->frame());
    // In the header's own coordinates now: at the origin, whatever place the layout gave it.
    content->setFrame(head->bounds());
    head->addSubview(content);
    head->awakeFromNib();
    return head;
}

const UILayoutConnectionTable& PLPingTwoHead::layoutConnections() const
{
    static const UILayoutConnections<PLPingTwoHead> table
        = UILayoutConnections<PLPingTwoHead>().including(PLPingReview::connections(), &PLPingTwoHead::m_review);
    return table;
}

PLPingTwoHead::~PLPingTwoHead()
{
    // The layout's views go before this view's own bookkeeping does.
    m_layout.reset();
}

void PLPingTwoHead::awakeFromNib()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_review.awake();
}

void PLPingTwoHead::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::layoutSubviews();
    const CGRect box = bounds();
    // The content takes the new size first; the text is then spread over the same width.
    if (UIView* content = m_layout ? m_layout->lastTopLevelView() : nullptr)
        content->setFrame(box);
    m_review.spanText(box.width, m_layout.get());
}

} // namespace vorel
