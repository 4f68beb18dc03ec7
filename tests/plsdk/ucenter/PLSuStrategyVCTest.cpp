// The strategy tab against the loopback platform API: the article list (its
// keys, rows, the empty picture and text of a game without articles and its
// removal by a later page with rows, rows opening their pages) and the
// container (the switch, pages loaded on first display only, whether by the
// switch or a swipe, the selected button doing nothing, the back button).
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "platform/uikit/UIApplication.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLStrategyCell.h"
#include "plsdk/ucenter/PLStrategyVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using ArticlesScreen = Counted<PLStrategyVC>;

// The second article has no picture address, yet keeps its row. The page numbers are equal, so
// nothing is left to load.
constexpr const char* twoArticles = R"({"lists":[
    {"post_title":"新手入门","post_date":"2026-12-01","pic1":"http://127.0.0.1:9/a.png","openurl":"http://127.0.0.1:9/a1"},
    {"post_title":"副本攻略","post_date":"2026-12-02","pic1":"","openurl":"http://127.0.0.1:9/a2"}],
    "now_page":1,"total_page":1})";

class PLSuStrategyVCTest : public UcenterTest {
protected:
    size_t requestsTo(const std::string& path) const
    {
        // Counting by path keeps the two pages of the container apart, as both talk to the same
        // server.
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // A finger dragged across the pages by `dx` points and lifted.
    static void swipe(UIScrollView& pages, float dx)
    {
        // Starts in the middle of the visible area and gets to `dx` in four equal moves: for -120
        // the finger is at -30, -60, -90 and -120. It is lifted where the last move ended.
        const CGPoint start { pages.bounds().width / 2, pages.bounds().height / 2 };
        pages.touchesBegan({ { 3, start, 0 } });
        for (int step = 1; step <= 4; ++step)
            pages.touchesMoved({ { 3, { start.x + dx * float(step) / 4, start.y }, 0 } });
        pages.touchesEnded({ { 3, { start.x + dx, start.y }, 0 } });
    }
    static UIView* emptyView(ArticlesScreen& screen)
    {
        // The view counts as shown only while it sits directly in the table; otherwise the result
        // is null, which the tests read as "no empty view".
        UIView* found = screen.tableView().findViewByIdentifier("PLStrategyVC.empty");
        return found && found->superview() == &screen.tableView() ? found : nullptr;
    }
};

TEST_F(PLSuStrategyVCTest, AGameWithoutArticlesShowsTheEmptyPictureUntilAPageHasRows)
{
    server.replyJson("Sdkdetail/gonglue", R"({"lists":[],"now_page":1,"total_page":0})");
    auto screen = push(std::make_shared<ArticlesScreen>());
    settle(*screen, 1);
    const ApiRequest sent = lastRequest();
    EXPECT_EQ("Sdkdetail/gonglue", sent.path);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "cpsId", "c3" },
                  { "gid", "g42" }, { "pagecode", "1" }, { "type", "ios" }, { "username", "player8" } }),
        sent.fields);
    EXPECT_EQ(screen->view()->bounds(), screen->tableView().frame());
    UIView* empty = emptyView(*screen);
    ASSERT_NE(nullptr, empty);
    // The view of 200 by 120 is centred in the table, so its origin depends on the table's size: a
    // width of 375 would give x = 87.5.
    const CGRect table = screen->tableView().frame();
    EXPECT_EQ((CGRect { (table.width - 200) / 2, (table.height - 120) / 2, 200, 120 }), empty->frame());
    ASSERT_EQ(2u, empty->subviews().size());
    // The subviews are taken by position, picture first and text second, and the casts make the
    // test stop if that order changes.
    auto* picture = dynamic_cast<UIImageView*>(empty->subviews()[0]);
    auto* text = dynamic_cast<UILabel*>(empty->subviews()[1]);
    ASSERT_TRUE(picture && text);
    EXPECT_NE(nullptr, picture->image()) << "pl_tab_noPic.png from the SDK bundle";
    // Centred in its parent as well: (200 - 120) / 2 = 40.
    EXPECT_EQ((CGRect { 40, 0, 120, 95 }), picture->frame());
    EXPECT_EQ("此游戏暂无攻略，敬请期待哦~", text->text());
    EXPECT_EQ(0, screen->tableView().numberOfRowsInSection(0));

    server.replyJson("Sdkdetail/gonglue", twoArticles);
    // A header refresh loads the first page again. Now that it has rows, the empty view must leave
    // the table.
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 2);
    EXPECT_EQ(nullptr, emptyView(*screen));
    ASSERT_EQ(2, screen->tableView().numberOfRowsInSection(0));
    // Measured on the article without a picture, which must not make the row shorter.
    EXPECT_FLOAT_EQ(243, screen->tableView().rectForRowAtIndexPath({ 0, 1 }).height);
    auto* cell = cellAt<PLStrategyCell>(*screen, 0);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ("新手入门", cell->nameL()->text());
    EXPECT_EQ("发布时间：2026-12-01", cell->timeL()->text());

    // A failed reload keeps the rows and shows no empty view.
    server.reply("Sdkdetail/gonglue", ApiReply::raw("oops", 500));
    // A failed load still counts as finished, so settle() waits for the third one here. The body
    // is no JSON either.
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 3);
    EXPECT_EQ(nullptr, emptyView(*screen));
    EXPECT_EQ(2, screen->tableView().numberOfRowsInSection(0));

    tapRow(screen->tableView(), 1);
    ASSERT_EQ(1u, pages().size());
    // The article's page is opened inside the SDK and without a title; its address is the row's
    // "openurl".
    EXPECT_EQ("", pages().back().name);
    EXPECT_EQ("http://127.0.0.1:9/a2", pages().back().url);
}

TEST_F(PLSuStrategyVCTest, TheSwitchAndSwipesShowEachPageOnceAndTheSelectedButtonDoesNothing)
{
    server.replyJson("Sdkdetail/gonglue", twoArticles);
    // The reviews arrive wrapped in "a" and "c", whereas the article list stands at the top level
    // of its reply. Both are set up front because a page loads by itself when it is first shown.
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[{"id":1,"content":"好"}],"now_page":1,
        "total_page":1}})");
    // The container is not a Counted screen, so this test waits for numbers of requests instead of
    // finished loads.
    auto screen = push(std::make_shared<PLSuStrategyVC>());
    EXPECT_EQ("攻略", screen->navigationItem().title());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#F9F9F9"), screen->view()->backgroundColor());
    const float width = screen->view()->bounds().width;
    EXPECT_EQ((CGRect { (width - 240) / 2, 85, 240, 36 }), screen->topView().frame());
    // Half the height of 36, which makes the ends of the switch round.
    EXPECT_FLOAT_EQ(18, screen->topView().layer().cornerRadius);
    EXPECT_EQ(UIColorExtension::colorWithHexString("#6137E7"), screen->topView().layer().borderColor);
    UIButton& articles = screen->button(0);
    UIButton& reviews = screen->button(1);
    EXPECT_EQ("攻略", articles.title());
    EXPECT_EQ(10, articles.tag());
    EXPECT_EQ("评论", reviews.title());
    EXPECT_EQ(11, reviews.tag());
    EXPECT_EQ(&articles, screen->nowBtn());
    EXPECT_TRUE(articles.isSelected());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#6137E7"), articles.backgroundColor());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#FFFFFF"), reviews.backgroundColor());
    EXPECT_TRUE(screen->isPageShown(0));
    EXPECT_FALSE(screen->isPageShown(1));
    // Drained before counting, so that a review page loading too early would have been noticed.
    runLoop.runUntilIdle();
    EXPECT_EQ(1u, requestsTo("Sdkdetail/gonglue"));
    EXPECT_EQ(0u, requestsTo("Sdkcomments/get")) << "the review page waits for its first display";

    // The selected button again: nothing moves, nothing loads.
    articles.tap();
    runLoop.runUntilIdle();
    EXPECT_FLOAT_EQ(0, screen->scrollView().contentOffset().x);
    EXPECT_FALSE(screen->isPageShown(1));
    // Counted over the whole server, so neither page may have sent anything because of the tap.
    EXPECT_EQ(1u, server.requests().size());

    // A swipe to the reviews selects "评论" and loads them.
    swipe(screen->scrollView(), -120);
    // The finger moved 120 points, but the offset must land on a full page width, and the switch
    // has to follow the page.
    EXPECT_FLOAT_EQ(width, screen->scrollView().contentOffset().x);
    EXPECT_EQ(&reviews, screen->nowBtn());
    EXPECT_TRUE(reviews.isSelected());
    EXPECT_FALSE(articles.isSelected());
    EXPECT_TRUE(screen->isPageShown(1));
    // One request from the articles and one from the reviews.
    waitForRequests(2);
    EXPECT_EQ(1u, requestsTo("Sdkcomments/get"));
    // The pages are child controllers in the order of the buttons, so index 1 is the review page.
    auto* ping = dynamic_cast<PLPingVC*>(screen->childViewControllers()[1].get());
    ASSERT_NE(nullptr, ping);
    EXPECT_EQ(screen->scrollView().frame().size(), ping->view()->frame().size());
    auto* holder = dynamic_cast<UIQueuingPageView*>(ping->view()->superview());
    ASSERT_NE(nullptr, holder);
    // The index starts at 0.
    EXPECT_EQ(1u, holder->pageIndex()) << "on the second page";
    // The input bar is 44 points high and touches the bottom of the page. It can be there only if
    // the page was laid out at its real size.
    EXPECT_FLOAT_EQ(ping->view()->bounds().height - 44, ping->inputView().frame().y) << "laid out on display";

    // The switch back and forth: no second load.
    articles.tap();
    EXPECT_FLOAT_EQ(0, screen->scrollView().contentOffset().x);
    EXPECT_EQ(&articles, screen->nowBtn());
    // The button goes back to the reviews and a swipe in the other direction returns to the
    // articles, so both ways of changing are tried on pages that have already loaded.
    reviews.tap();
    EXPECT_FLOAT_EQ(width, screen->scrollView().contentOffset().x);
    swipe(screen->scrollView(), 120);
    EXPECT_EQ(&articles, screen->nowBtn());
    runLoop.runUntilIdle();
    EXPECT_EQ(1u, requestsTo("Sdkcomments/get"));
    EXPECT_EQ(1u, requestsTo("Sdkdetail/gonglue"));
}

TEST_F(PLSuStrategyVCTest, TheSwitchButtonScrollsToItsPageAndLoadsItThere)
{
    server.replyJson("Sdkdetail/gonglue", twoArticles);
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[],"now_page":1,"total_page":1}})");
    // Set before the push so that the screen is laid out with it. With a bottom inset of 34 the
    // switch sits at 109 instead of the 85 of the test above, 24 points lower.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 0, 34, 0 });
    auto screen = push(std::make_shared<PLSuStrategyVC>());
    EXPECT_FLOAT_EQ(109, screen->topView().frame().y) << "below a taller top bar";
    screen->button(1).tap();
    // Checked before the loop runs: the page counts as shown from the tap on, not from the arrival
    // of its reply.
    EXPECT_TRUE(screen->isPageShown(1));
    EXPECT_EQ(&screen->button(1), screen->nowBtn());
    EXPECT_FLOAT_EQ(screen->scrollView().frame().width, screen->scrollView().contentOffset().x);
    waitForRequests(2);
    EXPECT_EQ(1u, requestsTo("Sdkcomments/get"));
    // The application object is shared by the whole process, so the insets are put back for later
    // tests. The checks in this body are EXPECTs, which carry on after a failure.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
}

TEST_F(PLSuStrategyVCTest, BackDismissesThePresentedUserCentre)
{
    server.replyJson("Sdkdetail/gonglue", twoArticles);
    ShareVale::sharedInstance().setIsHideSuspend(true);
    auto root = std::make_shared<UIViewController>();
    navigation->pushViewController(root, false);
    // The user centre is a navigation controller of its own, presented over the root. The strategy
    // screen is its first controller, so there is nothing to pop and back has to dismiss the
    // centre.
    auto centre = std::make_shared<UINavigationController>();
    auto strategy = std::make_shared<PLSuStrategyVC>();
    centre->pushViewController(strategy, false);
    root->presentViewController(centre, false);
    // Lets the article request reach the server before the screen is taken away.
    waitForRequests(1);
    ASSERT_EQ(centre.get(), root->presentedViewController());
    strategy->backBtn().tap();
    EXPECT_EQ(nullptr, root->presentedViewController());
    // The flag lives in a shared instance and is set back for the tests that follow.
    ShareVale::sharedInstance().setIsHideSuspend(false);
}

} // namespace
} // namespace vorel::test
