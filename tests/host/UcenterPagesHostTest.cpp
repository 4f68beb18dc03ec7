// The user centre's pages as a player reaches, scrolls and reads them, in the
// real host, headless: signed in by touches and typed text, the helper button
// opens the user centre and a tab's button its page. On the strategy tab's
// reviews the comment bar stands above the tab bar, takes a tap and typing
// and sends the review, and stands above the emoji keyboard when it is up; a
// sort after the list was scrolled to its end shows rows at once; a
// review's reward ribbon crosses its row's corner with its caption on it. On the
// welfare tab, a drag and a wheel turn that start on the VIP rows or on the
// gift rows move the page, and a still tap on a gift's "领取" below the fold
// claims it. The message centre's short first page loads its next under a
// wheel turn. Over the pay centre, the coupon picker's box link lies on a
// band of its own: no pay row shows through beside or under its text.
#include "platform/uikit/UIScrollView.h"
#include "plsdk/pay/PLCouponsVC.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/ucenter/PLGiftCell.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "tests/host/PlayerFlowRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace vorel::test {
namespace {

constexpr size_t welfareTab = 1;
constexpr size_t strategyTab = 3;

PLPingVC* reviewsPage()
{
    PLSuStrategyVC* strategy = tabRoot<PLSuStrategyVC>(strategyTab);
    return strategy ? dynamic_cast<PLPingVC*>(strategy->childViewControllers().at(1).get()) : nullptr;
}

// A first page of `count` reviews by "<author>0", "<author>1"…, each of a few lines.
std::string reviewsReply(int count, const std::string& author)
{
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += std::string(i ? "," : "") + R"({"id":)" + std::to_string(100 + i) + R"(,"full_name":")" + author
            + std::to_string(i)
            + R"(","content":"画面精致，剧情丰富，每天登录都有新的活动可以参加，推荐给喜欢仙侠的朋友们。","good":2,"isgood":0,)"
            + R"("level":1,"goldcoin":5})";
    }
    return R"({"a":1,"c":{"lists":[)" + rows + R"(],"now_page":1,"total_page":1}})";
}

// The host's window at `size`.
void sizeWindow(FlowRun& flow, CGSize size)
{
    flow.options.screenWidth = int(size.width);
    flow.options.screenHeight = int(size.height);
}

// The strategy tab's replies: no articles, and `reviews` for every review page asked.
void serveStrategy(FlowRun& flow, const std::string& reviews)
{
    flow.server.replyJson("Sdkdetail/gonglue", R"({"lists":[],"now_page":1,"total_page":1})");
    flow.server.replyJson(PLPingVC::listPath, reviews);
}

CGRect inWindow(const UIView& view)
{
    return view.convertRectToWindow(view.bounds());
}

// `view`'s rectangle in the screen's points (its window may lie anywhere on it).
CGRect onScreen(UIView& view)
{
    CGRect rect = inWindow(view);
    if (UIWindow* window = view.window()) {
        rect.x += window->frame().x;
        rect.y += window->frame().y;
    }
    return rect;
}

std::string describe(CGRect r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

class UcenterPagesHost : public testing::TestWithParam<CGSize> { };

TEST_P(UcenterPagesHost, AReviewIsPostedFromTheCommentBarAboveTheTabBar)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    sizeWindow(flow, GetParam());
    serveStrategy(flow, reviewsReply(6, "玩家"));
    flow.server.replyJson("Sdkcomments/commit", R"({"a":1,"b":"评论成功"})");
    flow.signIn();
    openUserCentreTab(flow.script, strategyTab);
    CGRect bar {}, tabBar {}, table {}, barOverKeyboard {}, keyboard {};
    flow.script.tap("评论")
        .waitFor("the reviews", [] { return reviewsPage() && reviewsPage()->models().size() == 6; })
        .then([&] {
            bar = onScreen(reviewsPage()->inputView());
            tabBar = onScreen(shownUserCentre()->tabBar());
            table = onScreen(reviewsPage()->tableView());
        })
        .tap("请输入评论内容")
        .type("这游戏真好玩")
        .tapView("the emoji toggle", [] { return &reviewsPage()->inputView().emojiBtn(); })
        .waitFor("the emoji keyboard",
            [] {
                UIView& keys = reviewsPage()->inputView().stickerKeyboard();
                return keys.window() && !keys.window()->isHidden();
            })
        .pause(30)
        .then([&] {
            barOverKeyboard = onScreen(reviewsPage()->inputView());
            keyboard = onScreen(reviewsPage()->inputView().stickerKeyboard());
        })
        .tapView("发送", [] { return &reviewsPage()->inputView().sendBtn(); })
        .waitForRequest(flow.server, "Sdkcomments/commit");
    ASSERT_TRUE(flow.run());

    EXPECT_LE(bar.y + bar.height, tabBar.y + 0.5f)
        << "the bar " << describe(bar) << ", the tab bar " << describe(tabBar);
    EXPECT_GT(bar.height, 0);
    EXPECT_LE(table.y + table.height, bar.y + 0.5f) << "the list ends at the bar";
    EXPECT_LE(barOverKeyboard.y + barOverKeyboard.height, keyboard.y + 0.5f)
        << "the bar " << describe(barOverKeyboard) << ", the keyboard " << describe(keyboard);
    EXPECT_GT(barOverKeyboard.y, 0);
    const auto posts = flow.requestsTo("Sdkcomments/commit");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].field("content"), "这游戏真好玩");
}

TEST_P(UcenterPagesHost, ASortAfterTheListWasScrolledToItsEndShowsRowsAtOnce)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    sizeWindow(flow, GetParam());
    // By popularity on opening, then by time.
    serveStrategy(flow, reviewsReply(20, "热评"));
    flow.server.replyJson(PLPingVC::listPath, reviewsReply(20, "新评"));
    flow.signIn();
    openUserCentreTab(flow.script, strategyTab);
    const auto table = []() -> UIView* { return &reviewsPage()->tableView(); };
    float scrolled = 0;
    flow.script.tap("评论")
        .waitFor("the reviews", [] { return reviewsPage() && reviewsPage()->models().size() == 20; })
        .wheelOver("the reviews", table, { 0, -100 })
        .then([&] { scrolled = reviewsPage()->tableView().contentOffset().y; })
        .tap("PLPingVC.menu")
        .tap("按时间")
        .waitFor("the reviews by time",
            [] {
                const auto& models = reviewsPage()->models();
                return !models.empty() && models.front()->full_name == "新评0";
            })
        // Within a frame or two.
        .waitFor(
            "rows in view",
            [] {
                UITableView& list = reviewsPage()->tableView();
                const float top = list.contentOffset().y;
                for (NSIndexPath path : list.indexPathsForVisibleRows()) {
                    const CGRect row = list.rectForRowAtIndexPath(path);
                    if (row.y < top + list.frame().height && row.y + row.height > top)
                        return true;
                }
                return false;
            },
            3);
    ASSERT_TRUE(flow.run());
    EXPECT_GT(scrolled, 1000) << "scrolled far down first";
    const auto lists = flow.requestsTo(PLPingVC::listPath);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1].field("px"), "0");
}

// The reward ribbon of a level-1 review, in the screenshot: a pale purple
// band across the row's top-left corner, from its left edge to its top edge
// (the very corner stays the card's white), and the purple caption on it.
TEST(UcenterPagesHostRibbon, TheRewardRibbonCrossesTheRowsCornerWithItsCaptionOnIt)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    sizeWindow(flow, { 375, 667 });
    serveStrategy(flow, reviewsReply(3, "玩家"));
    flow.signIn();
    openUserCentreTab(flow.script, strategyTab);
    Screenshot shot;
    CGRect card {};
    flow.script.tap("评论")
        .waitFor("the reviews", [] { return reviewsPage() && reviewsPage()->models().size() == 3; })
        .pause(20)
        .then([&] {
            if (UITableViewCell* row = reviewsPage()->tableView().cellForRowAtIndexPath({ 0, 0 }))
                card = inWindow(*row->findViewByIdentifier("PLPingCell.card"));
        })
        .screenshot(shot);
    ASSERT_TRUE(flow.run());
    ASSERT_GT(card.width, 0);
    ASSERT_GT(shot.width, 0);

    const auto isPale
        = [](Rgb p) { return std::abs(p.r - 226) <= 14 && std::abs(p.g - 219) <= 14 && std::abs(p.b - 250) <= 8; };
    const auto isCaption = [](Rgb p) { return p.r < 175 && p.g < 160 && p.b > 200 && p.b - p.g > 60; };
    const int left = int(std::ceil(card.x)), top = int(std::ceil(card.y));
    int paleOnLeftEdge = 0, paleOnTopEdge = 0;
    for (int along = 10; along < 56; ++along) {
        paleOnLeftEdge += isPale(pixel(shot, left + 1, top + along));
        paleOnTopEdge += isPale(pixel(shot, left + along, top + 1));
    }
    EXPECT_GE(paleOnLeftEdge, 8) << "the band reaches the row's left edge";
    EXPECT_GE(paleOnTopEdge, 8) << "the band reaches the row's top edge";
    const Rgb corner = pixel(shot, left + 1, top + 1);
    EXPECT_TRUE(corner.r > 240 && corner.g > 240 && corner.b > 240) << "the corner itself is the card's";
    // The caption's ink with the pale band beside it: readable on the ribbon.
    int readable = 0;
    for (int y = top; y < top + 56; ++y) {
        for (int x = left; x < left + 56; ++x) {
            if (!isCaption(pixel(shot, x, y)))
                continue;
            bool onBand = false;
            for (int dy = -2; dy <= 2 && !onBand; ++dy) {
                for (int dx = -2; dx <= 2 && !onBand; ++dx)
                    onBand = isPale(pixel(shot, x + dx, y + dy));
            }
            readable += onBand;
        }
    }
    EXPECT_GE(readable, 15) << "the caption's ink on the band";
}

INSTANTIATE_TEST_SUITE_P(ThreeWindows, UcenterPagesHost,
    testing::Values(CGSize { 375, 667 }, CGSize { 960, 540 }, CGSize { 1280, 720 }),
    [](const testing::TestParamInfo<CGSize>& info) {
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

// The welfare tab's pages, on a phone held upright, with more VIP levels and
// gifts than the window shows.
TEST(UcenterPagesHostWelfare, DragsAndWheelTurnsOnTheInnerRowsMoveThePageAndATapStillClaims)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    sizeWindow(flow, { 375, 667 });
    std::string levels, gifts;
    for (int i = 1; i <= 8; ++i) {
        levels += std::string(i > 1 ? "," : "") + R"({"item1":"VIP)" + std::to_string(i) + R"(","item2":")"
            + std::to_string(i * 100) + R"("})";
        gifts += std::string(i > 1 ? "," : "") + R"({"id":)" + std::to_string(40 + i) + R"(,"name":"礼包)"
            + std::to_string(i) + R"(","status":0,"content":"元宝x100","end_time":"2026-12-31"})";
    }
    flow.server.replyJson(PLWelfareVC::welfarePath,
        R"({"a":1,"c":{"fanli":"满100返10%","box_content":"每日登录有礼","vipList":[)" + levels + "]}}");
    flow.server.replyJson(PLGiftVC::listPath, "[" + gifts + "]");
    flow.server.replyJson(PLGiftCell::claimPath, R"({"a":1,"b":"领取成功"})");
    flow.signIn();
    openUserCentreTab(flow.script, welfareTab);

    const auto welfare = [] { return tabRoot<PLSuWelfareVC>(welfareTab); };
    const auto page = [welfare](size_t index) -> PLWelfareVC* {
        return welfare() ? dynamic_cast<PLWelfareVC*>(welfare()->childViewControllers().at(index).get()) : nullptr;
    };
    const auto giftPage = [welfare]() -> PLGiftVC* {
        return welfare() ? dynamic_cast<PLGiftVC*>(welfare()->childViewControllers().at(2).get()) : nullptr;
    };
    const auto scrollOf = [](UIViewController* screen) { return dynamic_cast<UIScrollView*>(screen->view()); };
    struct Move {
        std::string rows;
        std::string how;
        float before { -1 }, after { -1 };
    };
    std::vector<Move> moves;
    // A drag up and a wheel turn down from the middle of `rows`, the page's offset kept around each.
    const auto moveFrom
        = [&](const std::string& name, std::function<UIViewController*()> screen, std::function<UIView*()> rows) {
              for (const char* how : { "drag", "wheel" }) {
                  const size_t at = moves.size();
                  moves.push_back({ name, how });
                  flow.script.then([&, at, screen] { moves[at].before = scrollOf(screen())->contentOffset().y; });
                  if (std::string(how) == "drag")
                      flow.script.dragView(name, rows, { 0, -60 });
                  else
                      flow.script.wheelOver(name, rows, { 0, -1 });
                  flow.script.then([&, at, screen] { moves[at].after = scrollOf(screen())->contentOffset().y; });
              }
          };

    flow.script.waitFor("the VIP rows",
        [&] { return page(0) && page(0)->tableView() && page(0)->tableView()->numberOfRowsInSection(0) == 9; });
    moveFrom(
        "the VIP rows", [&] { return page(0); }, [&]() -> UIView* { return page(0)->tableView(); });
    flow.script.tapView("礼包", [&] { return welfare()->buttonOfPage(2); }).waitFor("the gift rows", [&] {
        return giftPage() && giftPage()->tableView() && giftPage()->tableView()->numberOfRowsInSection(0) == 8;
    });
    moveFrom(
        "the gift rows", [&] { return giftPage(); }, [&]() -> UIView* { return giftPage()->tableView(); });
    // The last gift lies below the fold: the wheel over its rows brings it up.
    flow.script
        .tapView("the last gift's 领取",
            [&]() -> UIView* {
                auto* cell = dynamic_cast<PLGiftCell*>(giftPage()->tableView()->cellForRowAtIndexPath({ 0, 7 }));
                return cell ? cell->btn() : nullptr;
            })
        .waitForRequest(flow.server, PLGiftCell::claimPath);
    ASSERT_TRUE(flow.run());

    for (const Move& move : moves) {
        SCOPED_TRACE(move.rows + ", " + move.how);
        EXPECT_GE(move.before, 0);
        EXPECT_GT(move.after, move.before + 20) << "the page moved";
    }
    const auto claims = flow.requestsTo(PLGiftCell::claimPath);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].jsonText("cardid"), "48");
}

// The message centre, reached from the home page, whose first page of two
// messages fits the window: a wheel turn down over the list asks for the
// second page, as a drag past its end does.
TEST(UcenterPagesHostMessages, AWheelTurnPastTheEndOfAShortListLoadsItsNextPage)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    sizeWindow(flow, { 960, 540 });
    flow.server.replyJson(PLUserMsgVC::listPath, R"({"a":1,"c":[
        {"id":51,"status":"1","title":"新服开启","content":"今晚八点","addtime":"12-01","url":"http://127.0.0.1:9/m51"},
        {"id":52,"status":"1","title":"维护公告","content":"明早","addtime":"12-02","url":"http://127.0.0.1:9/m52"}],
        "nowpage":1,"allnum":2})");
    flow.signIn();
    openUserCentre(flow.script);
    const auto messages = []() -> PLUserMsgVC* {
        auto* home = tabRoot<PLSuUserVC>(0);
        UINavigationController* navigation = home ? home->navigationController() : nullptr;
        return navigation ? dynamic_cast<PLUserMsgVC*>(navigation->topViewController()) : nullptr;
    };
    flow.script.tap("PLSuUserVC.messages")
        .waitFor("the first page", [&] { return messages() && messages()->messages().size() == 2; })
        .pause(10)
        .wheelOver("the messages", [&]() -> UIView* { return &messages()->tableView(); }, { 0, -1 })
        .waitForRequest(flow.server, PLUserMsgVC::listPath, 2);
    ASSERT_TRUE(flow.run());
    const auto pages = flow.requestsTo(PLUserMsgVC::listPath);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].field("pagecode"), "2");
}

// The band-blue of the picker's link and white, and the blends of the two
// where the white text's edges meet the band.
bool isLinkBandOrText(Rgb p)
{
    const Rgb band { 48, 146, 246 };
    const float along = float(p.r - band.r) / float(255 - band.r);
    if (along < -0.05f || along > 1.05f)
        return false;
    const float green = float(band.g) + along * float(255 - band.g);
    const float blue = float(band.b) + along * float(255 - band.b);
    return std::abs(float(p.g) - green) <= 14 && std::abs(float(p.b) - blue) <= 14;
}

class CouponLinkHost : public testing::TestWithParam<CGSize> { };

TEST_P(CouponLinkHost, NoPayRowShowsBesideOrUnderThePickersBoxLink)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("30.00", true);
    sizeWindow(flow, GetParam());
    flow.server.replyJson("pay/getPayWayios",
        R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2},{"z":3},{"z":4},{"z":5},{"z":6}]})");
    flow.server.replyJson("pay/getcoupons", R"({"code":1,"data":[{"gamename":"仙侠","cid":305,"coupon_name":"满减券",
        "pay_money":30,"coupon_money":"5","av_time":"2026-12-31","av":"1","gid":"12"}]})");
    flow.signIn();
    Screenshot shot;
    CGRect link {};
    PLCouponsVC* picker = nullptr;
    flow.script
        .waitFor("the pay ways",
            [] {
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                return screen && !screen->isLoadingPayWays() && screen->payStyle() != 0;
            })
        .tap("选择优惠券")
        .waitFor("the coupons",
            [&] {
                picker = dynamic_cast<PLCouponsVC*>(PLNewPayVC::openScreen()->presentedViewController());
                return picker && picker->tableView() && picker->tableView()->numberOfRowsInSection(0) == 1;
            })
        .pause(40)
        .then([&] {
            if (UIView* button = picker->view()->findViewByIdentifier("couponsGameBox"))
                link = inWindow(*button);
        })
        .screenshot(shot);
    ASSERT_TRUE(flow.run());

    ASSERT_GT(link.width, 0);
    ASSERT_GT(shot.width, 0);
    // Inside the link, clear of its edges' anti-aliasing and the card's rounded corners.
    int strays = 0, text = 0;
    for (int y = int(link.y) + 1; y < int(link.y + link.height) - 1; ++y) {
        for (int x = int(link.x) + 8; x < int(link.x + link.width) - 8; ++x) {
            const Rgb p = pixel(shot, x, y);
            strays += !isLinkBandOrText(p);
            text += p.r > 230 && p.g > 230 && p.b > 230;
        }
    }
    EXPECT_EQ(strays, 0) << "pixels of something else in the link " << describe(link);
    EXPECT_GT(text, 40) << "its white text";
}

INSTANTIATE_TEST_SUITE_P(ThreeWindows, CouponLinkHost,
    testing::Values(CGSize { 375, 667 }, CGSize { 960, 540 }, CGSize { 1280, 720 }),
    [](const testing::TestParamInfo<CGSize>& info) {
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

} // namespace
} // namespace vorel::test
