// Replies hold the page weakly: a reply to a page that went
// does nothing.
#include "plsdk/ucenter/PLGiftVC.h"

#include "platform/uikit/UITableViewNib.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "plsdk/ucenter/PLGiftCell.h"
#include "plsdk/ucenter/PLScrollScene.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "rt2/base/Log.h"

namespace vorel {

namespace {

constexpr const char* serverErrorText = "服务器错误";
constexpr float cardBottomGap = 12;

} // namespace

PLGiftVC::~PLGiftVC()
{
    // The table holds plain pointers to this page and belongs to the layout, which is destroyed
    // only after this body, so it must let go of them first.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void PLGiftVC::loadView()
{
    // Loading with this page as owner fills the outlets. The layout is kept because layOutTable
    // applies its constraints again later. If no scene loads, the base class makes the view and
    // the outlets stay null.
    m_layout = PLScrollScene::loadScene(sceneIdentifier, *this);
    if (UIView* scene = m_layout ? m_layout->lastTopLevelView() : nullptr)
        setView(scene);
    else
        UIViewController::loadView();
}

void PLGiftVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initUI();
}

void PLGiftVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    // Must be set before loadData below, which takes the requested type from this button's tag.
    m_nowBtn = m_oneBtn;
    if (m_btnsView) {
        for (UIView* child : m_btnsView->subviews()) {
            if (auto* type = dynamic_cast<UIButton*>(child))
                type->setTitleColorForState({ 1, 1, 1, 1 }, UIControlStateSelected);
        }
    }
    if (m_oneBtn)
        m_oneBtn->setSelected(true);
    if (m_tableView) {
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        // Registered before any row is asked for, since cellForRowAtIndexPath gets its cells by
        // this identifier.
        registerNib(*m_tableView, PLUcenterNibs::nibPath(PLGiftCell::identifier), PLGiftCell::identifier,
            [] { return std::make_unique<PLGiftCell>(PLGiftCell::identifier); });
        // listArrived multiplies the same constant by the row count for the table's height, so the
        // two must stay equal or rows are cut off or leave a gap.
        m_tableView->setRowHeight(rowHeight);
        // Sized to its rows inside the scrolling page: a drag or the wheel on
        // the rows moves the page unless the rows themselves can scroll.
        m_tableView->setAlwaysBounceVertical(false);
    }
    loadData();
}

void PLGiftVC::viewWillLayoutSubviews()
{
    if (m_giftView)
        UIViewExtension::setShadowWithRadius(*m_giftView, 10);
    layOutTable();
}

// Works from the inside out: the constraints size the table, the card is then stretched to the
// table's bottom edge, and last the page's content is fitted to the card. Another order would
// measure stale frames.
void PLGiftVC::layOutTable()
{
    if (m_layout)
        m_layout->applyConstraints();
    // The card holds the whole table; the page scrolls.
    if (m_giftView && m_tableView)
        UIViewExtension::setHeight(*m_giftView, UIViewExtension::bottom(*m_tableView) + cardBottomGap);
    // The cast fails for a root view that does not scroll, and the content height is then left
    // alone.
    if (auto* scroll = dynamic_cast<UIScrollView*>(view()))
        PLScrollScene::fitContentHeight(*scroll, cardBottomGap);
}

void PLGiftVC::doBtnClick(UIButton& button)
{
    // A tap on the selected type sends no new request.
    if (&button == m_nowBtn)
        return;
    button.setBackgroundColor(UIColorExtension::colorWithHexString("#6137E7"));
    button.setSelected(true);
    if (m_nowBtn) {
        m_nowBtn->setBackgroundColor({ 0, 0, 0, 0 });
        m_nowBtn->setSelected(false);
    }
    // Moved on before loadData, which reads the new button's tag.
    m_nowBtn = &button;
    loadData();
}

void PLGiftVC::loadData()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    // A value not known yet is sent as an empty string, so the key is present in each request.
    body.AddMember("appid", JsonValue(share.appID().value_or("").c_str(), allocator), allocator);
    body.AddMember("gid", JsonValue(share.gameID().value_or("").c_str(), allocator), allocator);
    body.AddMember("username", JsonValue(share.userName().value_or("").c_str(), allocator), allocator);
    // A button tagged 12 asks for type 2; without a button the type is 0.
    body.AddMember("lx", m_nowBtn ? m_nowBtn->tag() - 10 : 0, allocator);
    // Only the newest list counts: an earlier type's answer may come last.
    const uint64_t generation = ++m_generation;
    const WeakPtr<PLGiftVC> weak = m_weakFactory.weakPtr();
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        listPath, body,
        [this, weak, generation](const JsonValue& reply) {
            // The weak pointer is tested first, as the page's counter may be read only while the
            // page lives. If type A was request 1 and type B request 2, a late answer to A finds 1
            // against 2 and is dropped; the failure branch does the same, so an old error raises
            // no toast.
            if (weak.get() && generation == m_generation)
                listArrived(reply);
        },
        [this, weak, generation](const platform::URLError&) {
            if (weak.get() && generation == m_generation)
                toast(serverErrorText);
        });
}

void PLGiftVC::listArrived(const JsonValue& reply)
{
    // The list is the reply itself; anything else is the server's fault, and
    // the packs shown stay.
    if (!reply.IsArray()) {
        log(LogLevel::Warning, "PLGiftVC: the pack list is no array");
        toast(serverErrorText);
        return;
    }
    m_dataSource.CopyFrom(reply, m_dataSource.GetAllocator());
    // Three packs make the table 360 high. The constant is set before layOutTable applies it, and
    // the reload follows so that the rows are built in a table of the right size.
    if (m_tableViewH)
        m_tableViewH->constant = float(m_dataSource.Size()) * rowHeight;
    layOutTable();
    if (m_tableView)
        m_tableView->reloadData();
}

void PLGiftVC::toast(const char* text)
{
    if (view())
        TSQMessage::showMessageWithSuperView(std::string(text), *view(), PLSdkContext::current().runLoop());
}

int64_t PLGiftVC::numberOfRowsInSection(UITableView&, int64_t)
{
    // Until the first reply the document is null, not an array, and asking for its size would be
    // invalid.
    return m_dataSource.IsArray() ? int64_t(m_dataSource.Size()) : 0;
}

UITableViewCell* PLGiftVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLGiftCell::identifier);
    auto* gift = dynamic_cast<PLGiftCell*>(cell);
    // A cell of another kind or an index outside the list is returned unfilled.
    if (!gift || indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(table, 0))
        return cell;
    gift->setDic(m_dataSource[rapidjson::SizeType(indexPath.row)]);
    // The cell's block can be called after the page has gone, so it tests the page before
    // reloading.
    const WeakPtr<PLGiftVC> weak = m_weakFactory.weakPtr();
    gift->setDoRefrsh([this, weak] {
        if (weak.get())
            loadData();
    });
    return cell;
}

const UILayoutConnectionTable& PLGiftVC::layoutConnections() const
{
    // Ties the scene's outlet, action and constraint names to members. The height constraint is
    // what lets listArrived resize the table.
    static const UILayoutConnections<PLGiftVC> table {
        { { "giftView", &PLGiftVC::m_giftView }, { "btnsView", &PLGiftVC::m_btnsView },
            { "oneBtn", &PLGiftVC::m_oneBtn }, { "tableView", &PLGiftVC::m_tableView } },
        { { "doBtnClick:", &PLGiftVC::doBtnClick } }, { { "tableViewH", &PLGiftVC::m_tableViewH } }
    };
    return table;
}

} // namespace vorel
