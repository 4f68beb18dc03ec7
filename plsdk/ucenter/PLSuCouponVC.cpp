// Replies hold the screen weakly: a reply to a screen that
// went does nothing.
#include "plsdk/ucenter/PLSuCouponVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewNib.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/ucenter/PLSuCouponCell.h"
#include "plsdk/ucenter/PLSuMyCouponVC.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

namespace {

constexpr const char* serverErrorText = "服务器错误";
constexpr const char* claimedText = "领取成功";

// A missing value is sent as empty text, so the key is present either way. Key and value are
// copied with the body's own allocator, so the body does not depend on the caller's strings.
void addText(JsonDocument& body, const char* key, const std::optional<std::string>& value)
{
    auto& allocator = body.GetAllocator();
    body.AddMember(JsonValue(key, allocator), JsonValue(value.value_or("").c_str(), allocator), allocator);
}

} // namespace

PLSuCouponVC::PLSuCouponVC()
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

// Runs before the members are destroyed, so the button and the scene's view are out of their
// parents while both sides still exist.
PLSuCouponVC::~PLSuCouponVC()
{
    if (m_navBtn)
        m_navBtn->removeFromSuperview();
    if (m_scene && m_scene->lastTopLevelView())
        m_scene->lastTopLevelView()->removeFromSuperview();
}

// The screen owns the button, and later calls return the same one. initUI relies on that: it takes
// the bounds from one call and adds the button with another.
UIButton& PLSuCouponVC::navBtn()
{
    if (!m_navBtn) {
        m_navBtn = std::make_unique<UIButton>(CGRect { 0, 0, 80, 25 });
        m_navBtn->setIdentifier("PLSuCouponVC.navBtn");
        m_navBtn->setTitle("我的抵扣券");
        m_navBtn->setTitleColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
        m_navBtn->setTitleFont(UIFont::systemFontOfSize(14));
        m_navBtn->setTouchUpInside([this](UIButton&) { goToMyCouponVC(); });
    }
    return *m_navBtn;
}

void PLSuCouponVC::viewDidLoad()
{
    PLRefreshViewController::viewDidLoad();
    initUI();
}

void PLSuCouponVC::initUI()
{
    // The screen is passed as the layout's owner; layoutConnections offers it the two actions by
    // name. If no scene loads, the title, button and list are still set up.
    m_scene = PLUcenterNibs::loadScene(sceneIdentifier, *this);
    if (UIView* scene = m_scene ? m_scene->lastTopLevelView() : nullptr) {
        // The scene covers the page at any size, its buttons along the bottom.
        scene->setFrame(view()->bounds());
        scene->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 puts the scene behind the page's other subviews, so it does not cover the list.
        view()->insertSubviewAtIndex(scene, 0);
    }
    navTitleL()->setText("抵扣券领取");
    navTitleL()->sizeToFit();
    // The holder takes the button's size, 80 by 25. The bar item gets a plain pointer to it, so
    // m_navBtnHolder must stay alive as long as the item is in use.
    m_navBtnHolder = std::make_unique<UIView>(navBtn().bounds());
    m_navBtnHolder->addSubview(&navBtn());
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = m_navBtnHolder.get();
    navigationItem().setRightBarButtonItem(item);
    tableView().setBackgroundColor({ 245 / 255.f, 245 / 255.f, 245 / 255.f, 1 });
    // Registered before the first load, because cellForRowAtIndexPath dequeues its cells by this
    // identifier.
    registerNib(tableView(), PLUcenterNibs::nibPath(PLSuCouponCell::identifier), PLSuCouponCell::identifier,
        [] { return std::make_unique<PLSuCouponCell>(PLSuCouponCell::identifier); });
    tableViewDidTriggerHeaderRefresh();
}

// Fits the list between the scene's top part and its bottom buttons, with larger margins when the
// device has a bottom gap. A view 812 high with a gap leaves 812 - 155 - 106 = 551 for the list;
// one 667 high without a gap leaves 667 - 131 - 72 = 464.
void PLSuCouponVC::viewWillLayoutSubviews()
{
    const bool bottomInset = UIBarMetrics::current().bottomGap > 0;
    const float top = bottomInset ? 155 : 131;
    const float bottom = bottomInset ? 106 : 72;
    const CGRect box = view()->bounds();
    tableView().setFrame({ 0, top, box.width, box.height - top - bottom });
}

void PLSuCouponVC::goToMyCouponVC()
{
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<PLSuMyCouponVC>(), true);
}

void PLSuCouponVC::goToBox()
{
    openGameBoxPage("PLSuCouponVC");
}

void PLSuCouponVC::toast(const std::optional<std::string>& text)
{
    if (view())
        TSQMessage::showMessageWithSuperView(text, *view(), PLSdkContext::current().runLoop());
}

void PLSuCouponVC::tableViewDidTriggerHeaderRefresh()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    addText(body, "username", share.userName());
    addText(body, "type", "ios");
    addText(body, "cpsId", share.chanelid());
    addText(body, "gid", share.gameID());
    // Both handlers test this pointer before they use the captured `this`, which may be gone by
    // the time the reply comes.
    const WeakPtr<PLSuCouponVC> weak = m_weakFactory.weakPtr();
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        listPath, body,
        [this, weak](const JsonValue& reply) {
            if (weak.get())
                listArrived(reply);
        },
        [this, weak](const platform::URLError&) {
            // The failure handler does not touch m_coupons, so coupons from an earlier load are
            // kept.
            if (weak.get())
                tableViewDidFinishTriggerHeaderReload(true, false);
        });
}

void PLSuCouponVC::listArrived(const JsonValue& reply)
{
    if (!replyStatusIs(reply, "a", 1)) {
        toast(replyText(reply, "b"));
        return;
    }
    // An accepted reply replaces the list rather than adding to it. The rows are expected at
    // c.data, as in {"a":1,"c":{"data":[...]}}; if either level is missing or of another type, the
    // list ends up empty.
    m_coupons.clear();
    if (auto c = reply.FindMember("c"); c != reply.MemberEnd() && c->value.IsObject()) {
        if (auto data = c->value.FindMember("data"); data != c->value.MemberEnd() && data->value.IsArray()) {
            for (const JsonValue& row : data->value.GetArray())
                m_coupons.push_back(PLSuCouponModel::fromDictionary(row));
        }
    }
    // One page: the footer shows at once that there is no more.
    setPage(1);
    setTotalPage(1);
    setShowRefreshFooter(true);
    tableViewDidFinishTriggerHeaderReload(true, true);
}

// Claimed coupons stay in m_coupons and are still counted as rows, but get height 0. That keeps
// the row number equal to the index in m_coupons, which the cell and claim code depend on.
float PLSuCouponVC::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_coupons.size())
        return 0;
    return m_coupons[size_t(indexPath.row)].isClaimed() ? 0 : rowHeight;
}

UITableViewCell* PLSuCouponVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLSuCouponCell::identifier);
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_coupons.size())
        return cell;
    const PLSuCouponModel& coupon = m_coupons[size_t(indexPath.row)];
    // Set in both directions, since a reused cell may still be hidden from a claimed row. A
    // claimed row's card keeps its old texts, which do not show.
    cell->setHidden(coupon.isClaimed());
    if (auto* card = dynamic_cast<PLSuCouponCell*>(cell); card && !coupon.isClaimed())
        card->setModel(coupon);
    return cell;
}

void PLSuCouponVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    claim(indexPath);
}

// Claims the coupon of one row and, once the server accepts, marks it claimed in place instead of
// loading the list again.
void PLSuCouponVC::claim(NSIndexPath indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_coupons.size())
        return;
    // Copied now, because a refresh or claim-all can empty m_coupons before the reply arrives.
    const int64_t cid = m_coupons[size_t(indexPath.row)].cid;
    JsonDocument body;
    body.SetObject();
    body.AddMember("cid", cid, body.GetAllocator());
    addText(body, "username", ShareVale::sharedInstance().userName());
    // The callback may capture a plain `this`, since postClaim runs it only after finding the
    // screen alive.
    postClaim(claimPath, body, [this, cid, indexPath] {
        // The list may have changed meanwhile (claim-all): only that coupon in that row collapses.
        const size_t row = size_t(indexPath.row);
        // If row 2 was tapped for cid 7 and a refresh has since put cid 9 there, nothing is
        // marked. The row test comes first, as the list may now be shorter.
        if (row >= m_coupons.size() || m_coupons[row].cid != cid)
            return;
        // assign(1, …): GCC 12 warns falsely on assigning a literal here.
        m_coupons[row].is_get.assign(1, '1');
        // The reload makes the table ask for the row's height again, which is now 0.
        tableView().reloadRowsAtIndexPaths({ indexPath });
    });
}

// Names no single coupon, only the game and the player. On acceptance the local list is emptied
// without asking the server again; on refusal or failure it stays as it was.
void PLSuCouponVC::getAllCoupons()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    addText(body, "gid", share.gameID());
    addText(body, "username", share.userName());
    postClaim(claimAllPath, body, [this] {
        m_coupons.clear();
        tableView().reloadData();
    });
}

// Shared by the single claim and claim-all. A reply that arrives can still be a refusal, so "a"
// must be 1 before `claimed` runs. Each handler holds its own weak pointer and does nothing once
// the screen is gone.
void PLSuCouponVC::postClaim(const char* path, const JsonValue& body, std::function<void()> claimed)
{
    // Accepted: "领取成功", then `claimed`; refused: the server's word; failed: "服务器错误".
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, body,
        [weak = m_weakFactory.weakPtr(), claimed = std::move(claimed)](const JsonValue& reply) {
            auto* screen = weak.get();
            if (!screen)
                return;
            if (!replyStatusIs(reply, "a", 1)) {
                screen->toast(replyText(reply, "b"));
                return;
            }
            screen->toast(std::string(claimedText));
            claimed();
        },
        [weak = m_weakFactory.weakPtr()](const platform::URLError&) {
            if (auto* screen = weak.get())
                screen->toast(std::string(serverErrorText));
        });
}

// The scene's controls reach these two methods by name, so the names must match the layout. No
// views are connected. The table is built once and serves every instance, as it holds member
// pointers and no objects.
const UILayoutConnectionTable& PLSuCouponVC::layoutConnections() const
{
    static const UILayoutConnections<PLSuCouponVC> table { {},
        { { "getAllCoupons", &PLSuCouponVC::getAllCoupons }, { "goToBox", &PLSuCouponVC::goToBox } } };
    return table;
}

} // namespace vorel
