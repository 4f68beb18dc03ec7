/*
 * Fills the borrowed views of a review or reply row from a model, and sends the requests for a
 * like and a post. The connection tables tie layout names to the view fields, awake() does the
 * one-time setup, and the fill methods may run again for another model, so they set the shown as
 * well as the hidden state. A like changes the shared model itself and leaves the redrawing to the
 * caller's callback; a post only hands a message back.
 */
#include "plsdk/ucenter/PLPingRowViews.h"

#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "rt2/base/MainThread.h"

#include <numbers>

namespace vorel {

namespace {

constexpr const char* noPicture = "pl_noPic.png";

void setImage(UIImageView* view, const std::string& url, const std::string& placeholder)
{
    if (view)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*view, url, placeholder);
}

void setText(UILabel* label, const std::string& text)
{
    if (label)
        label->setText(text);
}

} // namespace

const UILayoutConnections<PLPingRowViews>& PLPingRowViews::reviewConnections()
{
    using Row = PLPingRowViews;
    // Outlets, then actions, then constraints. The action list is empty because PLPingReview,
    // which holds these views, adds the like button's action in its own table.
    static const UILayoutConnections<Row> table {
        { { "iconView", &Row::iconView }, { "nameL", &Row::nameL }, { "timeL", &Row::timeL }, { "showL", &Row::showL },
            { "goodBtn", &Row::goodBtn }, { "numberL", &Row::goodL }, { "goodL", &Row::goodL },
            { "goodIcon", &Row::goodIcon }, { "goodPic", &Row::goodIcon }, { "goldView", &Row::goldView },
            { "goldPicView", &Row::goldPic }, { "goldPic", &Row::goldPic }, { "goldL", &Row::goldL },
            { "vipPic", &Row::vipPic }, { "payPic", &Row::payPic } },
        {}, { { "payPicLeft", &Row::payPicLeft } }
    };
    return table;
}

const UILayoutConnections<PLPingRowViews>& PLPingRowViews::replyConnections()
{
    using Row = PLPingRowViews;
    static const UILayoutConnections<Row> table { { { "iconView", &Row::iconView }, { "nameL", &Row::nameL },
                                                      { "timeL", &Row::timeL }, { "showL", &Row::showL },
                                                      { "vipPic", &Row::vipPic }, { "payPic", &Row::payPic } },
        {}, { { "payPicLeft", &Row::payPicLeft } } };
    return table;
}

void PLPingRowViews::fitText(const UILayoutViews* layout)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (showL) {
        CGRect frame = showL->frame();
        // The huge height limit leaves only the width to bound the measurement, so the label must
        // already have its final width here.
        frame.height = showL->sizeThatFits({ frame.width, 1.0e6f }).height;
        showL->setFrame(frame);
    }
    // Applied after the label's new frame, since the constraints place what lies below by it.
    // Without a layout only the label changes.
    if (layout)
        layout->applyConstraints();
}

void PLPingRowViews::awake(std::function<void()> openTitlePage)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGAffineTransform turned = CGAffineTransform::makeRotation(-std::numbers::pi_v<float> / 4);
    if (goldPic)
        goldPic->setTransform(turned);
    if (goldL)
        goldL->setTransform(turned);
    if (!payPic)
        return;
    // The picture answers a tap as a whole: a clear button over it.
    payPic->setUserInteractionEnabled(true);
    // Owned here and only lent to the picture, so the button and its callback last as long as this
    // struct. A second awake() would replace it.
    m_payPicTap = std::make_unique<UIButton>(payPic->bounds());
    m_payPicTap->setIdentifier(payPic->identifier() + ".tap");
    m_payPicTap->setTouchUpInside([open = std::move(openTitlePage)](UIButton&) {
        if (open)
            open();
    });
    payPic->addSubview(m_payPicTap.get());
}

void PLPingRowViews::fillReview(const PLPingModel& model)
{
    VOREL_ASSERT_MAIN_THREAD();
    fillPerson(model);
    fillLike(model);
    fillBadge(model);
    fillPictures(model);
}

void PLPingRowViews::fillReply(const PLPingModel& model)
{
    VOREL_ASSERT_MAIN_THREAD();
    fillPerson(model);
    fillPictures(model);
}

void PLPingRowViews::fillPerson(const PLPingModel& model)
{
    setImage(iconView, model.avatar, noPicture);
    setText(nameL, model.full_name);
    setText(timeL, model.createtime);
    setText(showL, model.content);
}

// Redraws the like part alone, without loading pictures from the web again. With good 12 and
// isgood 0 the row shows "12" and an enabled button; after the like it shows "13" and a disabled
// one.
void PLPingRowViews::fillLike(const PLPingModel& model)
{
    VOREL_ASSERT_MAIN_THREAD();
    setText(goodL, std::to_string(model.good));
    // Only 0 and 1 have pictures: any other mark reads as liked.
    const bool liked = model.isgood != 0;
    if (goodIcon)
        goodIcon->setImage(PLSDKResources::sdkImageNamed(liked ? "pl_tab_ping_good1.png" : "pl_tab_ping_good0.png"));
    if (goodBtn)
        goodBtn->setEnabled(!liked);
}

void PLPingRowViews::fillBadge(const PLPingModel& model)
{
    if (!goldView)
        return;
    if (model.level < 1) {
        goldView->setHidden(true);
        return;
    }
    // Undoes the hiding that an earlier model may have left when the row is used again.
    goldView->setHidden(false);
    // The level picks the picture by name: level 2 gives pl_tab_ping_gold2.png.
    if (goldPic)
        goldPic->setImage(PLSDKResources::sdkImageNamed("pl_tab_ping_gold" + std::to_string(model.level) + ".png"));
    if (goldL) {
        goldL->setText("奖励" + model.goldcoin + "金币");
        goldL->setTextColor(UIColorExtension::colorWithHexString(model.level == 1 ? "#6137E7" : "#e6a04d"));
    }
}

void PLPingRowViews::fillPictures(const PLPingModel& model)
{
    const bool hasVip = !model.vippic.empty();
    if (vipPic) {
        vipPic->setHidden(!hasVip);
        if (hasVip)
            setImage(vipPic, model.vippic, "");
    }
    if (!payPic)
        return;
    if (!model.hasPaypic()) {
        payPic->setHidden(true);
        return;
    }
    payPic->setHidden(false);
    if (payPicLeft) {
        // Set for each model with a title picture, because a reused row may still hold the other
        // gap.
        payPicLeft->constant = hasVip ? payPicLeftAfterVip : payPicLeftAlone;
        payPicLeft->apply();
    }
    setImage(payPic, model.paypicUrl(), "");
}

void sendPingLike(const std::shared_ptr<PLPingModel>& model, std::function<void()> onLiked)
{
    // A second tap before the answer, from this row or another showing the
    // same review, would count the like twice.
    if (!model || model->isgood != 0 || model->likeInFlight)
        return;
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("username", JsonValue(share.userName().value_or("").c_str(), allocator), allocator);
    body.AddMember("appid", JsonValue(share.appID().value_or("").c_str(), allocator), allocator);
    body.AddMember("comments_id", model->Id, allocator);
    // Raised before the post, so that even an answer that came back at once would clear it
    // afterwards and not be overwritten.
    model->likeInFlight = true;
    // Both callbacks hold the model, so it outlives the row that was tapped; onLiked has to check
    // for itself whether its row is still there.
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        PLPingRowViews::likePath, body,
        [model, liked = std::move(onLiked)](const JsonValue& reply) {
            // Cleared on a refusal too, so that the review can be liked again after one.
            model->likeInFlight = false;
            if (!replyStatusIs(reply, "a", 1))
                return;
            // The model changes first because the row's callback redraws from it.
            model->isgood = 1;
            model->good += 1;
            if (liked)
                liked();
        },
        [model](const platform::URLError&) { model->likeInFlight = false; });
}

void sendPingComment(
    const std::string& text, std::optional<int64_t> pid, std::function<void(const std::optional<std::string>&)> toast)
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    const auto add = [&](const char* key, const std::string& value) {
        // Passing the allocator makes the document copy key and value, so the temporaries from
        // value_or() may end with the call.
        body.AddMember(JsonValue(key, allocator), JsonValue(value.c_str(), allocator), allocator);
    };
    add("gid", share.gameID().value_or(""));
    add("username", share.userName().value_or(""));
    add("appid", share.appID().value_or(""));
    add("content", text);
    // The key is left out for a review of the game. An id of 0 still counts as present and is
    // sent.
    if (pid)
        body.AddMember("pid", *pid, allocator);
    add("cpsId", share.chanelid().value_or(""));
    // Success and failure share one function object, because the toast can be moved into one place
    // only.
    auto shared = std::make_shared<std::function<void(const std::optional<std::string>&)>>(std::move(toast));
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        PLPingRowViews::commitPath, body,
        [shared](const JsonValue& reply) {
            if (*shared)
                (*shared)(replyText(reply, "b"));
        },
        [shared](const platform::URLError&) {
            if (*shared)
                (*shared)(std::string("服务器错误"));
        });
}

void pushPingWebPage(UIViewController* controller, const char* name, const char* path)
{
    UINavigationController* navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation)
        return;
    auto page = std::make_shared<PLSuWebVC>();
    page->setName(name);
    // The two parts are joined as they are, with no separator added, so baseURL has to end where
    // the path can begin.
    page->setUrl(PLSdkContext::current().settings().baseURL + path);
    page->setIsShowSuperVc(true);
    navigation->pushViewController(page, true);
}

} // namespace vorel
