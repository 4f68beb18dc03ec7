// The reply holds the page's liveness token weakly: a reply to a page that
// went does nothing.
#include "plsdk/ucenter/PLWelfareVC.h"

#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableViewNib.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "plsdk/ucenter/PLScrollScene.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "plsdk/ucenter/PLWelfareVipCell.h"

#include <cmath>

namespace vorel {

namespace {

constexpr const char* serverErrorText = "服务器错误";
// Below the welfare text when it shows whole and needs no button.
constexpr float wholeTextBottom = 16;
// Between the sections, and below the last.
constexpr float sectionGap = 16;

// Built as a document like the reply's levels, so the header passes through m_dataSource and the
// cell code as an ordinary row.
JsonDocument headerRow()
{
    JsonDocument row;
    row.SetObject();
    row.AddMember("item1", "等级", row.GetAllocator());
    row.AddMember("item2", "充值", row.GetAllocator());
    return row;
}

} // namespace

// The table was given plain pointers to this page. Clearing them keeps a table that outlives the
// page from calling into it.
PLWelfareVC::~PLWelfareVC()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// If the scene does not load, the page gets the base class's plain view and the outlets stay null,
// which is why the methods below test them before use. m_layout is kept because layOutSections
// applies its constraints again.
void PLWelfareVC::loadView()
{
    m_layout = PLScrollScene::loadScene(sceneIdentifier, *this);
    if (UIView* scene = m_layout ? m_layout->lastTopLevelView() : nullptr)
        setView(scene);
    else
        UIViewController::loadView();
}

void PLWelfareVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initUI();
}

void PLWelfareVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    if (m_fanliBtn)
        m_fanliBtn->setBorder(1, UIColorExtension::colorWithHexString("#4816CA"));
    if (m_vipView)
        UIViewExtension::setLayerBorderWidthBorderColor(*m_vipView, 1, UIColorExtension::colorWithHexString("#F08726"));
    // Selected means unfolded for both buttons, so this title, which offers folding, belongs to
    // the selected state.
    for (UIButton* fold : { m_vipBtn, m_fuliBtn }) {
        if (fold)
            fold->setTitleForState("收起", UIControlStateSelected);
    }
    if (m_tableView) {
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        registerNib(*m_tableView, PLUcenterNibs::nibPath(PLWelfareVipCell::identifier), PLWelfareVipCell::identifier,
            [] { return std::make_unique<PLWelfareVipCell>(PLWelfareVipCell::identifier); });
        m_tableView->setRowHeight(rowHeight);
        // Sized to its rows inside the scrolling page: a drag or the wheel on
        // the rows moves the page unless the rows themselves can scroll.
        m_tableView->setAlwaysBounceVertical(false);
    }
    // Comes last, so that the data source and the cell class are in place when a reply reloads the
    // table.
    loadData();
}

// Runs at each layout pass, so the sections are measured again when the page changes size.
void PLWelfareVC::viewWillLayoutSubviews()
{
    if (m_fanliView)
        UIViewExtension::setShadowWithRadius(*m_fanliView, 10);
    if (m_fuliView)
        UIViewExtension::setShadowWithRadius(*m_fuliView, 10);
    layOutSections();
}

// The fold buttons and the reply change the constraint constants and then call this to make them
// visible. For example, a table starting at 50 with height 176 and bottom constant 40 gives a
// section 266 high.
void PLWelfareVC::layOutSections()
{
    if (!m_layout)
        return;
    // A section's height follows what it holds: the constraints then place
    // the table, the text and the buttons from the section's bottom.
    if (m_vipView && m_tableView && m_tableViewH && m_tableViewBottom)
        UIViewExtension::setHeight(
            *m_vipView, UIViewExtension::top(*m_tableView) + m_tableViewH->constant + m_tableViewBottom->constant);
    if (m_fuliView && m_fuliL && m_fuliH && m_fuliBottom)
        UIViewExtension::setHeight(
            *m_fuliView, UIViewExtension::top(*m_fuliL) + m_fuliH->constant + m_fuliBottom->constant);
    // The order matters: the constraints need the section heights set above, and the content
    // height is fitted once the sections have been placed.
    m_layout->applyConstraints();
    if (auto* scroll = dynamic_cast<UIScrollView*>(view()))
        PLScrollScene::fitContentHeight(*scroll, sectionGap);
}

// Without a view there is nowhere to show the text, and it is dropped.
void PLWelfareVC::toast(const std::optional<std::string>& text)
{
    if (view())
        TSQMessage::showMessageWithSuperView(text, *view(), PLSdkContext::current().runLoop());
}

void PLWelfareVC::loadData()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    // Key and value are both copied into the body's allocator, since the string made by value_or
    // ends with the statement. A missing value is sent as "".
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        body.AddMember(JsonValue(key, allocator), JsonValue(value.value_or("").c_str(), allocator), allocator);
    };
    add("username", share.userName());
    add("gid", share.gameID());
    add("cpsId", share.chanelid());
    add("appid", share.appID());
    // The callbacks also capture `this`, which may dangle by then; they must test `weak` before
    // using a member.
    const WeakPtr<PLWelfareVC> weak = m_weakFactory.weakPtr();
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        welfarePath, body,
        [this, weak](const JsonValue& reply) {
            if (weak.get())
                welfareDidLoad(reply);
        },
        [this, weak](const platform::URLError&) {
            if (weak.get())
                toast(std::string(serverErrorText));
        });
}

// A refusal shows the server's message and leaves the page unchanged. A success replaces the texts
// and rows, sets the constraint constants from them, and lays the sections out last, when all the
// constants are known.
void PLWelfareVC::welfareDidLoad(const JsonValue& reply)
{
    if (!replyStatusIs(reply, "a", 1)) {
        toast(replyText(reply, "b"));
        return;
    }
    // Stands in when "c" is missing or not an object, so the lookups below need no null test. The
    // page then shows empty texts and the header row alone.
    static const JsonValue none(rapidjson::kObjectType);
    const JsonValue* c = &none;
    if (auto found = reply.FindMember("c"); found != reply.MemberEnd() && found->value.IsObject())
        c = &found->value;
    if (m_fanliL)
        m_fanliL->setText(replyTextOrEmpty(*c, "fanli"));

    // The header goes in first, so row 0 is the header even when the reply has no levels.
    m_dataSource.clear();
    m_dataSource.push_back(headerRow());
    if (auto list = c->FindMember("vipList"); list != c->MemberEnd() && list->value.IsArray()) {
        // Each level is deep-copied into a document of its own, because the rows are read again
        // whenever the table asks for a cell, after the reply may be gone.
        for (const JsonValue& row : list->value.GetArray()) {
            JsonDocument copy;
            copy.CopyFrom(row, copy.GetAllocator());
            m_dataSource.push_back(std::move(copy));
        }
    }

    // Trimmed first, so that blank lines at the ends do not count towards the folding limit.
    showWelfareText(trimmedWhitespaceAndNewlineString(replyTextOrEmpty(*c, "box_content")));

    // The count includes the header: five levels make 6 rows and a height of 264.
    const size_t rowCount = m_dataSource.size();
    if (m_tableViewH)
        m_tableViewH->constant = float(rowCount) * rowHeight;
    // With the header and at most two levels, the full height (132 for 3 rows) is below the folded
    // 176, so there is nothing to fold.
    if (rowCount < 4) {
        if (m_tableViewBottom)
            m_tableViewBottom->constant = 0;
        if (m_vipBtn)
            m_vipBtn->setHidden(true);
    } else if (m_vipBtn) {
        // The height set above shows all the rows, so the button starts as selected to match; the
        // first tap then folds the table.
        m_vipBtn->setHidden(false);
        m_vipBtn->setSelected(true);
    }
    if (m_tableView)
        m_tableView->reloadData();
    layOutSections();
}

// Chooses between the whole text and the folded one. It sets constants but does not lay out; the
// caller does that afterwards.
void PLWelfareVC::showWelfareText(const std::string& text)
{
    if (!m_fuliL)
        return;
    // The width has to be set before rows() is asked, because the line count depends on it. A view
    // 375 wide gives 311.
    const float width = view()->bounds().width - 64;
    UIViewExtension::setWidth(*m_fuliL, width);
    m_fuliL->setW(width);
    m_fuliL->setText(text);
    // Up to three lines show whole; from the fourth on, the text starts folded with its button
    // visible.
    if (m_fuliL->rows() < foldedLines + 1) {
        if (m_fuliH)
            m_fuliH->constant = float(m_fuliL->maxHeight());
        if (m_fuliBtn)
            m_fuliBtn->setHidden(true);
        if (m_fuliBottom)
            m_fuliBottom->constant = wholeTextBottom;
    } else {
        // The bottom constant is left alone in this branch, unlike the one above, which shrinks it
        // once the button is hidden.
        if (m_fuliH)
            m_fuliH->constant = foldedFuliHeight();
        if (m_fuliBtn)
            m_fuliBtn->setHidden(false);
    }
}

float PLWelfareVC::foldedFuliHeight() const
{
    // The lines' own heights, not the font's: Chinese lines stand taller, and
    // three of the font's lines would leave room for two of them.
    return m_fuliL ? float(m_fuliL->heightOfLines(foldedLines)) : 0;
}

// The button is toggled first, so isSelected() below already tells the new state: selected takes
// the full height, unselected that of three lines.
void PLWelfareVC::showFuliOrClose(UIButton& button)
{
    button.setSelected(!button.isSelected());
    if (m_fuliH)
        m_fuliH->constant = button.isSelected() && m_fuliL ? float(m_fuliL->maxHeight()) : foldedFuliHeight();
    layOutSections();
}

void PLWelfareVC::doVipBtnClick(UIButton& button)
{
    button.setSelected(!button.isSelected());
    // Worked out from the current rows rather than remembered, so it fits the latest reply.
    // Folded, 176 is 4 rows of 44.
    if (m_tableViewH)
        m_tableViewH->constant = button.isSelected() ? float(m_dataSource.size()) * rowHeight : foldedTableHeight;
    layOutSections();
}

void PLWelfareVC::doFanliBtnClick()
{
    // Does nothing when the page is not inside a tab bar controller.
    if (UITabBarController* tabBar = tabBarController())
        tabBar->setSelectedIndex(serviceTabIndex);
}

UITableViewCell* PLWelfareVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLWelfareVipCell::identifier);
    auto* vip = dynamic_cast<PLWelfareVipCell*>(cell);
    // A cell of another type or a row out of range is returned unfilled. setIsFirst is called for
    // the other rows too, so a reused header cell does not keep its header look.
    if (vip && indexPath.row >= 0 && size_t(indexPath.row) < m_dataSource.size()) {
        vip->setIsFirst(indexPath.row == 0);
        vip->setDic(m_dataSource[size_t(indexPath.row)]);
    }
    return cell;
}

// The strings must match the names in the scene file: outlets first, then actions with their
// trailing colon, then constraints. The table holds member pointers, not addresses inside one
// page, so a single static copy serves all instances.
const UILayoutConnectionTable& PLWelfareVC::layoutConnections() const
{
    static const UILayoutConnections<PLWelfareVC> table {
        { { "fanliView", &PLWelfareVC::m_fanliView }, { "fanliL", &PLWelfareVC::m_fanliL },
            { "fanliBtn", &PLWelfareVC::m_fanliBtn }, { "tableView", &PLWelfareVC::m_tableView },
            { "vipView", &PLWelfareVC::m_vipView }, { "vipBtn", &PLWelfareVC::m_vipBtn },
            { "fuliL", &PLWelfareVC::m_fuliL }, { "fuliBtn", &PLWelfareVC::m_fuliBtn },
            { "fuliView", &PLWelfareVC::m_fuliView } },
        { { "showFuliOrClose:", &PLWelfareVC::showFuliOrClose }, { "doVipBtnClick:", &PLWelfareVC::doVipBtnClick },
            { "doFanliBtnClick:", &PLWelfareVC::doFanliBtnClick } },
        { { "tableViewH", &PLWelfareVC::m_tableViewH }, { "tableViewBottom", &PLWelfareVC::m_tableViewBottom },
            { "fuliH", &PLWelfareVC::m_fuliH }, { "fuliBottom", &PLWelfareVC::m_fuliBottom } }
    };
    return table;
}

} // namespace vorel
