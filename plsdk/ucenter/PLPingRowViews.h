// PLPingRowViews: what a review row shows, shared by the review page's cell
// (PLPingCell) and the reply page's header (PLPingTwoHead), and the parts a
// reply row (PLPingTwoCell) shows too: avatar, name, time, text, like count
// and icon with the like button, the level badge with its gold reward, the
// VIP picture and the title picture. The views are the nib's, borrowed; a
// missing one is passed over. Also the requests the review pages share: a
// like and a post.
// REQUIRES: main thread only; the SDK started (images, web images).
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

struct PLPingRowViews {
    static constexpr const char* likePath = "Sdkcomments/good";
    static constexpr const char* commitPath = "Sdkcomments/commit";
    static constexpr const char* titlePageName = "用户头衔等级说明";
    static constexpr const char* titlePagePath = "Agreement/tx";
    // The title picture's gap to its anchor, without and with the VIP picture.
    static constexpr float payPicLeftAlone = 5;
    static constexpr float payPicLeftAfterVip = 60;

    UIImageView* iconView { nullptr };
    UILabel* nameL { nullptr };
    UILabel* timeL { nullptr };
    UILabel* showL { nullptr };
    UIButton* goodBtn { nullptr };
    UILabel* goodL { nullptr };
    UIImageView* goodIcon { nullptr };
    UIView* goldView { nullptr };
    UIImageView* goldPic { nullptr };
    UILabel* goldL { nullptr };
    UIImageView* vipPic { nullptr };
    UIImageView* payPic { nullptr };
    UILayoutConstraint* payPicLeft { nullptr };

    // The outlets of a review row and the title picture's gap "payPicLeft";
    // a cell's and a header's names for the same view ("numberL" and "goodL",
    // "goodIcon" and "goodPic", "goldPicView" and "goldPic") fill the same field.
    static const UILayoutConnections<PLPingRowViews>& reviewConnections();
    // Those a reply row has: avatar, name, time, text, VIP and title pictures, and the gap.
    static const UILayoutConnections<PLPingRowViews>& replyConnections();
    // Gives the text label the height of its text at its width and moves
    // what lies below it (`layout`'s constraints).
    void fitText(const UILayoutViews* layout);

    // Turns the badge's picture and caption by −45° and makes a tap on the
    // title picture run `openTitlePage`.
    void awake(std::function<void()> openTitlePage);
    // The whole review row, in order: avatar, texts, like, badge, VIP and title pictures.
    void fillReview(const PLPingModel& model);
    // What a reply row shows: avatar, texts, VIP and title pictures.
    void fillReply(const PLPingModel& model);
    // The like count, icon and button of `model`.
    void fillLike(const PLPingModel& model);

private:
    void fillPerson(const PLPingModel& model);
    void fillPictures(const PLPingModel& model);
    void fillBadge(const PLPingModel& model);

    std::unique_ptr<UIButton> m_payPicTap;
};

// Sends the like of `model`. When the server agrees ("a" 1) the model counts
// it (`isgood` 1, `good` + 1) and `onLiked` runs; a refusal or a transport
// failure changes nothing and shows nothing. Nothing is sent for a review
// already liked or while its like is on its way.
void sendPingLike(const std::shared_ptr<PLPingModel>& model, std::function<void()> onLiked);

// Posts `text` as a review of the game, or with `pid` as a reply to that
// review; `toast` gets the reply's "b" whatever its status, or "服务器错误"
// when the request fails.
void sendPingComment(
    const std::string& text, std::optional<int64_t> pid, std::function<void(const std::optional<std::string>&)> toast);

// Pushes the in-SDK web page `name` at the platform's `path` on the
// navigation controller of `controller` (nothing without one).
void pushPingWebPage(UIViewController* controller, const char* name, const char* path);

} // namespace vorel
