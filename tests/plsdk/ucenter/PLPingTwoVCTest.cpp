// A review's reply page against the loopback platform API: the reply list's
// keys ("comments_id"), the reply rows, the header's height from the review's
// text, posting a reply ("pid", the bar's text with its emoji), a like in the
// header showing on the review page, and where the bar and the table lie
// with and without a bottom inset.
#include "plsdk/ucenter/PLPingTwoVC.h"
#include "platform/uikit/UIApplication.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingTwoCell.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLStickerDataManager.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using RepliesScreen = Counted<PLPingTwoVC>;

// Must stay long enough to wrap at 343 points in a 13-point font: the header test requires more
// than 40 points of text height, or the height check would prove little.
constexpr const char* longText
    = "这个游戏的画面非常精美，剧情也很吸引人，每天上线做任务都很有意思，公会里的朋友们也很热情，"
      "推荐大家都来试一试，尤其是新出的副本，难度刚好，奖励也丰富。";

// Both replies carry a title picture but only the first has a VIP picture, so the title picture's
// gap can be compared with and without it. The page total of 1 leaves no next page.
constexpr const char* twoReplies = R"({"a":1,"b":"","c":{"lists":[
    {"id":801,"full_name":"小李","createtime":"12-05","content":"同意","vippic":"http://127.0.0.1:9/vip.png",
     "paypic":{"pic":"http://127.0.0.1:9/t.png"}},
    {"id":802,"full_name":"小张","createtime":"12-06","content":"我也觉得","vippic":"",
     "paypic":{"pic":"http://127.0.0.1:9/t.png"}}],"now_page":1,"total_page":1}})";

// The review that heads the page. Its text is set on the model after parsing, so a caller can pass
// any text without escaping it for JSON. Id 72 is what the requests must later carry as
// "comments_id" and "pid".
std::shared_ptr<PLPingModel> review(const std::string& content)
{
    JsonDocument row;
    row.Parse(R"({"id":72,"full_name":"小红","content":"","good":4,"isgood":0,"level":1,"goldcoin":5})");
    auto model = PLPingModel::fromDictionary(row);
    model->content = content;
    return model;
}

class PLPingTwoVCTest : public UcenterTest {
protected:
    void TearDown() override
    {
        // The insets belong to the shared application and outlive the screen, so a test that sets
        // them would shift the layout of the tests after it.
        UIApplication::sharedApplication().setWindowSafeAreaInsets({});
        UcenterTest::TearDown();
    }
    // Order matters here: the server's answer and the head review are both set before the push,
    // because opening the page sends the list request and that request carries the review's id.
    std::shared_ptr<RepliesScreen> open(std::shared_ptr<PLPingModel> model)
    {
        server.replyJson("Sdkcomments/listscomments", twoReplies);
        auto screen = std::make_shared<RepliesScreen>();
        screen->setHeadModel(std::move(model));
        push(screen);
        settle(*screen, 1);
        return screen;
    }
};

TEST_F(PLPingTwoVCTest, RepliesOfTheReviewUnderItsHeaderAndPostingAReply)
{
    auto screen = open(review(longText));
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkcomments/listscomments", list.path);
    // The whole field list is compared, so a surplus key such as the review page's "px" fails as
    // much as a missing one.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "comments_id", "72" },
                  { "cpsId", "c3" }, { "gid", "g42" }, { "pagecode", "1" }, { "username", "player8" } }),
        list.fields);
    EXPECT_EQ("评论", screen->navTitleL()->text());
    EXPECT_FALSE(screen->showRefreshHeader()) << "no pull-down on replies";

    PLPingTwoHead* head = screen->headView();
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(head, screen->tableView().tableHeaderView());
    // The header's text has 16 points less than the screen on either side, 375 - 32 = 343. The
    // rest of the header takes a fixed 147.5 points, so its height follows the text alone.
    const float textHeight = float(getHeightWithTextWidthFont(longText, 375 - 32, 13));
    EXPECT_GT(textHeight, 40) << "the text wraps to several lines";
    EXPECT_FLOAT_EQ(textHeight + 147.5f, head->frame().height);
    EXPECT_FLOAT_EQ(375, head->frame().width);
    EXPECT_FLOAT_EQ(textHeight + 147.5f, screen->headModel()->headH()) << "kept in the review";
    EXPECT_EQ(longText, head->views().showL->text());
    EXPECT_EQ("奖励5金币", head->views().goldL->text());
    EXPECT_EQ("4", head->views().goodL->text());

    ASSERT_EQ(2u, screen->models().size());
    struct Row {
        const char* name;
        bool vip;
        float titleGap;
    };
    // The gap is the constraint's constant: 60 when a VIP picture stands between the name and the
    // title picture, 5 when it is hidden.
    const Row rows[] = { { "小李", true, 60 }, { "小张", false, 5 } };
    for (int64_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(rows[row].name);
        auto* cell = cellAt<PLPingTwoCell>(*screen, row);
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(rows[row].name, cell->views().nameL->text());
        EXPECT_EQ(rows[row].vip, !cell->views().vipPic->isHidden());
        EXPECT_FALSE(cell->views().payPic->isHidden());
        EXPECT_FLOAT_EQ(rows[row].titleGap, cell->views().payPicLeft->constant);
        EXPECT_EQ(nullptr, cell->views().goodBtn) << "replies have no like";
    }

    // The text under "b" is the one the page must show as its toast.
    server.replyJson("Sdkcomments/commit", R"({"a":1,"b":"回复成功"})");
    PLInputView& bar = screen->inputView();
    bar.textView().becomeFirstResponder();
    bar.textView().insertText("说得对");
    // Calls the bar's handler directly, as the emoji keyboard would, so no keyboard needs to be on
    // screen. The emoji goes in at the caret, after the typed text, and must reach the server as
    // the same character.
    bar.stickerKeyboardDidClickEmoji(PLStickerDataManager::sharedInstance().allEmojis().front());
    bar.sendBtn().tap();
    // Checked before the run loop turns again, so the bar is emptied by the tap itself and not by
    // the server's answer.
    EXPECT_EQ("", bar.plainText());
    EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "回复成功"; }));
    const ApiRequest post = lastRequest();
    EXPECT_EQ("Sdkcomments/commit", post.path);
    // A reply names its review as "pid", while the list request above names the same id
    // "comments_id".
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "content", "说得对😠" },
                  { "cpsId", "c3" }, { "gid", "g42" }, { "pid", "72" }, { "username", "player8" } }),
        post.fields);
    EXPECT_EQ(2u, screen->models().size()) << "the list is not reloaded";
}

// The like is made on the reply page and read back on the review page. That works only while both
// pages hold the same model object.
TEST_F(PLPingTwoVCTest, ALikeInTheHeaderShowsOnTheReviewPage)
{
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[{"id":72,"full_name":"小红","content":"还行",
        "good":4,"isgood":0}],"now_page":1,"total_page":1}})");
    auto reviews = push(std::make_shared<Counted<PLPingVC>>());
    settle(*reviews, 1);
    // Set before the tap, since the tap opens the reply page and its list request follows at once.
    server.replyJson("Sdkcomments/listscomments", twoReplies);
    tapRow(reviews->tableView(), 0);
    layOut();
    auto replies = std::dynamic_pointer_cast<PLPingTwoVC>(navigation->viewControllers().back());
    ASSERT_NE(nullptr, replies);
    // The review page creates this screen itself, so the wait goes by the server's total: one
    // request for the reviews and one for the replies.
    waitForRequests(2);
    PLPingTwoHead* head = replies->headView();
    ASSERT_NE(nullptr, head);

    server.replyJson("Sdkcomments/good", R"({"a":1})");
    head->views().goodBtn->tap();
    // Waits for the model and not for the request, because the count changes only after the
    // answer: 4 becomes 5.
    EXPECT_TRUE(runUntil([&] { return replies->headModel()->isgood == 1; }));
    EXPECT_EQ("72", lastRequest().field("comments_id"));
    EXPECT_EQ("5", head->views().goodL->text());
    EXPECT_FALSE(head->views().goodBtn->isEnabled()) << "liked once: the button is off";

    navigation->popViewController(false);
    // Fills the rows again from the models. The server's list still says 4, so a 5 in the row can
    // only come from the shared review.
    reviews->tableView().reloadData();
    layOut();
    auto* row = cellAt<PLPingCell>(*reviews, 0);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ("5", row->views().goodL->text());
    EXPECT_FALSE(row->views().goodBtn->isEnabled());
}

TEST_F(PLPingTwoVCTest, BarAndTableSitAboveTheBottomInset)
{
    struct Case {
        float safeBottom;
        float gap;
        float top;
    };
    // With an inset of 34 the bar starts 44 + 34 = 78 points above the page's bottom, and the
    // table runs from 88 down to it, a height of page.height - 166. Without an inset the table
    // starts at 64 and is page.height - 108 high.
    for (const Case c : { Case { 0, 0, 64 }, Case { 34, 34, 88 } }) {
        SCOPED_TRACE(c.safeBottom);
        // Set before the page opens, so that its first layout already sees the inset.
        UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 0, c.safeBottom, 0 });
        auto screen = open(review("短"));
        const CGRect page = screen->view()->bounds();
        EXPECT_EQ((CGRect { 0, page.height - 44 - c.gap, page.width, 44 }), screen->inputView().frame());
        EXPECT_EQ((CGRect { 0, c.top, page.width, page.height - 44 - c.gap - c.top }), screen->tableView().frame());
        // Takes the page off again, so the next case opens its own on the same root.
        navigation->popToRootViewController(false);
    }
}

} // namespace
} // namespace vorel::test
