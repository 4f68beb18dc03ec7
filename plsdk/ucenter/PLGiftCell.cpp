// The claim's reply holds the cell's liveness token weakly: a reply to a
// cell that went does nothing (the toast and the reload go with it).
#include "plsdk/ucenter/PLGiftCell.h"

#include "platform/uikit/UIPasteboard.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/UIColorExtension.h"

namespace vorel {

namespace {

constexpr const char* serverErrorText = "服务器错误";
UIColor purple()
{
    return UIColorExtension::colorWithHexString("#6137E7");
}
constexpr UIColor lightGrey { 2 / 3.f, 2 / 3.f, 2 / 3.f, 1 };

} // namespace

PLGiftCell::~PLGiftCell() = default;

bool PLGiftCell::isClaimed() const
{
    // The row's own flag decides the cell's look and what the button does, so both change only
    // when a new row is set.
    return replyFlag(m_dic, "status");
}

void PLGiftCell::setDic(const JsonValue& row)
{
    // The cell keeps its own copy of the row, so a tap still finds the id and code after the list
    // has replaced its data.
    m_dic.CopyFrom(row, m_dic.GetAllocator());
    const JsonValue& dic = m_dic;
    if (m_nameL)
        m_nameL->setText(replyTextOrEmpty(dic, "name"));
    const bool claimed = isClaimed();
    if (m_btn) {
        m_btn->setTitle(claimed ? "复制" : "领取");
        m_btn->setBackgroundColor(claimed ? lightGrey : purple());
    }
    // The two labels swap roles with the state. Both branches write both labels, so a reused cell
    // keeps no text from its former row.
    if (claimed) {
        if (m_showL)
            m_showL->setText("礼包码：" + replyTextOrEmpty(dic, "code"));
        if (m_timeL)
            m_timeL->setText(replyTextOrEmpty(dic, "card_context"));
    } else {
        if (m_timeL)
            m_timeL->setText("有效期至：" + replyTextOrEmpty(dic, "end_time"));
        if (m_showL)
            m_showL->setText(replyTextOrEmpty(dic, "excerpt"));
    }
}

void PLGiftCell::doBtnClick()
{
    // Before the first setDic the document is null and there is no pack to claim or copy.
    if (!m_dic.IsObject())
        return;
    if (!isClaimed()) {
        claim();
        return;
    }
    UIPasteboard::generalPasteboard().setString(replyTextOrEmpty(m_dic, "code"));
    // The timer is held by the cell, and a second tap replaces it. Its reset comes last in the
    // callback because it destroys the timer that is running it.
    m_copiedTimer = PLSdkContext::current().runLoop().scheduleTimer(copiedDelay, 0, [this] {
        TSQMessage::showMessage(std::string(copiedText));
        m_copiedTimer.reset();
    });
}

void PLGiftCell::claim()
{
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("cardid", JsonValue(replyTextOrEmpty(m_dic, "id").c_str(), allocator), allocator);
    body.AddMember(
        "username", JsonValue(ShareVale::sharedInstance().userName().value_or("").c_str(), allocator), allocator);
    // Taken before the request goes out: the reply may come after the cell is destroyed, and the
    // raw this may be used only once this pointer has been tested.
    const WeakPtr<PLGiftCell> weak = m_weakFactory.weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        claimPath, body,
        [this, weak](const JsonValue& reply) {
            if (!weak.get())
                return;
            // The reply's message is shown whether the claim was granted or not. Only a status
            // other than 0 reloads the list, and a missing one counts as 0.
            TSQMessage::showMessage(replyText(reply, "b"));
            // The reload may replace this cell's row: nothing here runs after it.
            if (replyStatus(reply, "a").value_or(0) != 0 && m_doRefrsh)
                m_doRefrsh();
        },
        [weak](const platform::URLError&) {
            if (weak.get())
                TSQMessage::showMessage(std::string(serverErrorText));
        });
}

const UILayoutConnectionTable& PLGiftCell::layoutConnections() const
{
    // Binds the nib's names to members, so the strings must match the nib. An outlet it does not
    // connect stays null, hence the checks before each use.
    static const UILayoutConnections<PLGiftCell> table {
        { { "nameL", &PLGiftCell::m_nameL }, { "showL", &PLGiftCell::m_showL }, { "timeL", &PLGiftCell::m_timeL },
            { "btn", &PLGiftCell::m_btn } },
        { { "doBtnClick:", &PLGiftCell::doBtnClick } }
    };
    return table;
}

} // namespace vorel
