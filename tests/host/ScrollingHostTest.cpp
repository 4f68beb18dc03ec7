// Scroll views as a desktop player meets them, in the real host's window on
// Xvfb, driven by X clicks, drags, wheel turns and window resizes: the coin
// shop, scrolled down in a low window, shows its balance again once the
// window is tall; the wheel and a drag beside 我的's column scroll it while a
// click there does nothing; with the comment bar's caret shown, the wheel
// over the reviews scrolls them and a drag there ends editing and scrolls
// them on; a wheel turn up over 福利's folded VIP table, at its top, moves
// the page.
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "plsdk/pay/PLSuPtbVC.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "tests/host/PlayerFlowRun.h"

#include <gtest/gtest.h>
#include <string>

namespace vorel::test {
namespace {

// Positions of the tabs in the user centre, used both to open a tab and to fetch its root screen,
// so the two stay in agreement.
constexpr size_t welfareTab = 1;
constexpr size_t strategyTab = 3;
// The distance in points that one wheel step moves a scroll view; the tests expect offsets in
// multiples of it.
constexpr float step = UIScrollView::wheelStep;

// One display for every run: the web view's toolkit keeps the display it first met.
XSession& sharedX()
{
    // Made on the first call and kept until the program ends, so every test gets the same session.
    static XSession session;
    return session;
}

// 我的's record for the player, with 120 coins.
constexpr const char* homeReply = R"({"a":1,"c":{"uinfo":{"nicename":"逍遥","user_login":"player8","money":"120",
    "djq":"5","starcoin":"30","ismobile":0,"id_card":0,"weidu":0},"coupon":{"money":"8","count":1}}})";

PLSuUserVC* home()
{
    // Null is possible until the user centre has been opened, so the first wait of a test checks
    // for it.
    return tabRoot<PLSuUserVC>(0);
}

// The screen on top of 我的's navigation, when it is a `Screen`.
template <typename Screen> Screen* onTopOfHome()
{
    // Null at any stage passes through as null, so a wait can poll this while the screen is still
    // being pushed. It is also null when a different screen is on top.
    UINavigationController* navigation = home() ? home()->navigationController() : nullptr;
    return navigation ? dynamic_cast<Screen*>(navigation->topViewController()) : nullptr;
}

UIScrollView* shopBackground()
{
    PLSuPtbVC* shop = onTopOfHome<PLSuPtbVC>();
    // The shop's root view is itself the scroll view. viewIfLoaded() asks for it without loading
    // it, so polling does not change what is tested.
    return shop ? dynamic_cast<UIScrollView*>(shop->viewIfLoaded()) : nullptr;
}

PLPingVC* reviewsPage()
{
    PLSuStrategyVC* strategy = tabRoot<PLSuStrategyVC>(strategyTab);
    // The reviews are the second child of the strategy tab. at() throws when there are fewer
    // children, so a changed order or number of pages has to be followed here.
    return strategy ? dynamic_cast<PLPingVC*>(strategy->childViewControllers().at(1).get()) : nullptr;
}

PLWelfareVC* vipPage()
{
    PLSuWelfareVC* welfare = tabRoot<PLSuWelfareVC>(welfareTab);
    // The VIP page is the first child of the welfare tab.
    return welfare ? dynamic_cast<PLWelfareVC*>(welfare->childViewControllers().at(0).get()) : nullptr;
}

CGPoint middleOf(CGRect r)
{
    return { r.x + r.width / 2, r.y + r.height / 2 };
}

bool contains(CGRect outer, CGRect inner)
{
    // Allows half a point on each side for rounding in the layout: in an outer span of 0 to 100,
    // an inner end at 100.4 passes and one at 100.6 does not.
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f
        && inner.x + inner.width <= outer.x + outer.width + 0.5f
        && inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

class ScrollingHost : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test's body from running, so without a display no script
        // is started.
        if (!sharedX().unavailable().empty())
            GTEST_SKIP() << sharedX().unavailable();
    }

    // The host's window at `size`, driven by X events.
    void inAWindow(CGSize size)
    {
        // Has to be called before flow.run(), since both the input and the window's size are
        // needed when the host starts.
        flow.script.useX(sharedX().input());
        flow.options.screenWidth = int(size.width);
        flow.options.screenHeight = int(size.height);
    }

    FlowRun flow { "", false };
};

// Lowers the window to 360 so that the shop has something to scroll, goes to the very end, then
// makes it 720 tall. The offset reached in the low window is then too large, and the balance shows
// again only if the shop corrects it.
TEST_F(ScrollingHost, TheCoinShopScrolledDownShowsItsBalanceInATallerWindow)
{
    inAWindow({ 960, 540 });
    flow.server.replyJson(PLSuUserVC::homePath, homeReply);
    flow.server.replyJson("Ttbpay/getTTB", R"({"z":1,"b":"120"})");
    // The steps capture these by reference and fill them during flow.run(), so they are declared
    // outside the closures and read after it.
    float scrolledTo = 0;
    std::string balance;
    flow.signIn();
    openUserCentre(flow.script);
    flow.script.waitFor("我的's balance", [] { return home() && home()->ptbL() && home()->ptbL()->text() == "120"; })
        .tap("PLSuUserVC.recharge")
        .waitFor("the shop", [] { return shopBackground() != nullptr; })
        .waitForRequest(flow.server, "Ttbpay/getTTB")
        .resizeWindow({ 960, 360 })
        .wheelOver("the shop", [] { return shopBackground(); }, { 0, -10 })
        .waitFor("the shop at 立即充值",
            [] {
                // The maximum must be above 0 first: in a shop that fits its window both offsets
                // are 0, and the wait would end without any scrolling.
                UIScrollView* shop = shopBackground();
                return shop->maximumContentOffset().y > 0 && shop->contentOffset() == shop->maximumContentOffset();
            })
        .then([&] { scrolledTo = shopBackground()->contentOffset().y; })
        .resizeWindow({ 960, 720 })
        // The offset comes back with the layout that follows the resize.
        .waitFor(
            "the balance in view",
            [&] {
                // No null check is needed, as an earlier step waited for the shop. The text is
                // stored on each try, so the value checked at the end is the one read when the
                // label was in view. The limit of 100 ticks gives this two seconds instead of the
                // default thirty.
                UIScrollView* shop = shopBackground();
                UILabel* label = onTopOfHome<PLSuPtbVC>()->ptbL();
                balance = label->text();
                return contains(screenRect(*shop), screenRect(*label));
            },
            100);
    // Stops here when the script failed: the values below would still be the initial ones and
    // their messages would mislead.
    ASSERT_TRUE(flow.run());
    EXPECT_GT(scrolledTo, 0) << "the shop was scrolled down in the low window";
    EXPECT_EQ(balance, "120");
}

TEST_F(ScrollingHost, TheWheelAndADragBesideTheColumnScrollMyPageAndAClickThereDoesNothing)
{
    inAWindow({ 960, 540 });
    flow.server.replyJson(PLSuUserVC::homePath, homeReply);
    // Beside the column of cards, on the left and on the right, halfway down.
    const auto beside = [](bool left) {
        // The middle of the empty strip on either side, taking the right strip to be as wide as
        // the left. A column at x 280 that is 400 wide gives 140 and 820 in a window 960 wide. It
        // is measured when the step runs, after the column has been laid out.
        const CGRect column = screenRect(*home()->scrollView());
        return CGPoint { left ? column.x / 2 : column.x + column.width + column.x / 2, column.y + column.height / 2 };
    };
    const auto offset = [] { return home()->scrollView()->contentOffset().y; };
    // Starts at -1, so that a value never recorded cannot pass for the offset of 0 expected after
    // the click.
    float wheeled = -1, dragged = -1, afterClick = -1;
    bool stillHome = false;
    flow.signIn();
    openUserCentre(flow.script);
    flow.script.waitFor("我的's balance", [] { return home() && home()->ptbL() && home()->ptbL()->text() == "120"; })
        .then([&] { EXPECT_LT(screenRect(*home()->scrollView()).width, 960) << "a column"; })
        .tapPoint("beside the column", [&] { return beside(true); })
        .pause(10)
        .then([&] {
            // Nothing should change after the click, so there is no condition to wait for. The
            // pause of ten ticks before this gives the X click time to arrive; without it the
            // check could pass before the host had seen the click.
            afterClick = offset();
            // A screen pushed by the click would be on top instead, and the cast would give null.
            stillHome = onTopOfHome<PLSuUserVC>() != nullptr;
        })
        .wheelAt("beside the column", [&] { return beside(true); }, { 0, -3 })
        .waitFor(
            "我的 scrolled by three steps", [&] { return offset() >= 3 * step; }, 100)
        .then([&] { wheeled = offset(); })
        .dragFrom("the right side", [&] { return beside(false); }, { 0, 100 })
        .waitFor(
            "我的 dragged back", [&] { return offset() < wheeled; }, 100)
        .then([&] { dragged = offset(); });
    ASSERT_TRUE(flow.run());
    EXPECT_EQ(afterClick, 0) << "a click beside the column scrolls nothing";
    EXPECT_TRUE(stillHome) << "and opens nothing";
    // The wait ends at three steps or more; the equality here also rules out a page that moves too
    // far.
    EXPECT_EQ(wheeled, 3 * step);
    EXPECT_LT(dragged, wheeled);
}

// A first page of 20 reviews, each of a few lines.
std::string reviewsReply()
{
    std::string rows;
    // Twenty rows, the number the test waits for in models(); change both together. They must also
    // be more than the window can show, or the list could not scroll.
    for (int i = 0; i < 20; ++i) {
        rows += std::string(i ? "," : "") + R"({"id":)" + std::to_string(100 + i) + R"(,"full_name":"玩家)"
            + std::to_string(i) + R"(","content":"画面精致，剧情丰富，每天登录都有新的活动可以参加。","good":2,)"
            + R"("isgood":0,"level":1,"goldcoin":5})";
    }
    return R"({"a":1,"c":{"lists":[)" + rows + R"(],"now_page":1,"total_page":1}})";
}

// Three things happen in order: a tap puts the caret in the bar, the wheel scrolls the list and
// must leave the caret, and a drag upwards must both end editing and scroll. The last wait asks
// for more than one further step, so that ending the editing without scrolling on does not satisfy
// it.
TEST_F(ScrollingHost, WithTheCommentBarsCaretShownTheWheelScrollsTheReviews)
{
    inAWindow({ 960, 540 });
    flow.server.replyJson("Sdkdetail/gonglue", R"({"lists":[],"now_page":1,"total_page":1})");
    flow.server.replyJson(PLPingVC::listPath, reviewsReply());
    // Called again by each step that uses it, so the point follows the table if its frame changes
    // once the bar is being edited.
    const auto list = [] { return middleOf(screenRect(reviewsPage()->tableView())); };
    const auto offset = [] { return reviewsPage()->tableView().contentOffset().y; };
    float wheeled = -1;
    bool editingAfterWheel = false;
    flow.signIn();
    openUserCentreTab(flow.script, strategyTab);
    flow.script.tap("评论")
        .waitFor("the reviews", [] { return reviewsPage() && reviewsPage()->models().size() == 20; })
        .tap("请输入评论内容")
        .waitFor("the caret in the bar", [] { return reviewsPage()->inputView().isFirstResponder(); })
        .wheelAt("the reviews", list, { 0, -2 })
        .waitFor(
            "the reviews scrolled", [&] { return offset() > 0; }, 100)
        .then([&] {
            // Read before the drag, which ends editing: later it could not be told whether the
            // wheel had already done so.
            wheeled = offset();
            editingAfterWheel = reviewsPage()->inputView().isFirstResponder();
        })
        // Editing ends on the touch, and the same drag scrolls on.
        .dragFrom("the reviews", list, { 0, -120 })
        .waitFor(
            "editing ended and the reviews scrolled on",
            [&] { return !reviewsPage()->inputView().isFirstResponder() && offset() > wheeled + step; }, 100);
    ASSERT_TRUE(flow.run());
    EXPECT_EQ(wheeled, 2 * step);
    EXPECT_TRUE(editingAfterWheel) << "the wheel leaves the caret where it is";
}

// The page is first scrolled down over the rebate card, because at its top a turn up could not
// move it. The turn over the folded table then has to pass from the table, which is at its own
// top, to the page around it.
TEST_F(ScrollingHost, AWheelTurnUpOverTheFoldedVipTableAtItsTopMovesThePage)
{
    inAWindow({ 375, 667 });
    std::string levels;
    // Eight levels, while the first wait expects nine rows in the table, so a change in this count
    // has to be made there too.
    for (int i = 1; i <= 8; ++i) {
        levels += std::string(i > 1 ? "," : "") + R"({"item1":"VIP)" + std::to_string(i) + R"(","item2":")"
            + std::to_string(i * 100) + R"("})";
    }
    flow.server.replyJson(PLWelfareVC::welfarePath,
        R"({"a":1,"c":{"fanli":"满100返10%","box_content":"每日登录有礼","vipList":[)" + levels + "]}}");
    flow.server.replyJson(PLGiftVC::listPath, "[]");
    // The page's root view is the scroll view. Both lambdas dereference vipPage(), which is sound
    // for the steps after the first wait, where it was found not null.
    const auto page = []() -> UIScrollView* { return dynamic_cast<UIScrollView*>(vipPage()->view()); };
    const auto table = []() -> UIView* { return vipPage()->tableView(); };
    float scrolled = -1, turnedUp = -1;
    // Starts away from zero, so that the final comparison with a zero offset shows that the table
    // was really read.
    CGPoint tableOffset { -1, -1 };
    flow.signIn();
    openUserCentreTab(flow.script, welfareTab);
    flow.script
        .waitFor("the VIP rows unfolded, under 收起",
            [] {
                // The pointers are tested before use, as this is polled while the tab is being
                // built. The button must be selected, meaning unfolded, or the tap that follows
                // would not fold the table.
                PLWelfareVC* vip = vipPage();
                return vip && vip->tableView() && vip->tableView()->numberOfRowsInSection(0) == 9 && vip->vipBtn()
                    && vip->vipBtn()->isSelected();
            })
        .tapView("收起", [] { return vipPage()->vipBtn(); })
        .waitFor("the table folded to four rows",
            [] { return vipPage()->tableView()->frame().height == PLWelfareVC::foldedTableHeight; })
        .wheelOver(
            "the rebate card", [] { return vipPage()->view()->findViewByIdentifier("PLWelfareVC.fanli"); }, { 0, -1 })
        .waitFor(
            "the page scrolled down", [&] { return page()->contentOffset().y > 0; }, 100)
        .then([&] { scrolled = page()->contentOffset().y; })
        .wheelOver("the folded VIP table", table, { 0, 1 })
        .waitFor(
            "the page moved up", [&] { return page()->contentOffset().y < scrolled; }, 100)
        .then([&] {
            // Both offsets are read in the same tick, after the page has moved: the table's zero
            // then shows that the turn went to the page and was not shared.
            turnedUp = page()->contentOffset().y;
            tableOffset = vipPage()->tableView()->contentOffset();
        });
    ASSERT_TRUE(flow.run());
    EXPECT_GT(scrolled, 0);
    EXPECT_LT(turnedUp, scrolled);
    EXPECT_EQ(tableOffset, (CGPoint {})) << "the table stays at its top";
}

} // namespace
} // namespace vorel::test
