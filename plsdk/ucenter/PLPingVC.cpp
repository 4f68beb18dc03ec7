/*
 * Runs the page of a game's reviews: a banner that opens a web page, a heading with a sort menu,
 * the paged list of reviews, and a bar that posts a new one. The menu's choice lives in m_flag,
 * which goes into the list requests; picking an option reloads the list. Selecting a row pushes
 * PLPingTwoVC with that row's own model, so both pages work on one object. initUI() builds the
 * views once, and layOutPage() places them when the page appears or its size changes.
 */
#include "plsdk/ucenter/PLPingVC.h"

#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingList.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "plsdk/ucenter/PLPingTwoVC.h"
#include "rt2/base/Log.h"
#include "rt2/base/Wtf8.h"

namespace vorel {

PLPingVC::PLPingVC()
    : PLPagedListVC({
        .path = listPath,
        .parameters =
            [this] {
                JsonDocument body = pingListParameters();
                // The sort choice as an index into m_menuArr, read when the body is built.
                body.AddMember("px", m_flag, body.GetAllocator());
                return body;
            },
        .reply = PagedListReply::Wrapped,
        .pullToRefresh = true,
        .cell = pingListCell<PLPingCell>(this),
        // The models follow the rows: all anew after a first page, the new ones after a next page.
        .rowsChanged = [this](bool restart) { PLPingModel::followRows(m_models, dataSource(), restart); },
        .select = [this](size_t row) { openReplies(row); },
    })
{
    m_inputDelegate.inputViewDidClickSendButton = [this](PLInputView& bar) { inputViewDidClickSendButton(bar); };
}

PLPingVC::~PLPingVC()
{
    if (m_inputView) {
        m_inputView->setDelegate(nullptr);
        m_inputView->removeFromSuperview();
    }
    // These views are members and are gone before the base class drops its view, so each is taken
    // out here, children ahead of the view that holds them.
    m_menu.removeFromSuperview();
    m_topLabel.removeFromSuperview();
    m_topView.removeFromSuperview();
    m_picTap.removeFromSuperview();
    m_picView.removeFromSuperview();
}

PLInputView& PLPingVC::inputView()
{
    if (!m_inputView) {
        m_inputView = std::make_unique<PLInputView>();
        m_inputView->setIdentifier("PLPingVC.input");
        m_inputView->setDelegate(&m_inputDelegate);
    }
    return *m_inputView;
}

void PLPingVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    initUI();
}

void PLPingVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    m_picView.setIdentifier("PLPingVC.banner");
    m_picView.setImage(PLSDKResources::sdkImageNamed("pl_tab_ping_topPic.png"));
    m_picView.setContentMode(UIViewContentMode::ScaleAspectFit);
    m_picView.setUserInteractionEnabled(true);
    // The banner answers a tap as a whole: a clear button over it.
    m_picTap.setIdentifier("PLPingVC.bannerTap");
    m_picTap.setTouchUpInside([this](UIButton&) { goToRoleVC(); });
    m_picView.addSubview(&m_picTap);
    view()->addSubview(&m_picView);
    // Index 1 is "按热度" in the list below, the same text the menu starts with as its title, so the
    // two change together. It is set ahead of startList() because list requests carry it.
    m_flag = 1;
    m_menuArr = { "按时间", "按热度" };

    const float width = view()->bounds().width;
    m_topView.setIdentifier("PLPingVC.heading");
    m_topView.setFrame({ 0, 0, width, headingHeight });
    m_topLabel.setFrame({ 16, 0, 100, headingHeight });
    m_topLabel.setText("游戏点评");
    m_topLabel.setTextAlignment(NSTextAlignment::Left);
    m_topLabel.setTextColor({ 0, 0, 0, 1 });
    // The UI kit's fonts have no medium weight: bold is the nearest.
    m_topLabel.setFont(UIFont::boldSystemFontOfSize(15));
    m_topView.addSubview(&m_topLabel);
    // At width 375 the menu starts at 375 - 80 - 16 = 279 and ends 16 short of the right edge, as
    // the heading's label starts 16 from the left.
    m_menu.setFrame({ width - 80 - 16, 0, 80, headingHeight });
    m_menu.setIdentifier("PLPingVC.menu");
    m_menu.setDataSource(this);
    m_menu.setDelegate(this);
    m_menu.setBackgroundColor({ 0, 0, 0, 0 });
    m_menu.setTitle("按热度");
    m_menu.titleLabel().setFont(UIFont::boldSystemFontOfSize(12));
    m_menu.titleLabel().setTextColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
    m_menu.titleLabel().setTextAlignment(NSTextAlignment::Left);
    m_menu.arrowView().setImage(PLSDKResources::sdkImageNamed("pl_tab_autoArrow.png"));
    m_menu.setOptionFont(UIFont::systemFontOfSize(12));
    m_menu.setOptionTextColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
    m_menu.setOptionBackgroundColor({ 240 / 255.f, 240 / 255.f, 240 / 255.f, 1 });
    m_menu.setSeparatorColor({ 1, 1, 1, 1 });
    m_menu.setOptionIconSize({ 1, 1 });
    m_topView.addSubview(&m_menu);
    view()->addSubview(&m_topView);

    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    startList();
    view()->addSubview(&inputView());
}

void PLPingVC::viewDidAppear(bool animated)
{
    PLPagedListVC::viewDidAppear(animated);
    layOutPage();
}

void PLPingVC::viewWillLayoutSubviews()
{
    PLPagedListVC::viewWillLayoutSubviews();
    // Only a new size: a layout pass while the bar follows the keyboard leaves it there.
    if (m_laidOutSize.width > 0 && view()->bounds().size() != m_laidOutSize)
        layOutPage();
}

void PLPingVC::layOutPage()
{
    const CGRect box = view()->bounds();
    // Remembered for viewWillLayoutSubviews(), which leaves the page alone until this has run once
    // and then acts on a changed size only.
    m_laidOutSize = box.size();
    PLInputView& bar = inputView();
    const float barHeight = bar.heightThatFits();
    // The bar is placed before the table, whose height is what remains above it: with a view 600
    // high and a bar of 50 the bar starts at 550, and the table ends there.
    bar.setFrame({ 0, box.height - barHeight, box.width, barHeight });
    m_picView.setFrame({ 0, 0, box.width, bannerHeight });
    // Follows the banner's new frame, so the whole picture stays tappable.
    m_picTap.setFrame(m_picView.bounds());
    const float headingTop = bannerHeight + headingGap;
    m_topView.setFrame({ 0, headingTop, box.width, headingHeight });
    const float tableTop = headingTop + headingHeight;
    tableView().setFrame({ 0, tableTop, box.width, bar.frame().y - tableTop });
}

void PLPingVC::goToRoleVC()
{
    pushPingWebPage(this, rulesName, rulesPath);
}

void PLPingVC::openReplies(size_t row)
{
    UINavigationController* navigation = navigationController();
    // m_models follows the table's rows, so the row number indexes it directly; a number past its
    // end, or a page outside a navigation controller, opens nothing.
    if (row >= m_models.size() || !navigation)
        return;
    auto replies = std::make_shared<PLPingTwoVC>();
    // Set before the push, since the new page takes its header and its request id from it.
    replies->setHeadModel(m_models[row]);
    navigation->pushViewController(replies, true);
}

std::string PLPingVC::titleForOptionAtIndex(PLSuDropMenu&, int64_t index)
{
    // An index outside the list, negative ones included, gives an empty title.
    return index >= 0 && size_t(index) < m_menuArr.size() ? m_menuArr[size_t(index)] : std::string();
}

void PLPingVC::dropMenuDidSelectOptionAtIndex(PLSuDropMenu&, int64_t index)
{
    // Stored before the reload, whose request reads it.
    m_flag = index;
    tableViewDidTriggerHeaderRefresh();
}

void PLPingVC::inputViewDidClickSendButton(PLInputView& bar)
{
    const std::string text = bar.plainText();
    // The player's words stay out of the log: only their length.
    log(LogLevel::Debug, "输出 = %zu", utf16LengthOfWtf8(text));
    bar.clearText();
    doCommitWithText(text);
}

void PLPingVC::doCommitWithText(const std::string& text)
{
    // The replies keep the page (when shared) until they have run.
    std::shared_ptr<PLRefreshViewController> self = weak_from_this().lock();
    // Without a pid the text is posted as a review of the game, where PLPingTwoVC passes the id of
    // its review.
    sendPingComment(
        text, std::nullopt, [self, weak = m_weakFactory.weakPtr()](const std::optional<std::string>& message) {
            if (auto* page = weak.get(); page && page->view())
                TSQMessage::showMessageWithSuperView(message, *page->view(), PLSdkContext::current().runLoop());
        });
}

} // namespace vorel
