/*
 * Runs the page of one review: the review as table header, its replies as paged rows, and a bar at
 * the bottom that posts another reply. The id of the head model goes into list requests and posts
 * alike. Header and bar are made on first use, layOutPage() gives them their places when the page
 * appears or changes size, and the destructor takes them out of the view tree again.
 */
#include "plsdk/ucenter/PLPingTwoVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/ucenter/PLPingList.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "plsdk/ucenter/PLPingTwoCell.h"

namespace vorel {

PLPingTwoVC::PLPingTwoVC()
    : PLPagedListVC({
        .path = listPath,
        .parameters =
            [this] {
                JsonDocument body = pingListParameters();
                // Read when the body is built, because the review is set only after construction.
                // Without one the id is 0.
                body.AddMember("comments_id", m_headModel ? m_headModel->Id : 0, body.GetAllocator());
                return body;
            },
        .reply = PagedListReply::Wrapped,
        .cell = pingListCell<PLPingTwoCell>(this),
        .rowsChanged = [this](bool restart) { PLPingModel::followRows(m_models, dataSource(), restart); },
    })
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
    m_inputDelegate.inputViewDidClickSendButton = [this](PLInputView& bar) { inputViewDidClickSendButton(bar); };
}

PLPingTwoVC::~PLPingTwoVC()
{
    // Members go before the base class and its view, so the borrowed views must leave the tree
    // here.
    if (m_inputView) {
        m_inputView->setDelegate(nullptr);
        m_inputView->removeFromSuperview();
    }
    if (m_headView) {
        // The table borrows the header until it goes.
        if (isViewLoaded() && tableView().tableHeaderView() == m_headView.get())
            tableView().setTableHeaderView(nullptr);
        m_headView->removeFromSuperview();
    }
}

PLPingTwoHead* PLPingTwoVC::headView()
{
    // Made once: model, height and page are taken at the first successful call, so the review has
    // to be set by then.
    if (!m_headView) {
        m_headView = PLPingTwoHead::viewFromXib();
        if (!m_headView)
            return nullptr;
        const float height = m_headModel ? m_headModel->headH() : 0;
        m_headView->setFrame({ 0, 0, view()->bounds().width, height });
        m_headView->setModel(m_headModel);
        m_headView->setMyVC(weak_from_this());
    }
    return m_headView.get();
}

PLInputView& PLPingTwoVC::inputView()
{
    if (!m_inputView) {
        m_inputView = std::make_unique<PLInputView>();
        m_inputView->setIdentifier("PLPingTwoVC.input");
        m_inputView->setDelegate(&m_inputDelegate);
    }
    return *m_inputView;
}

void PLPingTwoVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    initUI();
}

void PLPingTwoVC::initUI()
{
    navTitleL()->setText("评论");
    navTitleL()->sizeToFit();
    startList();
    view()->addSubview(&inputView());
}

void PLPingTwoVC::viewDidAppear(bool animated)
{
    PLPagedListVC::viewDidAppear(animated);
    layOutPage();
}

void PLPingTwoVC::viewWillLayoutSubviews()
{
    PLPagedListVC::viewWillLayoutSubviews();
    // Only a new size: a layout pass while the bar follows the keyboard leaves it there.
    if (m_laidOutSize.width > 0 && view()->bounds().size() != m_laidOutSize)
        layOutPage();
}

void PLPingTwoVC::layOutPage()
{
    const CGRect box = view()->bounds();
    // A width above 0 also tells viewWillLayoutSubviews() that the page has been laid out once.
    m_laidOutSize = box.size();
    const bool bottomInset = UIBarMetrics::current().bottomGap > 0;
    const float bottomGap = bottomInset ? 34 : 0;
    const float top = bottomInset ? 88 : 64;
    PLInputView& bar = inputView();
    const float barHeight = bar.heightThatFits();
    // With a view 812 high, a bar of 50 and the inset, the bar starts at 812 - 50 - 34 = 728 and
    // the table fills 88 to 728, which is 640 high.
    bar.setFrame({ 0, box.height - barHeight - bottomGap, box.width, barHeight });
    tableView().setFrame({ 0, top, box.width, bar.frame().y - top });
    tableView().setTableHeaderView(headView());
}

void PLPingTwoVC::inputViewDidClickSendButton(PLInputView& bar)
{
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void PLPingTwoVC::doCommitWithText(const std::string& text)
{
    // The replies keep the page (when shared) until they have run.
    std::shared_ptr<PLRefreshViewController> self = weak_from_this().lock();
    // Always a reply: without a review it goes to review 0, never to the game's reviews.
    sendPingComment(text, m_headModel ? m_headModel->Id : 0,
        [self, weak = m_weakFactory.weakPtr()](const std::optional<std::string>& message) {
            // self is empty when no shared_ptr owns the page; the weak pointer then tells whether
            // it still exists.
            if (auto* page = weak.get(); page && page->view())
                TSQMessage::showMessageWithSuperView(message, *page->view(), PLSdkContext::current().runLoop());
        });
}

} // namespace vorel
