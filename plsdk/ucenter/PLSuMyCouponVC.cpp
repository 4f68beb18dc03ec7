/*
 * Shows the coupons as a paged list under a two-button strip, where the chosen button decides
 * which status is requested. A tap goes through btnClick(), which stores the new status and then
 * asks the base list for a header refresh; the parameter lambda reads that status when it runs,
 * and the cards are given the same value. Strip, buttons and underline are built together on the
 * first topView() call, with the first tab already chosen. Buttons are told apart by their tags,
 * 10 and 11, which must stay in step wherever they are compared.
 */
#include "plsdk/ucenter/PLSuMyCouponVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UIViewAnimation.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuCouponModel.h"
#include "plsdk/ucenter/PLSuMyCouponCell.h"

#include <algorithm>

namespace vorel {

namespace {

constexpr float stripHeight = 45;
constexpr float underlineWidth = 40;
constexpr float underlineHeight = 3;

std::unique_ptr<UIButton> makeTabButton(const char* title, int64_t tag, CGRect frame)
{
    auto button = std::make_unique<UIButton>(frame);
    button->setTitle(title);
    button->setTag(tag);
    button->setTitleColorForState(
        UIColorExtension::colorWithHexString(PLSuMyCouponVC::normalColor), UIControlStateNormal);
    // The chosen tab is the disabled one, so the selected colour belongs to the disabled state.
    button->setTitleColorForState(
        UIColorExtension::colorWithHexString(PLSuMyCouponVC::selectedColor), UIControlStateDisabled);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    return button;
}

} // namespace

PLSuMyCouponVC::PLSuMyCouponVC()
    : PLPagedListVC({
        .path = path,
        .parameters =
            [this] {
                ShareVale& share = ShareVale::sharedInstance();
                // Only `this` is captured: m_status is not constructed yet while the base is, and
                // it changes later with the tab.
                return listParameters({ { "username", share.userName() }, { "gid", share.gameID() },
                    { "cpsId", share.chanelid() }, { "appid", share.appID() }, { "status", m_status } });
            },
        .cell = PLPagedListCell::of<PLSuMyCouponCell>(100,
            [this](PLSuMyCouponCell& card, size_t row) {
                card.setModel(PLSuCouponModel::fromDictionary(dataSource()[row]));
                card.setStatus(m_status);
            }),
        // Below the bar and the strip, at each layout: the list follows a resized window.
        .tableFrame =
            [](const CGRect& box) {
                // With a 64-point bar the list starts at 64 + 45 = 109; a box 480 high leaves it
                // 371, and a box shorter than 109 gives height 0, not a negative one.
                const float top = UIBarMetrics::current().topBarHeight + stripHeight;
                return CGRect { 0, top, box.width, std::max(0.f, box.height - top) };
            },
    })
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

PLSuMyCouponVC::~PLSuMyCouponVC()
{
    // The parent view was handed a plain pointer, so the strip must leave it before the member is
    // destroyed.
    if (m_topView)
        m_topView->removeFromSuperview();
}

UIView& PLSuMyCouponVC::topView()
{
    if (m_topView)
        return *m_topView;
    const float width = view()->bounds().width;
    m_topView = std::make_unique<UIView>(CGRect { 0, UIBarMetrics::current().topBarHeight, width, stripHeight });
    m_topView->setIdentifier("PLSuMyCouponVC.topView");
    m_topView->setBackgroundColor({ 1, 1, 1, 1 });
    m_usable = makeTabButton("可用", 10, { 0, 0, width / 2, stripHeight });
    m_unusable = makeTabButton("不可用", 11, { width / 2, 0, width / 2, stripHeight });
    for (UIButton* button : { m_usable.get(), m_unusable.get() }) {
        button->setTouchUpInside([this](UIButton& tapped) { btnClick(tapped); });
        m_topView->addSubview(button);
    }
    m_indicator
        = std::make_unique<UIView>(CGRect { 0, stripHeight - underlineHeight, underlineWidth, underlineHeight });
    m_indicator->setBackgroundColor(UIColorExtension::colorWithHexString(selectedColor));
    // After the buttons: the underline lies above them.
    m_topView->addSubview(m_indicator.get());
    // Matches the "1" that initUI() stores before the first request.
    m_usable->setEnabled(false);
    m_usable->setTitleFont(UIFont::systemFontOfSize(16));
    // In a strip 320 wide the first tab's centre is 80, so the 40-wide underline runs from 60 to
    // 100.
    m_indicator->setCenter({ m_usable->center().x, m_indicator->center().y });
    m_nowBtn = m_usable.get();
    return *m_topView;
}

UIButton* PLSuMyCouponVC::tabButton(int64_t tag) const
{
    return tag == 10 ? m_usable.get() : tag == 11 ? m_unusable.get() : nullptr;
}

void PLSuMyCouponVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    initUI();
}

void PLSuMyCouponVC::initUI()
{
    navTitleL()->setText("我的抵扣券");
    navTitleL()->sizeToFit();
    m_status = "1";
    view()->addSubview(&topView());
    tableView().setBackgroundColor({ 245 / 255.f, 245 / 255.f, 245 / 255.f, 1 });
    startList();
}

void PLSuMyCouponVC::btnClick(UIButton& button)
{
    // A repeated call for the current tab neither animates nor reloads.
    if (&button == m_nowBtn)
        return;
    button.setEnabled(false);
    UIButton* previous = m_nowBtn;
    if (previous)
        previous->setEnabled(true);
    // The fonts change at once; the underline slides under the tapped tab.
    button.setTitleFont(UIFont::systemFontOfSize(16));
    if (previous)
        previous->setTitleFont(UIFont::systemFontOfSize(15));
    if (m_indicator) {
        CGRect frame = m_indicator->frame();
        // Only x changes. For a second tab centred at 240 it becomes 240 - 20 = 220.
        frame.x = button.center().x - frame.width / 2;
        UIViewAnimation::animate(PLSdkContext::current().runLoop(), *m_indicator, 0.25, 0, { .frame = frame });
    }
    m_nowBtn = &button;
    // Must be stored before the refresh, whose request parameters are read from it.
    m_status = button.tag() == 10 ? "1" : "0";
    tableViewDidTriggerHeaderRefresh();
}

} // namespace vorel
