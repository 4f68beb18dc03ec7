// The bill screen against the loopback platform API, for each kind: the
// path and "screen" sent on opening, after tab changes and filter choices
// made through the scene's buttons and the menu's options; the menu shown
// or hidden with its title; the amount's sign per tab; a wrapped refusal; a
// late reply to an earlier filter dropped;
// and the drop-down menu itself.
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuBillCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

#include <cmath>
#include <numbers>

namespace vorel::test {
namespace {

using BillScreen = Counted<PLSuBillVC>;

// Plays a user's taps on the bill screen and checks the request each one sends and the rows and
// menu that follow. billReply() makes a page of two rows whose first amount is chosen by the
// caller, so the amount shown in row 0 tells which reply filled the list. open() picks the kind
// and waits for the first load; after that a test changes the tab or filter and waits for one more
// finished load with settle(). Replies queued for one path are used in order, and the last one
// goes on answering.
std::string billReply(const std::string& money)
{
    // The amount is spliced into the JSON text unescaped, so it must hold no quotes or
    // backslashes.
    return R"({"a":1,"b":"","c":{"lists":[{"time":"2026-12-01 10:00","remark":"充值","money":")" + money
        + R"("},{"time":"2026-12-02","remark":"r2","money":"1"}],"now_page":1,"total_page":3}})";
}

class PLSuBillVCTest : public UcenterTest {
protected:
    // Both flags false opens the voucher kind. They are set before the push, since the first
    // request and the titles already depend on them.
    std::shared_ptr<BillScreen> open(bool isPtb, bool isStars)
    {
        auto screen = std::make_shared<BillScreen>();
        screen->setIsPtb(isPtb);
        screen->setIsStars(isStars);
        push(screen);
        settle(*screen, 1);
        return screen;
    }
    // Shown means present in the view tree, not hidden, and placed directly in bgView; a menu that
    // was never added counts as not shown.
    static bool menuShown(BillScreen& screen)
    {
        UIView* menu = screen.view()->findViewByIdentifier("PLSuBillVC.menu");
        return menu && !menu->isHidden() && menu->superview() == screen.bgView();
    }
    static UIButton& button(BillScreen& screen, const char* identifier)
    {
        auto* found = dynamic_cast<UIButton*>(screen.view()->findViewByIdentifier(identifier));
        EXPECT_NE(nullptr, found) << identifier;
        return *found;
    }
};

TEST_F(PLSuBillVCTest, KindsTabsAndFiltersSendTheirPathAndScreen)
{
    // One user action with what must follow it. The filter index is read for Filter steps alone,
    // and menuTitle is compared only where menu is true.
    struct Step {
        enum Kind { Open, Income, Spending, Filter } kind;
        int filter;
        const char* path;
        const char* screen;
        bool menu;
        const char* menuTitle; // when shown
        const char* sign;
    };
    // The steps run in order on one screen, so the first has to be Open, which creates it, and a
    // later step starts from the state the earlier ones left.
    struct Case {
        const char* what;
        bool isPtb, isStars;
        const char* showText;
        const char* title;
        std::vector<Step> steps;
    };
    // The expected "screen" is "0" on opening, "1" after a tab change, and the option's index plus
    // one after a filter choice, so option 2 sends "3". Coming back to a tab starts again at its
    // first option: vouchers filtered to "3" and then switched to spending and back send "1" with
    // the first title.
    const std::vector<Case> cases {
        { "platform coins never show a menu", true, false, "平台币", "平台币明细",
            { { Step::Open, 0, "Userexpand/getptblog", "0", false, "", "+" },
                { Step::Spending, 0, "Userexpand/payptblog", "1", false, "", "-" },
                { Step::Income, 0, "Userexpand/getptblog", "1", false, "", "+" } } },
        { "star coins filter income only", false, true, "星币", "星币明细",
            { { Step::Open, 0, "Sdkhome/getstarcoinlog", "0", true, "后台发放", "+" },
                { Step::Filter, 1, "Sdkhome/getstarcoinlog", "2", true, "金币兑换", "+" },
                { Step::Spending, 0, "Sdkhome/paystarcoinlog", "1", false, "", "-" },
                { Step::Income, 0, "Sdkhome/getstarcoinlog", "1", true, "后台发放", "+" } } },
        { "vouchers filter both tabs", false, false, "代金券", "代金券明细",
            { { Step::Open, 0, "Sdkhome/getdjqlog", "0", true, "后台代充", "+" },
                { Step::Filter, 1, "Sdkhome/getdjqlog", "2", true, "金币兑换", "+" },
                { Step::Filter, 2, "Sdkhome/getdjqlog", "3", true, "渠道代充", "+" },
                { Step::Spending, 0, "Sdkhome/paydjqlog", "1", true, "游戏充值", "-" },
                { Step::Filter, 1, "Sdkhome/paydjqlog", "2", true, "代理撤回", "-" },
                { Step::Income, 0, "Sdkhome/getdjqlog", "1", true, "后台代充", "+" } } },
    };
    // One reply per path is enough for the whole table, as it answers every repeated request.
    for (const char* path : { "Userexpand/getptblog", "Userexpand/payptblog", "Sdkhome/getstarcoinlog",
             "Sdkhome/paystarcoinlog", "Sdkhome/getdjqlog", "Sdkhome/paydjqlog" })
        server.replyJson(path, billReply("5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<BillScreen> screen;
        int loads = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.path + std::string(" screen ") + step.screen);
            // Taken before the action, so that the check below proves the step sent exactly one
            // request.
            const size_t before = server.requests().size();
            switch (step.kind) {
            case Step::Open:
                screen = open(c.isPtb, c.isStars);
                loads = 1;
                EXPECT_EQ(c.showText, screen->showL()->text());
                EXPECT_EQ(c.title, screen->navTitleL()->text());
                break;
            case Step::Income:
                button(*screen, "PLSuBillVC.income").tap();
                break;
            case Step::Spending:
                button(*screen, "PLSuBillVC.spending").tap();
                break;
            case Step::Filter:
                screen->menu().showOptions();
                // Stops the test before the index is used if the menu has too few options: filter
                // 2 needs at least three buttons.
                ASSERT_GT(screen->menu().optionButtons().size(), size_t(step.filter));
                screen->menu().optionButtons()[size_t(step.filter)]->tap();
                break;
            }
            // open() has already waited for load 1, so only the later steps raise the count.
            if (step.kind != Step::Open)
                settle(*screen, ++loads);
            ASSERT_EQ(before + 1, server.requests().size());
            const ApiRequest sent = lastRequest();
            EXPECT_EQ(step.path, sent.path);
            EXPECT_EQ(step.screen, sent.field("screen"));
            EXPECT_EQ("1", sent.field("pagecode"));
            EXPECT_EQ("player8", sent.field("username"));
            EXPECT_EQ("a7", sent.field("appid"));
            EXPECT_EQ("ios", sent.field("type"));
            EXPECT_EQ(step.menu, menuShown(*screen));
            if (step.menu) {
                EXPECT_EQ(step.menuTitle, screen->menu().title());
            }
            // Every reply brings two rows, so a count that is still two after a reload shows that
            // the rows were replaced and not appended.
            ASSERT_EQ(2u, screen->dataSource().size());
            auto* cell = cellAt<PLSuBillCell>(*screen, 0);
            ASSERT_NE(nullptr, cell);
            EXPECT_EQ(step.sign + std::string("5"), cell->numL()->text());
            EXPECT_EQ("2026-12-01 10:00", cell->timeL()->text());
            EXPECT_EQ("充值", cell->extL()->text());
        }
        // The income tap on the selected tab sends nothing.
        const size_t before = server.requests().size();
        // Each case ends on the income tab, so nowBtn() is that tab's button here. Running until
        // idle gives an unwanted request time to reach the server before the count is compared.
        screen->doTypeBtnClick(*screen->nowBtn());
        runLoop.runUntilIdle();
        EXPECT_EQ(before, server.requests().size());
        navigation->popToRootViewController(false);
    }
}

TEST_F(PLSuBillVCTest, ARefusalIsToastedAndTheRowsStay)
{
    server.replyJson("Sdkhome/getdjqlog", billReply("7"));
    auto screen = open(false, false);
    ASSERT_EQ(2u, screen->dataSource().size());
    // The refusal carries a row of its own with the amount 9. Seeing two rows and "+7" afterwards
    // proves that the list in a refused reply is ignored.
    server.replyJson("Sdkhome/getdjqlog", R"({"a":0,"b":"登录已失效","c":{"lists":[{"money":"9"}]}})");
    screen->menu().selectOptionAtIndex(2);
    settle(*screen, 2);
    EXPECT_EQ("3", lastRequest().field("screen"));
    EXPECT_EQ("登录已失效", toastOver(*screen->view()));
    ASSERT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ("+7", cellAt<PLSuBillCell>(*screen, 0)->numL()->text());
    // A transport failure is quiet and keeps them too.
    dropToasts(*screen->view());
    // The body is valid JSON, so it is the status 500 alone that makes this load fail.
    ApiReply broken = ApiReply::withJson("{}");
    broken.status = 500;
    server.reply("Sdkhome/getdjqlog", broken);
    screen->menu().selectOptionAtIndex(0);
    // A failed load is counted as finished too, which is what lets the test wait for it.
    settle(*screen, 3);
    EXPECT_EQ("", toastOver(*screen->view()));
    EXPECT_EQ(2u, screen->dataSource().size());
}

TEST_F(PLSuBillVCTest, AnEarlierFiltersLateReplyIsDropped)
{
    server.replyJson("Sdkhome/getdjqlog", billReply("7"));
    auto screen = open(false, false);
    // The second filter's first page is held back until the third filter's has come.
    ApiReply late = ApiReply::withJson(billReply("1"));
    // The first reply was used up by open(), so the stalled one goes to the second request and "3"
    // to the third.
    late.fault = ApiReply::Fault::Stall;
    server.reply("Sdkhome/getdjqlog", late);
    server.replyJson("Sdkhome/getdjqlog", billReply("3"));
    screen->menu().selectOptionAtIndex(1);
    // The second request must have reached the server before the third is sent, or the two could
    // swap replies.
    ASSERT_TRUE(runUntil([&] { return server.requests().size() == 2; }));
    screen->menu().selectOptionAtIndex(2);
    // Two finished loads for three requests: the stalled one has not ended.
    settle(*screen, 2);
    EXPECT_EQ("3", lastRequest().field("screen"));
    ASSERT_EQ("+3", cellAt<PLSuBillCell>(*screen, 0)->numL()->text());

    server.releaseStalls();
    // What must not happen: the late page ending a load and filling the list.
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ(2, screen->finishes);
    // Lays out again so that a list wrongly refilled with "+1" would show in the cells.
    layOut();
    ASSERT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ("+3", cellAt<PLSuBillCell>(*screen, 0)->numL()->text());
}

TEST_F(PLSuBillVCTest, TheMenuOpensItsOptionsAndTurnsItsArrow)
{
    server.replyJson("Sdkhome/getdjqlog", billReply("7"));
    auto screen = open(false, false);
    PLSuDropMenu& menu = screen->menu();
    EXPECT_EQ((CGRect { 0, 0, 100, 30 }), menu.frame());
    EXPECT_NE(nullptr, menu.arrowView().image()) << "the arrow image from the SDK bundle";
    auto* title = dynamic_cast<UIButton*>(menu.findViewByIdentifier("dropMenu.title"));
    ASSERT_NE(nullptr, title);
    title->tap();
    ASSERT_TRUE(menu.isOpen());
    ASSERT_EQ(3u, menu.optionButtons().size());
    EXPECT_EQ((std::vector<std::string> { "后台代充", "金币兑换", "渠道代充" }),
        (std::vector<std::string> {
            menu.optionButtons()[0]->title(), menu.optionButtons()[1]->title(), menu.optionButtons()[2]->title() }));
    // Options are stacked at 30 points each, so option 1 starts at 1 * 30.
    EXPECT_FLOAT_EQ(30, menu.optionButtons()[1]->frame().y);
    EXPECT_FLOAT_EQ(30, menu.optionButtons()[1]->frame().height);
    // The angle is read from the transform as atan2(b, a). A half turn has a = -1 and b near zero,
    // whose sign decides between pi and -pi, so the absolute value accepts either.
    EXPECT_NEAR(
        std::numbers::pi, std::fabs(std::atan2(menu.arrowView().transform().b, menu.arrowView().transform().a)), 1e-4)
        << "the arrow turned over";
    title->tap();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FLOAT_EQ(1, menu.arrowView().transform().a);
    const size_t before = server.requests().size();
    // The nearest indices outside the valid range 0 to 2, one on each side.
    menu.selectOptionAtIndex(3);
    menu.selectOptionAtIndex(-1);
    runLoop.runUntilIdle();
    EXPECT_EQ(before, server.requests().size()) << "no option there: nothing is chosen";
}

} // namespace
} // namespace vorel::test
