// The game's reviews against the loopback platform API: the keys and "px"
// sent on opening and after the sort menu, the rows (badge caption and its
// colour by level, the title picture's gap beside the VIP picture, a liked
// review), a refused first page, likes that count only when the server
// agrees and once however quickly tapped again, posting from the comment bar, and the pages a tap opens.
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingTwoVC.h"
#include "rt2/base/Wtf8.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using PingScreen = Counted<PLPingVC>;

// Ids, counts and levels come as numbers in some rows and as texts in others, and both must fill
// the same fields. The first row has an empty "paypic" and so no title picture. A page total of 2
// lets a test ask for a next page.
constexpr const char* threeReviews = R"({"a":1,"b":"","c":{"lists":[
    {"id":71,"full_name":"阿明","avatar":"","createtime":"12-01 10:00","content":"好玩","good":3,"isgood":0,
     "level":0,"goldcoin":0,"vippic":"","paypic":{}},
    {"id":"72","full_name":"小红","createtime":"12-02","content":"还行","good":"4","isgood":"0","level":1,
     "goldcoin":5,"vippic":"","paypic":{"pic":"http://127.0.0.1:9/title.png"}},
    {"id":73,"full_name":"老王","createtime":"12-03","content":"画面不错","good":9,"isgood":1,"level":"2",
     "goldcoin":"8","vippic":"http://127.0.0.1:9/vip.png","paypic":{"pic":"http://127.0.0.1:9/title.png"},
     "number_reply":2,"plpic":"p"}],"now_page":1,"total_page":2}})";

class PLPingVCTest : public UcenterTest {
protected:
    // Opens the page with the three reviews and returns after its first load. The answer is set
    // before the push because opening sends the request. Row 0 is review 71, row 1 is 72 and row 2
    // is 73.
    std::shared_ptr<PingScreen> open()
    {
        server.replyJson("Sdkcomments/get", threeReviews);
        auto screen = push(std::make_shared<PingScreen>());
        settle(*screen, 1);
        return screen;
    }
    // Looks the cell up anew at each call: a reload may show a row in another cell, so tests
    // should not hold on to one across it.
    PLPingCell& cell(PingScreen& screen, int64_t row)
    {
        auto* found = cellAt<PLPingCell>(screen, row);
        EXPECT_NE(nullptr, found) << "row " << row;
        return *found;
    }
    // A tap on the middle of `view`, through the window's hit-testing.
    void tapOver(UIView& view)
    {
        const CGRect rect = view.convertRectToWindow(view.bounds());
        const CGPoint point { rect.x + rect.width / 2, rect.y + rect.height / 2 };
        // Both phases carry the same touch id, 9, so the end belongs to the touch that began. The
        // point is the view's middle in window coordinates.
        UIApplication::sharedApplication().sendTouches(UITouchPhase::Began, { { 9, point, 0 } }, nullptr);
        UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 9, point, 0 } }, nullptr);
    }
    // Taps the like button of `row` and runs until the server has the like.
    ApiRequest like(PingScreen& screen, int64_t row)
    {
        // The total is taken before the tap, so requests sent earlier do not end the wait. On
        // return the like has reached the server but its answer may still be on its way, so
        // callers wait for the model next.
        const size_t before = server.requests().size();
        tapOver(*cell(screen, row).views().goodBtn);
        waitForRequests(before + 1);
        return lastRequest();
    }
};

TEST_F(PLPingVCTest, OpensByPopularityAndTheMenuSortsByTime)
{
    auto screen = open();
    ApiRequest sent = lastRequest();
    EXPECT_EQ("Sdkcomments/get", sent.path);
    // "px" is the sort order: 1 for popularity, which the page opens with, and 0 for time.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "cpsId", "c3" },
                  { "gid", "g42" }, { "pagecode", "1" }, { "px", "1" }, { "username", "player8" } }),
        sent.fields);
    EXPECT_EQ("按热度", screen->menu().title());
    EXPECT_EQ("游戏点评", dynamic_cast<UILabel*>(screen->topView().subviews().front())->text());
    ASSERT_EQ(3u, screen->models().size());
    EXPECT_TRUE(screen->showRefreshHeader());
    // Banner, heading and table stacked above the collapsed bar.
    const CGRect page = screen->view()->bounds();
    // The banner ends at 44 and the heading starts 10 points lower, at 54, and ends at 84, where
    // the table begins. The table stops at the bar, so its height is page.height - 128.
    EXPECT_EQ((CGRect { 0, 0, page.width, 44 }), screen->picView().frame());
    EXPECT_EQ((CGRect { 0, 54, page.width, 30 }), screen->topView().frame());
    EXPECT_EQ((CGRect { 0, page.height - 44, page.width, 44 }), screen->inputView().frame());
    EXPECT_EQ((CGRect { 0, 84, page.width, page.height - 44 - 84 }), screen->tableView().frame());
    // The last subview is drawn on top and is hit first, which the bar needs when it grows or
    // rides up over the table.
    EXPECT_EQ(screen->view()->subviews().back(), &screen->inputView()) << "the bar lies over the rest";

    screen->menu().showOptions();
    ASSERT_EQ(2u, screen->menu().optionButtons().size());
    // An option's place in the menu equals its "px" value: time at 0, popularity at 1.
    EXPECT_EQ("按时间", screen->menu().optionButtons()[0]->title());
    EXPECT_EQ("按热度", screen->menu().optionButtons()[1]->title());
    screen->menu().optionButtons()[0]->tap();
    settle(*screen, 2);
    sent = lastRequest();
    EXPECT_EQ("0", sent.field("px"));
    // Another order starts again from page 1, since pages of two orders do not fit together.
    EXPECT_EQ("1", sent.field("pagecode"));
    EXPECT_EQ(0, screen->flag());
    EXPECT_EQ("按时间", screen->menu().title());

    // The next page keeps the order and adds its rows.
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[{"id":74,"content":"再来"}],"now_page":2,
        "total_page":2}})");
    // Asks for the page after the current one, 1 + 1 = 2, still with "px" 0. Its single row goes
    // after the three already there, so the new review is at index 3.
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 3);
    sent = lastRequest();
    EXPECT_EQ("0", sent.field("px"));
    EXPECT_EQ("2", sent.field("pagecode"));
    ASSERT_EQ(4u, screen->models().size());
    EXPECT_EQ(74, screen->models()[3]->Id);
    EXPECT_EQ(72, screen->models()[1]->Id) << "the earlier rows stay";
}

// Each row of the table stands for one mix of badge, VIP picture, title picture and liked state.
// The second half checks that a refused refresh leaves these rows as they were.
TEST_F(PLPingVCTest, RowsShowBadgeVipTitlePictureAndLikedState)
{
    auto screen = open();
    struct Row {
        const char* name;
        const char* count;
        bool badge;
        const char* caption;
        const char* captionColour;
        bool vip;
        bool title;
        float titleGap;
        bool likeEnabled;
    };
    // Level 0 has no badge, while levels 1 and 2 each have their own caption colour and put the
    // coin count in the caption. The caption and colour are compared only for a row with a badge,
    // and the gap only for one with a title picture; the other entries are fillers.
    const Row rows[] = {
        { "阿明", "3", false, "", "", false, false, 0, true },
        { "小红", "4", true, "奖励5金币", "#6137E7", false, true, 5, true },
        { "老王", "9", true, "奖励8金币", "#e6a04d", true, true, 60, false },
    };
    for (int64_t row = 0; row < 3; ++row) {
        const Row& expected = rows[row];
        SCOPED_TRACE(expected.name);
        const PLPingRowViews& views = cell(*screen, row).views();
        EXPECT_EQ(expected.name, views.nameL->text());
        EXPECT_EQ(expected.count, views.goodL->text());
        EXPECT_EQ(expected.badge, !views.goldView->isHidden());
        if (expected.badge) {
            EXPECT_EQ(expected.caption, views.goldL->text());
            EXPECT_EQ(UIColorExtension::colorWithHexString(expected.captionColour), views.goldL->textColor());
            EXPECT_NE(nullptr, views.goldPic->image()) << "the level's badge picture";
        }
        EXPECT_EQ(expected.vip, !views.vipPic->isHidden());
        EXPECT_EQ(expected.title, !views.payPic->isHidden());
        if (expected.title) {
            // The constant shows that the cell chose the right gap, and the frame shows that
            // layout applied it. In row 2 the title picture starts 60 points after the name's
            // right edge, in row 1 only 5.
            EXPECT_FLOAT_EQ(expected.titleGap, views.payPicLeft->constant);
            EXPECT_FLOAT_EQ(
                views.nameL->frame().x + views.nameL->frame().width + expected.titleGap, views.payPic->frame().x);
        }
        EXPECT_EQ(expected.likeEnabled, views.goodBtn->isEnabled());
        EXPECT_NE(nullptr, views.goodIcon->image());
        // For a rotation, atan2(b, a) gives the angle: -0.785398 is -π/4, an eighth of a turn. It
        // is checked for the row without a badge too, so the turn does not depend on the level.
        EXPECT_NEAR(-0.785398f, std::atan2(views.goldL->transform().b, views.goldL->transform().a), 1e-4);
    }
    // A longer text makes a taller row.
    EXPECT_EQ("画面不错", cell(*screen, 2).views().showL->text());
    EXPECT_EQ("12-01 10:00", cell(*screen, 0).views().timeL->text());

    // A refused first page shows its word and keeps the rows.
    server.replyJson("Sdkcomments/get", R"({"a":0,"b":"评论已关闭"})");
    // The request itself succeeds and the refusal is the "a":0 in its body. The page must still
    // end the pull-down, show "b" as a toast and keep the three rows.
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 2);
    EXPECT_EQ("评论已关闭", toastOver(*screen->view()));
    EXPECT_FALSE(screen->isHeaderRefreshing());
    EXPECT_EQ(3u, screen->models().size());
    EXPECT_EQ("小红", cell(*screen, 1).views().nameL->text());
}

TEST_F(PLPingVCTest, ALikeCountsOnlyWhenTheServerAgrees)
{
    auto screen = open();
    // Refused, then failed: the count and the button stay.
    for (ApiReply reply : { ApiReply::withJson(R"({"a":0,"b":"no"})"), ApiReply::raw("oops", 502) }) {
        // The first round is a refusal inside a good response, the second a failed response. The
        // page must treat the two alike.
        server.reply("Sdkcomments/good", reply);
        const ApiRequest sent = like(*screen, 1);
        // A like names only the review and the user; the game's id and "cpsId", which the list
        // sends, are not among its keys.
        EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                      { "appid", "a7" }, { "comments_id", "72" }, { "username", "player8" } }),
            sent.fields);
        // The model is marked while a like is under way, and a tap in that time sends nothing.
        // Without this wait the next round's tap could be swallowed and like() would wait for a
        // request that never comes.
        EXPECT_TRUE(runUntil([&] { return !screen->models()[1]->likeInFlight; }));
    }
    // An unchanged count proves something only once the answers are in, so the run loop goes
    // first.
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ("4", cell(*screen, 1).views().goodL->text());
    EXPECT_TRUE(cell(*screen, 1).views().goodBtn->isEnabled());
    EXPECT_EQ("", toastOver(*screen->view())) << "a failed like is silent";

    // The agreeing "a" comes as a text here and as a number in other answers; both must count.
    server.replyJson("Sdkcomments/good", R"({"a":"1"})");
    like(*screen, 1);
    // Holds the review itself, so the wait watches the same object the cell shows.
    const std::shared_ptr<PLPingModel> model = screen->models()[1];
    EXPECT_TRUE(runUntil([&] { return model->isgood == 1; }));
    // Counted once: the refused and the failed likes added nothing.
    EXPECT_EQ(5, model->good);
    EXPECT_EQ("5", cell(*screen, 1).views().goodL->text());
    EXPECT_FALSE(cell(*screen, 1).views().goodBtn->isEnabled());
    EXPECT_EQ(3, screen->models()[0]->good) << "other rows untouched";
}

// The first like's answer is held back so that the second tap surely falls while it is open. The
// check then needs a way to know that no second request is still to come, which the like on
// another row gives.
TEST_F(PLPingVCTest, ALikeTappedAgainBeforeTheAnswerIsSentOnce)
{
    auto screen = open();
    const std::shared_ptr<PLPingModel> model = screen->models()[1];
    ApiReply held = ApiReply::withJson(R"({"a":"1"})");
    // Keeps this answer back until releaseStalls(). The plain answer set after it serves the next
    // like, which should be the one for row 0.
    held.fault = ApiReply::Fault::Stall;
    server.reply("Sdkcomments/good", held);
    server.replyJson("Sdkcomments/good", R"({"a":"1"})");
    like(*screen, 1);
    // Does not go through like(), which would wait for a request that must not be sent.
    tapOver(*cell(*screen, 1).views().goodBtn);
    server.releaseStalls();
    ASSERT_TRUE(runUntil([&] { return model->isgood == 1; }));
    // Another review's like, answered: a second like of the first would have reached the server by then.
    like(*screen, 0);
    ASSERT_TRUE(runUntil([&] { return screen->models()[0]->isgood == 1; }));
    runLoop.runUntilIdle();
    size_t likesOfTheFirst = 0;
    // Each comparison adds 1 or 0. Row 0's like has the same path but "comments_id" 71, so it is
    // not counted.
    for (const ApiRequest& request : server.requests())
        likesOfTheFirst += request.path == "Sdkcomments/good" && request.field("comments_id") == "72";
    EXPECT_EQ(1u, likesOfTheFirst);
    // One like takes the count from 4 to 5; a second one counted would give 6.
    EXPECT_EQ(5, model->good);
    EXPECT_EQ("5", cell(*screen, 1).views().goodL->text());
}

TEST_F(PLPingVCTest, PostingClearsTheBarFirstAndLeavesTheList)
{
    auto screen = open();
    PLInputView& bar = screen->inputView();
    struct Case {
        const char* what;
        ApiReply reply;
        const char* toast;
    };
    // An accepted and a refused comment both show the server's own words from "b". A failed
    // response shows a fixed text, and its body, "oops", is not shown.
    const Case cases[] = {
        { "accepted", ApiReply::withJson(R"({"a":1,"b":"评论成功，审核后显示"})"), "评论成功，审核后显示" },
        { "refused", ApiReply::withJson(R"({"a":0,"b":"请勿重复评论"})"), "请勿重复评论" },
        { "transport failure", ApiReply::raw("oops", 500), "服务器错误" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A toast left by the case before could be taken for this one's.
        dropToasts(*screen->view());
        server.reply("Sdkcomments/commit", c.reply);
        bar.textView().becomeFirstResponder();
        // The escaped bytes are the UTF-8 form of the emoji in the expected content below, a
        // character outside the 16-bit range, which must pass through the bar's text unbroken.
        bar.textView().insertText("好游戏\xF0\x9F\x98\x80");
        ASSERT_TRUE(bar.isFirstResponder());
        const size_t before = server.requests().size();
        bar.sendBtn().tap();
        // Cleared and collapsed at once, the text already taken for the request.
        EXPECT_EQ("", bar.plainText());
        // Editing ends with the tap whatever the server answers later, so a refused or failed
        // comment is not put back into the bar.
        EXPECT_FALSE(bar.isFirstResponder());
        EXPECT_FLOAT_EQ(44, bar.frame().height);
        EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == c.toast; })) << c.toast;
        // Checked after the toast, when the answer has been handled: exactly one request was
        // added, the post itself.
        ASSERT_EQ(before + 1, server.requests().size()) << "no reload of the list";
        const ApiRequest sent = lastRequest();
        EXPECT_EQ("Sdkcomments/commit", sent.path);
        // The content is complete although the bar is already empty, so the text was read before
        // clearing. There is no "pid", which marks a reply to a review.
        EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "content", "好游戏😀" },
                      { "cpsId", "c3" }, { "gid", "g42" }, { "username", "player8" } }),
            sent.fields);
        EXPECT_EQ(3u, screen->models().size());
    }
}

TEST_F(PLPingVCTest, TapsOpenRepliesRulesAndTitleExplanation)
{
    auto screen = open();
    tapOver(screen->picView());
    // One page is open again after each tap because the one before was popped.
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("评论规则", pages().back().name);
    EXPECT_EQ(server.baseURL() + "Agreement/yz", pages().back().url);
    navigation->popViewController(false);
    layOut();

    // Row 1 is used because row 0 has no title picture. The touch must go to the picture and not
    // to the row, which would open the replies.
    tapOver(*cell(*screen, 1).views().payPic);
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("用户头衔等级说明", pages().back().name);
    EXPECT_EQ(server.baseURL() + "Agreement/tx", pages().back().url);
    navigation->popViewController(false);
    layOut();

    // An empty list is enough, as only the page's head review is looked at.
    server.replyJson("Sdkcomments/listscomments", R"({"a":1,"c":{"lists":[],"now_page":1,"total_page":1}})");
    tapRow(screen->tableView(), 2);
    auto replies = std::dynamic_pointer_cast<PLPingTwoVC>(navigation->viewControllers().back());
    ASSERT_NE(nullptr, replies);
    // Compares the pointers, not the contents: the reply page shares the row's review, so a like
    // made there is seen here as well.
    EXPECT_EQ(screen->models()[2], replies->headModel()) << "the row's own review";
}

} // namespace
} // namespace vorel::test
