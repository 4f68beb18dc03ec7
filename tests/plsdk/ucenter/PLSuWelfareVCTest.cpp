// The welfare tab against the loopback platform API: the welfare page's
// request, its VIP table shown whole or folded to four rows, its welfare
// text shown whole up to three lines and folded to three beyond, refusals
// and failures as toasts; the container's selector row and paging area, the
// pages loaded once when first reached by a swipe or a button, the rebate
// button switching the user centre to customer service, and going back
// closing the user centre with the helper button shown unless switched off.
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "platform/uikit/UITabBarController.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLActivityVC.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLServerVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "plsdk/ucenter/PLWelfareVipCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

#include <cmath>

namespace vorel::test {
namespace {

// Entry i is named VIPi with amount i * 100, so two levels give VIP1 with 100 and VIP2 with 200.
// The tests lean on this numbering. Zero levels would give an empty vipList, still valid JSON.
std::string welfareReply(int levels, const std::string& text)
{
    std::string list;
    for (int i = 1; i <= levels; ++i)
        list += (i > 1 ? "," : "") + std::string(R"({"item1":"VIP)") + std::to_string(i) + R"(","item2":")"
            + std::to_string(i * 100) + "\"}";
    JsonDocument escaped;
    // The text goes through the JSON writer because the tests pass line breaks, which may not
    // stand raw inside a JSON string. The writer adds the quotes too, so the literal for
    // box_content below ends without one.
    escaped.SetString(text.c_str(), escaped.GetAllocator());
    return R"({"a":1,"b":"","c":{"fanli":"单日充值满100返10%","vipList":[)" + list + R"(],"box_content":)"
        + toJsonText(escaped) + "}}";
}

class PLSuWelfareVCTest : public UcenterTest {
protected:
    // A welfare page of its own, pushed, with its reply handled.
    std::shared_ptr<PLWelfareVC> openPage(const std::string& reply)
    {
        // The reply has to be in place before the push, since the push makes the page send its
        // request. Counting the requests already made lets one test open several pages and still
        // wait for the right one.
        server.replyJson("Sdkdetail/fuli", reply);
        const size_t before = server.requests().size();
        auto page = std::make_shared<PLWelfareVC>();
        push(page, before + 1);
        // The data source stays empty until a good reply is handled, so rows in it mean the reply
        // has arrived. Labels and frames are right only after the layout pass that follows.
        EXPECT_TRUE(runUntil([&] { return !page->dataSource().empty(); }));
        layOut();
        return page;
    }
    static float lineHeight(const PLWelfareVC& page) { return page.fuliL()->font().lineHeight(); }
    // Compares pointers among the direct subviews only; a view nested deeper counts as zero.
    static size_t timesIn(UIView& parent, UIView* view)
    {
        size_t count = 0;
        for (UIView* child : parent.subviews())
            count += child == view ? 1 : 0;
        return count;
    }
    // A finger dragged from right to left across the paging area.
    static void swipeLeft(UIScrollView& pages)
    {
        // The finger travels 200 points in two steps, more than half of a 375 point page, so the
        // paging area ends on the next page. The tests read the offset straight after the call,
        // without running the loop.
        pages.touchesBegan({ { 3, { 300, 200 }, 0 } });
        pages.touchesMoved({ { 3, { 200, 200 }, 0 } });
        pages.touchesMoved({ { 3, { 100, 200 }, 0 } });
        pages.touchesEnded({ { 3, { 100, 200 }, 0 } });
    }
    // Counts over all requests the server has recorded so far, whatever their fields, so a page
    // that loads twice shows up as 2.
    size_t requestsTo(const std::string& path) const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
};

TEST_F(PLSuWelfareVCTest, TheVipTableShowsEveryLevelOrFoldsToFourRows)
{
    struct Case {
        int levels;
        float height;
        bool button;
    };
    // A row is 44 points high and the header is a row too: 2 levels make 3 rows and 132, 3 make 4
    // rows and 176, 6 make 7 rows and 308. The button appears from 3 levels on, where the folded
    // and the whole table are both 176 high, so only the case of 6 levels sees the height change.
    for (const Case& c : { Case { 2, 132, false }, Case { 3, 176, true }, Case { 6, 308, true } }) {
        SCOPED_TRACE(c.levels);
        auto page = openPage(welfareReply(c.levels, "一"));
        EXPECT_EQ(size_t(c.levels + 1), page->dataSource().size());
        EXPECT_FLOAT_EQ(c.height, page->tableView()->frame().height);
        EXPECT_EQ(!c.button, page->vipBtn()->isHidden());
        if (!c.button) {
            // With no button the table's bottom constant must drop to 0, or the section would keep
            // an empty strip below the last row.
            EXPECT_FLOAT_EQ(0, page->tableViewBottom()->constant);
            continue;
        }
        EXPECT_TRUE(page->vipBtn()->isSelected()) << "every row shows at first";
        // Selected stands for unfolded. The tap changes the state at once, but the frame follows
        // only in a layout pass, hence layOut before each height is read.
        page->vipBtn()->tap();
        layOut();
        EXPECT_FALSE(page->vipBtn()->isSelected());
        EXPECT_FLOAT_EQ(176, page->tableView()->frame().height);
        page->vipBtn()->tap();
        layOut();
        EXPECT_FLOAT_EQ(c.height, page->tableView()->frame().height);
        // The section holds its table and button.
        EXPECT_GE(page->vipView()->frame().height, page->tableView()->frame().y + c.height);
    }
    // This is the request of the last case, the page with 6 levels. The fields are compared as an
    // ordered list, so an extra, missing or moved field fails as well.
    const ApiRequest request = lastRequest();
    EXPECT_EQ("Sdkdetail/fuli", request.path);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                  { "appid", "a7" }, { "cpsId", "c3" }, { "gid", "g42" }, { "username", "player8" } }),
        request.fields);
}

TEST_F(PLSuWelfareVCTest, TheRowsAndTheRebateTextShowTheReply)
{
    auto page = openPage(welfareReply(2, "一"));
    EXPECT_EQ("单日充值满100返10%", page->fanliL()->text());
    // Row 0 is the header, so row n holds level n and row 2 is VIP2. The cast gives null for a
    // missing cell or one of another class, and the assertion below stops the test before either
    // pointer is used.
    auto* header = dynamic_cast<PLWelfareVipCell*>(page->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    auto* level = dynamic_cast<PLWelfareVipCell*>(page->tableView()->cellForRowAtIndexPath({ 0, 2 }));
    ASSERT_TRUE(header && level);
    EXPECT_EQ("等级", header->levelLabel()->text());
    EXPECT_EQ("充值", header->amountLabel()->text());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#4816CA"), header->levelLabel()->textColor());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#E2EAFD"), header->amountLabel()->backgroundColor());
    EXPECT_EQ("VIP2", level->levelLabel()->text());
    EXPECT_EQ("200", level->amountLabel()->text());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#666666"), level->amountLabel()->textColor());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#F2F3F1"), level->levelLabel()->backgroundColor());
}

TEST_F(PLSuWelfareVCTest, TheWelfareTextShowsUpToThreeLinesWholeAndFoldsLongerOnes)
{
    // Blank lines and spaces around the text are not lines of it.
    auto whole = openPage(welfareReply(2, "\n  一行\n二行\n三行 \n\n"));
    // Untrimmed, this text would have six lines and would fold. The trimming takes only the outer
    // blanks: the two inner line breaks must survive, or the row count of 3 would fail.
    EXPECT_EQ("一行\n二行\n三行", whole->fuliL()->text());
    EXPECT_EQ(3, whole->fuliL()->rows());
    EXPECT_TRUE(whole->fuliBtn()->isHidden());
    EXPECT_FLOAT_EQ(16, whole->fuliBottom()->constant);
    EXPECT_FLOAT_EQ(float(whole->fuliL()->maxHeight()), whole->fuliL()->frame().height);
    // The width matters to the fold, as a narrower label would wrap the text into more rows than
    // it has line breaks.
    EXPECT_FLOAT_EQ(311, whole->fuliL()->frame().width) << "the view's width less 64";

    // Four lines is the shortest text that folds. The first page is still held by its pointer, so
    // its measured height can serve as the reference for this one.
    auto folded = openPage(welfareReply(2, "一行\n二行\n三行\n四行"));
    // Folded, it is as high as the three lines above stand whole: Chinese
    // lines stand taller than the font's own line height.
    const float three = float(whole->fuliL()->maxHeight());
    EXPECT_GE(three, std::ceil(lineHeight(*folded) * 3));
    EXPECT_EQ(4, folded->fuliL()->rows());
    EXPECT_FALSE(folded->fuliBtn()->isHidden());
    // Unlike the VIP table, which opens unfolded, the text starts folded and the first tap opens
    // it.
    EXPECT_FLOAT_EQ(three, folded->fuliL()->frame().height);
    folded->fuliBtn()->tap();
    layOut();
    // Makes sure the open height really differs from the folded one; otherwise the check after it
    // could pass with a button that does nothing.
    EXPECT_GT(float(folded->fuliL()->maxHeight()), three);
    EXPECT_FLOAT_EQ(float(folded->fuliL()->maxHeight()), folded->fuliL()->frame().height);
    folded->fuliBtn()->tap();
    layOut();
    EXPECT_FLOAT_EQ(three, folded->fuliL()->frame().height);
}

TEST_F(PLSuWelfareVCTest, ARefusalOrAFailureIsAToastAndChangesNothing)
{
    // The refusal carries a rebate text on purpose, to prove that nothing is taken from "c" when
    // "a" is 0. Its toast is the server's own "b", while the 502 has no readable message and gets
    // the fixed text.
    for (const auto& [reply, toast] : std::vector<std::pair<ApiReply, std::string>> {
             { ApiReply::withJson(R"({"a":0,"b":"游戏不存在","c":{"fanli":"不该显示"}})"), "游戏不存在" },
             { ApiReply::raw("oops", 502), "服务器错误" } }) {
        SCOPED_TRACE(toast);
        server.reply("Sdkdetail/fuli", reply);
        auto page = std::make_shared<PLWelfareVC>();
        // The count is taken before push runs, so the wait is for one request more than earlier
        // rounds have made.
        push(page, server.requests().size() + 1);
        EXPECT_TRUE(runUntil([&] { return toastOver(*page->view()) == toast; }));
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_EQ("", page->fanliL()->text());
    }
}

TEST_F(PLSuWelfareVCTest, PagesLoadOnceWhenFirstReachedBySwipeOrButton)
{
    // All four pages get an answer up front, because each sends its request at the moment it is
    // first reached. The lists are empty and on their last page, so no page has a reason to ask
    // again.
    server.replyJson("Sdkdetail/fuli", welfareReply(2, "一"));
    server.replyJson("Sdkdetail/gameActivity", R"({"lists":[],"now_page":1,"total_page":1})");
    server.replyJson("Sdkdetail/card", "[]");
    server.replyJson("Server/lists2", R"({"auto":false,"lists":[],"now_page":1,"total_page":1})");
    auto tab = push(std::make_shared<PLSuWelfareVC>());
    EXPECT_EQ("福利", tab->navigationItem().title());
    EXPECT_EQ("福利", navigation->navigationBar().titleLabel().text()) << "the bar shows the tab's name";
    ASSERT_TRUE(navigation->navigationBar().item() && navigation->navigationBar().item()->leftBarButtonItem());
    EXPECT_EQ(&navigation->navigationBar(), tab->backBtn().superview()->superview()) << "and its back button";
    EXPECT_EQ(UIColorExtension::colorWithHexString("#F9F9F9"), tab->view()->backgroundColor());
    const CGRect top = tab->topView().frame();
    // The row leaves 32 points free on each side: 375 - 2 * 32 = 311.
    EXPECT_EQ((CGRect { 32, 85, 311, 36 }), top);
    std::vector<std::string> titles;
    for (size_t i = 0; i < PLSuWelfareVC::pageCount; ++i)
        titles.push_back(tab->buttonOfPage(i)->title());
    EXPECT_EQ((std::vector<std::string> { "福利", "活动", "礼包", "开服" }), titles);
    EXPECT_EQ(tab->buttonOfPage(0), tab->nowBtn());
    EXPECT_TRUE(tab->buttonOfPage(0)->isSelected());
    UIScrollView& pages = tab->scrollView();
    // The area starts at 142 and leaves the lowest 49 points free, which makes it 476 high. The
    // pages take this height, as the frame check on the gift page further down shows.
    EXPECT_EQ((CGRect { 0, 142, 375, 667 - 142 - 49 }), pages.frame());
    EXPECT_FLOAT_EQ(4 * 375, pages.contentSize().width);

    // The four controllers exist from the start and only their views are put off, so isViewLoaded
    // tells whether a page has been reached. Asking a page for its view here would load it and
    // spoil the test.
    const auto& children = tab->childViewControllers();
    ASSERT_EQ(4u, children.size());
    EXPECT_TRUE(dynamic_cast<PLWelfareVC*>(children[0].get()));
    EXPECT_TRUE(dynamic_cast<PLActivityVC*>(children[1].get()));
    EXPECT_TRUE(dynamic_cast<PLGiftVC*>(children[2].get()));
    EXPECT_TRUE(dynamic_cast<PLServerVC*>(children[3].get()));
    EXPECT_TRUE(children[0]->isViewLoaded());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(children[i]->isViewLoaded()) << i;
    EXPECT_EQ(1u, server.requests().size());

    swipeLeft(pages);
    EXPECT_FLOAT_EQ(375, pages.contentOffset().x);
    EXPECT_EQ(tab->buttonOfPage(1), tab->nowBtn());
    EXPECT_TRUE(children[1]->isViewLoaded());
    EXPECT_FALSE(children[2]->isViewLoaded());
    swipeLeft(pages);
    EXPECT_FLOAT_EQ(750, pages.contentOffset().x);
    EXPECT_EQ("礼包", tab->nowBtn()->title());
    EXPECT_TRUE(tab->nowBtn()->isSelected());
    EXPECT_FALSE(tab->buttonOfPage(1)->isSelected());
    ASSERT_TRUE(children[2]->isViewLoaded());
    // Page i lies at i * 375 in the content, so the third one starts at 750.
    EXPECT_EQ((CGRect { 750, 0, 375, pages.frame().height }), children[2]->view()->frame());
    EXPECT_FALSE(children[3]->isViewLoaded());
    // Three in total: the welfare, activity and gift pages, one request each.
    waitForRequests(3);
    EXPECT_EQ(1u, requestsTo("Sdkdetail/card"));

    // The selected button again: nothing moves, nothing loads.
    tab->nowBtn()->tap();
    EXPECT_FLOAT_EQ(750, pages.contentOffset().x);
    // Back to the first page by its button and to the gifts again: the view stays, added once.
    tab->buttonOfPage(0)->tap();
    EXPECT_FLOAT_EQ(0, pages.contentOffset().x);
    EXPECT_EQ(tab->buttonOfPage(0), tab->nowBtn());
    tab->buttonOfPage(2)->tap();
    EXPECT_FLOAT_EQ(750, pages.contentOffset().x);
    EXPECT_EQ(1u, timesIn(pages.contentView(), children[2]->view()));
    tab->buttonOfPage(3)->tap();
    EXPECT_TRUE(children[3]->isViewLoaded());
    waitForRequests(4);
    // Lets any late second request arrive before the counts are read; without it a page that loads
    // twice could slip through.
    runLoop.runUntilIdle();
    EXPECT_EQ(1u, requestsTo("Sdkdetail/card"));
    EXPECT_EQ(1u, requestsTo("Sdkdetail/fuli"));
    EXPECT_EQ(1u, requestsTo("Server/lists2"));
}

TEST_F(PLSuWelfareVCTest, TheRebateButtonSwitchesToCustomerServiceAndBackClosesTheUserCentre)
{
    server.replyJson("Sdkdetail/fuli", welfareReply(2, "一"));
    // Going back dismisses what was presented, so the tabs need a presenter whose
    // presentedViewController can be checked afterwards.
    auto presenter = std::make_shared<UIViewController>();
    navigation->pushViewController(presenter, false);
    for (bool switchedOff : { false, true }) {
        SCOPED_TRACE(switchedOff ? "helper button switched off" : "helper button on");
        ShareVale::sharedInstance().setIsHideSuspend(switchedOff);
        auto tab = std::make_shared<PLSuWelfareVC>();
        auto tabs = std::make_shared<UITabBarController>();
        std::vector<std::shared_ptr<UIViewController>> screens;
        for (int i = 0; i < 5; ++i)
            screens.push_back(i == 1 ? std::make_shared<PLNavigationController>(tab)
                                     : std::make_shared<PLNavigationController>(std::make_shared<UIViewController>()));
        tabs->setViewControllers(screens);
        presenter->presentViewController(tabs, false);
        tabs->setSelectedIndex(1);
        layOut();
        auto* page = dynamic_cast<PLWelfareVC*>(tab->childViewControllers()[0].get());
        ASSERT_NE(nullptr, page);
        page->fanliBtn()->tap();
        EXPECT_EQ(4u, tabs->selectedIndex());

        // Hidden first, so that a visible helper button afterwards can only come from going back
        // and not from the round before.
        TSQHelperBtn::hide();
        tab->backBtn().tap();
        EXPECT_EQ(nullptr, presenter->presentedViewController()) << "the whole user centre closes";
        EXPECT_EQ(switchedOff, TSQHelperBtn::shared().isHidden());
    }
    // ShareVale is one shared object, so the switch is put back for the tests that run after this
    // one.
    ShareVale::sharedInstance().setIsHideSuspend(false);
}

} // namespace
} // namespace vorel::test
