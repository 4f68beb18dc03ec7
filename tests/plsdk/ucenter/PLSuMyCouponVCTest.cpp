// The player's own coupons against the loopback platform API: the tab sent
// as "status" on opening and on tab changes (nothing for the selected tab),
// the card picture of each tab, the card texts, the tab titles' colours and
// the underline, and the next page.
#include "plsdk/ucenter/PLSuMyCouponVC.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuMyCouponCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using MyCouponScreen = Counted<PLSuMyCouponVC>;

// The first coupon gives its amounts as strings and the second as numbers; both forms have to end
// up in the same card texts. "total_page" is above "now_page", so a further page can still be
// asked for later in the test.
constexpr const char* onePage = R"({"lists":[
    {"cid":7,"gamename":"仙侠","coupon_money":"10","pay_money":"100","end_time":"2026-12-31"},
    {"cid":8,"gamename":"三国","coupon_money":5,"pay_money":50,"end_time":"2027-01-01"}],
    "now_page":1,"total_page":2})";

class PLSuMyCouponVCTest : public UcenterTest { };

TEST_F(PLSuMyCouponVCTest, TabsSendTheirStatusAndShowTheirCardPicture)
{
    // Set before the push, because opening the screen already sends a request. The same reply also
    // answers the later tab changes, as no other is set until the paging part.
    server.replyJson("Sdkhome/mycoupon", onePage);
    auto screen = push(std::make_shared<MyCouponScreen>());
    settle(*screen, 1);
    EXPECT_EQ("我的抵扣券", screen->navTitleL()->text());
    // Comparing the whole field list, in name order, makes a missing key fail as well as an extra
    // one.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "cpsId", "c3" },
                  { "gid", "g42" }, { "pagecode", "1" }, { "status", "1" }, { "username", "player8" } }),
        lastRequest().fields);
    UIButton* usable = screen->tabButton(10);
    UIButton* unusable = screen->tabButton(11);
    ASSERT_TRUE(usable && unusable);
    EXPECT_EQ("可用", usable->title());
    EXPECT_EQ("不可用", unusable->title());
    EXPECT_EQ((CGRect { 0, 64, 375, 45 }), screen->topView().frame());
    // The table starts where the tab bar ends: 64 + 45 = 109.
    EXPECT_FLOAT_EQ(109, screen->tableView().frame().y);

    const UIColor selected = UIColorExtension::colorWithHexString("#4958A7");
    const UIColor normal = UIColorExtension::colorWithHexString("#959697");
    struct Step {
        UIButton* tap; // null: opening
        const char* status; // sent; "" nothing sent
        UIButton* selected;
    };
    // Opening counts as load 1, the second step as load 2 and the last as load 3. The repeated tap
    // in between must leave the count alone.
    const std::vector<Step> steps {
        { nullptr, "1", usable },
        { unusable, "0", unusable },
        { unusable, "", unusable },
        { usable, "1", usable },
    };
    int loads = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("status ") + step.status);
        // Taken before the tap, so the difference afterwards is what this step alone sent.
        const size_t before = server.requests().size();
        if (step.tap) {
            step.tap->tap();
            // Waiting for another load is right only for a step that sends one. The repeated tap
            // just drains the run loop, which gives an unwanted request the chance to show up in
            // the count.
            if (*step.status)
                settle(*screen, ++loads);
            runLoop.runUntilIdle();
        }
        if (step.tap && *step.status) {
            ASSERT_EQ(before + 1, server.requests().size());
            EXPECT_EQ(step.status, lastRequest().field("status"));
            EXPECT_EQ("1", lastRequest().field("pagecode"));
        } else if (step.tap) {
            EXPECT_EQ(before, server.requests().size()) << "the selected tab sends nothing";
        }
        EXPECT_EQ(step.selected, screen->nowBtn());
        UIButton* other = step.selected == usable ? unusable : usable;
        // The selected tab is the disabled one, which is why its colour is read for the disabled
        // state and the other tab's for the normal state.
        EXPECT_FALSE(step.selected->isEnabled());
        EXPECT_TRUE(other->isEnabled());
        EXPECT_EQ(selected, step.selected->titleColorForState(UIControlStateDisabled));
        EXPECT_EQ(normal, other->titleColorForState(UIControlStateNormal));
        EXPECT_FLOAT_EQ(16, step.selected->fontSize());
        EXPECT_FLOAT_EQ(15, other->fontSize());
        // The underline slides under the selected tab within a quarter second.
        for (int tick = 0; tick < 20; ++tick) {
            // Twenty ticks of 0.02 s make 0.4 s, longer than the slide, so the underline has come
            // to rest when its centre is compared.
            clock.advance(0.02);
            runLoop.runUntilIdle();
        }
        EXPECT_FLOAT_EQ(step.selected->center().x, screen->indicator()->center().x);

        const bool usableTab = step.selected == usable;
        auto* card = cellAt<PLSuMyCouponCell>(*screen, 0);
        ASSERT_NE(nullptr, card);
        EXPECT_EQ(usableTab ? "1" : "0", card->status());
        // The picture is compared by pointer: the background must be the very image object the
        // card holds for this tab.
        EXPECT_EQ(usableTab ? card->image1().get() : card->image0().get(), card->bgPic()->image());
    }
    auto* card = cellAt<PLSuMyCouponCell>(*screen, 0);
    // Had both tabs shared one picture, the comparisons in the loop would pass whichever was
    // shown. The last step left the usable tab selected, so the checks from here on read its
    // cards.
    ASSERT_NE(card->image0(), card->image1());
    EXPECT_EQ((UIEdgeInsets { 0, 226, 0, 18 }), card->image1()->capInsets());
    EXPECT_EQ("¥10", card->moneyL()->text());
    // The label's text is split in two runs, so that the currency sign can have its own size while
    // the amount has no font of its own.
    const auto& money = card->moneyL()->attributedText().runs();
    ASSERT_EQ(2u, money.size());
    EXPECT_EQ("¥", money[0].text);
    EXPECT_EQ(UIFont::systemFontOfSize(20), money[0].font);
    EXPECT_EQ(std::nullopt, money[1].font) << "the amount keeps the label's font";
    EXPECT_EQ("满100可用", card->manL()->text());
    EXPECT_EQ("满100减10", card->showL()->text());
    EXPECT_EQ("仙侠可用", card->nameL()->text());
    EXPECT_EQ("2026-12-31到期", card->timeL()->text());
    // The second coupon came with plain numbers, 5 and 50, and still reads without decimals or
    // quotes.
    EXPECT_EQ("满50减5", cellAt<PLSuMyCouponCell>(*screen, 1)->showL()->text());

    // The next page, then a first page without "lists" empties the list.
    server.replyJson("Sdkhome/mycoupon", R"({"lists":[{"cid":9}],"now_page":2})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, ++loads);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    // The page is appended: 2 rows + 1 = 3. The reply has no "total_page", and the footer must
    // take that as the end of the list.
    EXPECT_EQ(3u, screen->dataSource().size());
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    server.replyJson("Sdkhome/mycoupon", R"({"now_page":1,"total_page":1})");
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, ++loads);
    // A first page replaces the rows rather than adding to them, so a reply without a list takes
    // the count from 3 to 0.
    EXPECT_TRUE(screen->dataSource().empty());
}

} // namespace
} // namespace vorel::test
