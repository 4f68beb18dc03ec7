// The coupon centre against the loopback platform API: the list's keys, the
// card texts, claimed coupons taking no space, single claims (scrambled)
// collapsing only their row on "a" 1 and leaving it on a refusal or a
// transport failure, claim-all emptying the list only on success, and the
// navigation button and box action.
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuCouponCell.h"
#include "plsdk/ucenter/PLSuMyCouponVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using CouponScreen = Counted<PLSuCouponVC>;

// Checks what coupon cards show and how claims change the list, using row heights as the sign of a
// claimed coupon: 110 for an open one, 0 for a collapsed one. open() loads a list, claim() taps a
// card and waits for its toast, and heights() reads the outcome. A claimed coupon stays in the
// array, so the indices of the others do not move; a successful claim-all empties the array. These
// three coupons all count as unclaimed, with "is_get" as "0", empty or absent, and their ids mix
// numbers and text.
constexpr const char* threeCoupons = R"({"a":1,"b":"","c":{"data":[
    {"cid":101,"gamename":"仙侠","coupon_money":"10","pay_money":"100","time":"12.01-12.31","is_get":"0"},
    {"cid":"102","gamename":"三国","coupon_money":"5","pay_money":"50","time":"t2","is_get":""},
    {"cid":103,"gamename":"西游","coupon_money":"20","pay_money":"200","time":"t3"}]}})";

class PLSuCouponVCTest : public UcenterTest {
protected:
    std::shared_ptr<CouponScreen> open(const std::string& reply)
    {
        server.replyJson("Sdkdetail/couponlists", reply);
        auto screen = push(std::make_shared<CouponScreen>());
        settle(*screen, 1);
        return screen;
    }
    // Asks the table for row rectangles instead of cells, so rows that have no visible cell are
    // measured as well.
    static std::vector<float> heights(CouponScreen& screen)
    {
        std::vector<float> found;
        for (int64_t row = 0; row < screen.tableView().numberOfRowsInSection(0); ++row)
            found.push_back(screen.tableView().rectForRowAtIndexPath({ 0, row }).height);
        return found;
    }
    // Claims `row` by a tap and runs until the toast `text` shows.
    void claim(CouponScreen& screen, int64_t row, const std::string& text)
    {
        // Old toasts go first, otherwise one left from an earlier claim with the same text would
        // end the wait at once.
        dropToasts(*screen.view());
        tapRow(screen.tableView(), row);
        EXPECT_TRUE(runUntil([&] { return toastOver(*screen.view()) == text; })) << text;
        // The toast alone does not end the step: remaining work is run and the table laid out
        // before a caller measures rows.
        runLoop.runUntilIdle();
        layOut();
    }
};

TEST_F(PLSuCouponVCTest, CardsShowTheirCouponAndAClaimCollapsesOnlyItsRowOnSuccess)
{
    auto screen = open(threeCoupons);
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkdetail/couponlists", list.path);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                  { "cpsId", "c3" }, { "gid", "g42" }, { "type", "ios" }, { "username", "player8" } }),
        list.fields)
        << "one page: no page key";
    EXPECT_EQ("抵扣券领取", screen->navTitleL()->text());
    // The table starts at 131 and is 667 - 131 - 72 = 464 high, so it ends at 595 and leaves 72
    // points below it.
    EXPECT_EQ((CGRect { 0, 131, 375, 667 - 131 - 72 }), screen->tableView().frame())
        << "the screen runs under the bars";
    auto* card = cellAt<PLSuCouponCell>(*screen, 0);
    ASSERT_NE(nullptr, card);
    EXPECT_EQ("10", card->moneyL()->text());
    EXPECT_EQ("满100元可用", card->manL()->text());
    EXPECT_EQ("适用于《仙侠》", card->showL()->text());
    EXPECT_EQ("12.01-12.31", card->timeL()->text());
    ASSERT_NE(nullptr, card->bgPic()->image());
    EXPECT_EQ((UIEdgeInsets { 0, 36, 0, 179 }), card->bgPic()->image()->capInsets());
    // The card's stretched middle has the amount's colour: the texts start in
    // its right cap, where the picture is light. (They once started in the
    // middle, on orange.)
    const UIImage& picture = *card->bgPic()->image();
    const CGRect box = card->bgPic()->frame();
    for (const UILabel* text : { card->showL(), card->timeL() }) {
        SCOPED_TRACE(text->text());
        // The right cap is not stretched, so a distance from the card's right edge is the same in
        // the picture. A text starting 170 points from the edge lies over picture column width -
        // 170.
        const float fromRight = box.x + box.width - text->frame().x;
        // The mapping to a picture column holds only inside the right cap of 179: a start 170 from
        // the edge passes, 185 fails.
        ASSERT_LE(fromRight, picture.capInsets().right);
        const size_t column = size_t(float(picture.width()) - fromRight);
        // Samples the middle row at that column, four bytes a pixel; index 1 is the green byte,
        // high in a light colour and lower in orange.
        const uint8_t* under = &picture.pixels()[(size_t(picture.height() / 2) * size_t(picture.width()) + column) * 4];
        EXPECT_GT(under[1], 200) << "light, not the amount's orange";
    }
    EXPECT_EQ((std::vector<float> { 110, 110, 110 }), heights(*screen));
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());

    struct Step {
        const char* what;
        ApiReply reply;
        const char* toast;
        std::vector<float> heights;
    };
    // The order matters: both failures come first, while row 1 still has its height and can be
    // tapped, and the success that collapses it comes last.
    const std::vector<Step> steps {
        { "a refusal keeps the row", ApiReply::withJson(R"({"a":0,"b":"已领完"})"), "已领完", { 110, 110, 110 } },
        { "a transport failure keeps it", ApiReply::raw("down", 503), "服务器错误", { 110, 110, 110 } },
        { "\"a\" 1 collapses only that row", ApiReply::withJson(R"({"a":1,"b":"ok"})"), "领取成功", { 110, 0, 110 } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        server.reply("Sdkdetail/getcoupon", step.reply);
        claim(*screen, 1, step.toast);
        // claim() has run until idle, so finding the claim as the last request also shows that no
        // reload of the list followed it.
        const ApiRequest sent = lastRequest();
        EXPECT_EQ("Sdkdetail/getcoupon", sent.path);
        EXPECT_EQ(ApiTransport::Scrambled, sent.transport);
        // The member is checked before it is read, because indexing a JSON object by an absent
        // name is an error in itself.
        ASSERT_TRUE(sent.json && sent.json->HasMember("cid"));
        // The list gave this id as the text "102", so the screen has converted it.
        EXPECT_EQ(102, (*sent.json)["cid"].GetInt64()) << "the coupon id as a number";
        EXPECT_EQ("player8", sent.jsonText("username"));
        EXPECT_EQ(step.heights, heights(*screen));
    }
    // The claim is recorded in the coupon itself, with the same value the server uses for a
    // claimed one.
    EXPECT_EQ("1", screen->coupons()[1].is_get);
    EXPECT_FALSE(screen->coupons()[0].isClaimed());
    EXPECT_FALSE(screen->coupons()[2].isClaimed());
    EXPECT_EQ("适用于《仙侠》", cellAt<PLSuCouponCell>(*screen, 0)->showL()->text());
    EXPECT_EQ("适用于《西游》", cellAt<PLSuCouponCell>(*screen, 2)->showL()->text());
}

TEST_F(PLSuCouponVCTest, ListsAndClaimAll)
{
    // Every coupon claimed: no space taken, and the footer's last-page text.
    auto claimed = open(R"({"a":1,"c":{"data":[{"cid":1,"is_get":"1"},{"cid":2,"is_get":1}]}})");
    // "is_get" counts as claimed both as the text "1" and as the number 1.
    EXPECT_EQ((std::vector<float> { 0, 0 }), heights(*claimed));
    RefreshFooter* footer = claimed->refreshFooter();
    ASSERT_NE(nullptr, footer);
    EXPECT_EQ(RefreshState::NoMoreData, footer->state());
    EXPECT_EQ("已全部加载完毕", footer->stateLabel().text());
    navigation->popToRootViewController(false);

    // "data" that is no array, and a refused list.
    auto odd = open(R"({"a":1,"c":{"data":{"cid":1}}})");
    EXPECT_TRUE(odd->coupons().empty());
    // The refused reply holds a coupon, so a list that stays empty shows that its data was not
    // taken.
    server.replyJson("Sdkdetail/couponlists", R"({"a":0,"b":"活动未开始","c":{"data":[{"cid":1}]}})");
    odd->tableViewDidTriggerHeaderRefresh();
    EXPECT_TRUE(runUntil([&] { return toastOver(*odd->view()) == "活动未开始"; }));
    EXPECT_TRUE(odd->coupons().empty());
    navigation->popToRootViewController(false);

    auto screen = open(threeCoupons);
    // This reply has no "b", so the success toast must be the screen's own text.
    server.replyJson("Sdkdetail/getcoupon", R"({"a":1})");
    claim(*screen, 0, "领取成功");
    UIButton* all = dynamic_cast<UIButton*>(screen->view()->findViewByIdentifier("PLSuCouponVC.claimAll"));
    ASSERT_NE(nullptr, all);
    // A refusal with an "a" other than 1, then a transport failure. The failure runs last, so the
    // toast checked after the loop is the one it left.
    for (ApiReply refused : { ApiReply::withJson(R"({"a":2,"b":"请稍后"})"), ApiReply::raw("", 500) }) {
        server.reply("Sdkdetail/getcouponall", refused);
        dropToasts(*screen->view());
        all->tap();
        EXPECT_TRUE(runUntil([&] { return !toastOver(*screen->view()).empty(); }));
        // Still three, because the coupon claimed above is collapsed and not removed.
        EXPECT_EQ(3u, screen->coupons().size()) << "the list stays on a failed claim-all";
    }
    EXPECT_EQ("服务器错误", toastOver(*screen->view()));
    server.replyJson("Sdkdetail/getcouponall", R"({"a":1})");
    dropToasts(*screen->view());
    all->tap();
    EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "领取成功"; }));
    const ApiRequest sent = lastRequest();
    EXPECT_EQ("Sdkdetail/getcouponall", sent.path);
    EXPECT_EQ("g42", sent.jsonText("gid"));
    EXPECT_EQ("player8", sent.jsonText("username"));
    EXPECT_TRUE(screen->coupons().empty());
    // The table must agree with the emptied array, which needs a reload after the coupons are
    // dropped.
    EXPECT_EQ(0, screen->tableView().numberOfRowsInSection(0));
}

TEST_F(PLSuCouponVCTest, TheBarButtonOpensOwnCouponsAndTheBoxActionTheBox)
{
    auto screen = open(threeCoupons);
    // Queued before the tap, so that an answer is ready for the own-coupon screen once it opens.
    server.replyJson("Sdkhome/mycoupon", R"({"lists":[],"now_page":1,"total_page":1})");
    UIButton& button = screen->navBtn();
    EXPECT_EQ("我的抵扣券", button.title());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->customView, button.superview());
    auto* box = dynamic_cast<UIButton*>(screen->view()->findViewByIdentifier("PLSuCouponVC.box"));
    ASSERT_NE(nullptr, box);
    box->tap();
    // The full list of opened addresses is compared, so a tap that opened the box twice would fail
    // too.
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:9/box" }), urls());
    button.tap();
    EXPECT_NE(nullptr, dynamic_cast<PLSuMyCouponVC*>(navigation->topViewController()));
}

} // namespace
} // namespace vorel::test
