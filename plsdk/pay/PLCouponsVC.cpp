/*
 * Runs the coupon picker from its scene to the choice. loadView builds the outlets, viewDidLoad
 * prepares the table and ends by sending the request, and couponsDidLoad fills m_dataSource, which
 * the table's callbacks read. A tap in a row comes back through the block set on its cell to pick,
 * which hands the coupon on and closes. The amount goes out with that first request, so setMoney
 * has to come before the view loads.
 */
#include "plsdk/pay/PLCouponsVC.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableViewNib.h"
#include "platform/uikit/UIViewClassRegistry.h"
#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PLCouponsCell.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Log.h"

#include <algorithm>
#include <cmath>

namespace vorel {

PLCouponsVC::PLCouponsVC() = default;

PLCouponsVC::~PLCouponsVC()
{
    // Members are destroyed after this body, m_dataSource before m_layout, so a table still alive
    // by then must no longer ask this object for rows.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void PLCouponsVC::loadView()
{
    // The list is a table in the storyboard.
    UIViewClassRegistry& registry = UIViewClassRegistry::shared();
    // The registry is shared, so the class is added just when nobody has done so yet; it must be
    // there before the scene is loaded.
    if (!registry.hasClass("UITableView"))
        registry.registerClass("UITableView", [] { return std::make_unique<UITableView>(); });
    m_layout = loadPayScene(*this, storyboardName, sceneIdentifier, this);
}

void PLCouponsVC::viewWillLayoutSubviews()
{
    if (!m_couponsView || !m_tableView)
        return;
    constexpr float designWidth = 355;
    constexpr float designHeight = 420;
    constexpr float titleHeight = 44;
    constexpr float linkHeight = 44;
    constexpr float margin = 10;
    const CGRect box = view()->bounds();
    CGRect card;
    // Clear of the window's sides by the list's margin at least (of a phone's corners held sideways).
    const float side = m_left ? m_left->constant : 10;
    // In a box 375 by 667 with a side of 10, the card is 355 by 420 at x 10 and y 124 (123.5
    // rounded), and the table gets 420 - 44 - 44 = 332 in height. At a box height of 390 the card
    // shrinks to 370. The lower bounds keep the width from going negative and the height from
    // falling below the title and link bands, so the table's height cannot go below 0.
    card.width = std::max(0.f, std::min(designWidth, box.width - 2 * side));
    card.height = std::max(titleHeight + linkHeight, std::min(designHeight, box.height - 2 * margin));
    card.x = std::round((box.width - card.width) / 2);
    card.y = std::round((box.height - card.height) / 2);
    m_couponsView->setFrame(card);
    // The box link is the card's last band, so the pay centre's rows never
    // show through behind its text.
    const float linkTop = card.height - linkHeight;
    m_tableView->setFrame({ 0, titleHeight, card.width, linkTop - titleHeight });
    if (m_gameBox)
        m_gameBox->setFrame({ 0, linkTop, card.width, linkHeight });
}

void PLCouponsVC::viewDidLoad()
{
    if (!m_tableView || !m_couponsView)
        return;
    // The table and the link become children of the card, since viewWillLayoutSubviews gives them
    // frames in the card's coordinates.
    m_couponsView->addSubview(m_tableView);
    if (m_gameBox)
        m_couponsView->addSubview(m_gameBox);
    // Clear of the rounded corners and the home indicator of a phone held sideways.
    if (m_left) {
        const CGRect screen = UIScreen::mainScreen().bounds();
        const bool sideways = screen.width > screen.height;
        m_left->constant = sideways && UIApplication::sharedApplication().windowSafeAreaInsets().bottom > 0 ? 40 : 10;
        // A changed constant has to be applied to the layout; viewWillLayoutSubviews also reads it
        // as the card's side margin.
        m_layout->applyConstraints();
    }
    m_tableView->setRowHeight(rowHeight);
    // The cell's layout is registered before the table gets its data source, so that dequeuing by
    // the reuse identifier can find it.
    if (const auto bundle = PLSDKResources::sdkBundle()) {
        registerNib(*m_tableView, *bundle / "PLCouponsCell.json", PLCouponsCell::reuseIdentifier,
            [] { return std::make_unique<PLCouponsCell>(); });
    }
    UIEdgeInsets inset = m_tableView->contentInset();
    // Leaves room to scroll the last row clear of the table's lower edge.
    inset.bottom = bottomInset;
    m_tableView->setContentInset(inset);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Last, when the table is ready to show the reply.
    loadData();
}

void PLCouponsVC::loadData()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument parameters(rapidjson::kObjectType);
    setObjectForField(parameters, share.userName(), "z");
    setObjectForField(parameters, share.appID(), "b");
    setObjectForField(parameters, share.gameID(), "e");
    setObjectForField(parameters, share.chanelid(), "f");
    setObjectForField(parameters, m_money, "mm");
    // The reply may arrive after the picker has gone, so the callback checks the weak pointer
    // before it touches this object. No failure handler is given: a failed request changes nothing
    // on screen.
    const WeakPtr<PLCouponsVC> weak = m_weakFactory.weakPtr();
    NetWorkManager::sharedInstance().POSTParametersSuccessFailure(
        PLSdkContext::current().settings().baseURL + "pay/getcoupons", parameters,
        [this, weak](const JsonValue& reply) {
            if (weak.get())
                couponsDidLoad(reply);
        },
        nullptr);
}

void PLCouponsVC::couponsDidLoad(const JsonValue& reply)
{
    if (!replyStatusIs(reply, "code", 1))
        return;
    auto data = reply.FindMember("data");
    if (data == reply.MemberEnd() || !data->value.IsArray())
        return;
    for (const JsonValue& coupon : data->value.GetArray()) {
        // An element that is no object is skipped and the rest of the list still shows.
        if (!coupon.IsObject())
            continue;
        // The reference holds until the next emplace_back, which may move the vector's storage, so
        // it is used within this pass alone. A coupon without a valid amount is still listed, but
        // isUsable is false for it and its button stays disabled.
        const PLCouponsModel& model = m_dataSource.emplace_back(coupon);
        if (!model.value())
            log(LogLevel::Warning, "PLCouponsVC: coupon %s has the value \"%s\", which is no amount: not usable",
                model.cid.c_str(), model.coupon_money.c_str());
    }
    if (m_tableView)
        m_tableView->reloadData();
}

int64_t PLCouponsVC::numberOfRowsInSection(UITableView&, int64_t)
{
    return int64_t(m_dataSource.size());
}

UITableViewCell* PLCouponsVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath)
{
    UITableViewCell* cell = tableView.dequeueReusableCellWithIdentifier(PLCouponsCell::reuseIdentifier);
    auto* coupon = dynamic_cast<PLCouponsCell*>(cell);
    // The cast gives null for a cell of another class, which is returned as it came. A reused cell
    // gets both a new model and a new block, so nothing of its former row remains.
    if (coupon && indexPath.row >= 0 && size_t(indexPath.row) < m_dataSource.size()) {
        coupon->setModel(m_dataSource[size_t(indexPath.row)]);
        coupon->setCouponsBlock([this](const PLCouponsModel& model) { pick(model); });
    }
    return cell;
}

void PLCouponsVC::pick(const PLCouponsModel& model)
{
    // One pick per picker: a second tap while it closes picks nothing more.
    if (m_picked)
        return;
    // Set before the block runs, so a pick made from inside the block is ignored as well.
    m_picked = true;
    if (m_couponsBlock)
        m_couponsBlock(model);
    close();
}

void PLCouponsVC::doCancel()
{
    close();
}

void PLCouponsVC::goToGameBox()
{
    openGameBoxPage("PLCouponsVC");
    close();
}

void PLCouponsVC::close()
{
    // Later, on the main queue: closing lets the picker go, and with it the
    // button whose tap is still being handled.
    const WeakPtr<PLCouponsVC> weak = m_weakFactory.weakPtr();
    // The task checks the weak pointer first, as the picker may be gone when it runs, and
    // dismisses just a picker that is still presented.
    PLSdkContext::current().mainQueue().async([this, weak] {
        if (weak.get() && presentingViewController())
            dismissViewController(true);
    });
}

const UILayoutConnectionTable& PLCouponsVC::layoutConnections() const
{
    // The strings are the names by which the storyboard scene refers to these members, the colon
    // of "doCancel:" included, so renaming one means changing both sides.
    static const UILayoutConnections<PLCouponsVC> table { { { "couponsView", &PLCouponsVC::m_couponsView },
                                                              { "tableView", &PLCouponsVC::m_tableView },
                                                              { "gameBoxBtn", &PLCouponsVC::m_gameBox } },
        { { "doCancel:", &PLCouponsVC::doCancel }, { "goToGameBox", &PLCouponsVC::goToGameBox } },
        { { "left", &PLCouponsVC::m_left } } };
    return table;
}

} // namespace vorel
