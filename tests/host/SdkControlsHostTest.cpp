// The SDK's controls answer a player in the real host as the platform's
// would, scripted with PlayerScript against the loopback platform API: the
// add-sub-account alert, in a window driven by X events, sends the name
// typed in it from the login's sub-account card and from 小号管理, and
// refuses an empty or too long one with a toast; the agreement ticks draw
// whether they are ticked; a drag that starts on a pay way of the pay
// centre, or on a row of the user centre's 我的 page, scrolls the page and
// taps nothing, while a still tap there still acts; and 小号管理's folded
// rows draw their fold button.
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuSubNameVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/host/PlayerFlowRun.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

constexpr const char* invalidNameToast = "请输入有效字符";

// The pixels of `shot` inside `rect`, less `inset` on each side, for which `is` holds.
int countPixels(const Screenshot& shot, CGRect rect, float inset, const std::function<bool(Rgb)>& is)
{
    int count = 0;
    for (int y = int(rect.y + inset); y < int(rect.y + rect.height - inset); ++y) {
        for (int x = int(rect.x + inset); x < int(rect.x + rect.width - inset); ++x)
            count += is(pixel(shot, x, y));
    }
    return count;
}

bool isMarkBlue(Rgb c)
{
    return c.b > 180 && c.r < 150;
}

// A valid name sent and shown in the list; an empty and a nine-character
// name each refused with the toast, which the player waits out.
void addSubAccounts(PlayerScript& script, const PlatformApiServer& server, const std::string& addButton,
    const std::string& name, size_t sentBefore)
{
    script.tap(addButton)
        .type(name)
        .tap("UIAlert.button.确认")
        .waitForRequest(server, "login/addxiaohao", sentBefore + 1);
    for (const char* refused : { "", "abcdefghi" }) {
        script.tap(addButton);
        if (*refused)
            script.type(refused);
        script.tap("UIAlert.button.确认")
            .waitFor(std::string("the toast for \"") + refused + "\"",
                [] { return PlayerScript::findShown(invalidNameToast) != nullptr; })
            .waitFor("the toast gone", [] { return PlayerScript::findShown(invalidNameToast) == nullptr; });
    }
}

TEST(SdkControlsHost, InAWindowTheAddSubAccountAlertSendsTheTypedName)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    flow.server.replyJson("login/addxiaohao", R"({"code":1,"msg":"","data":[
        {"nickname":"主号","username":"player8x1","sign":"sub-sign","login_time":"1700000300","lasttime":1},
        {"nickname":"abcde","username":"player8x2","sign":"sub-sign2","login_time":"1700000400","lasttime":0}]})");
    flow.server.replyJson(PLSuSubNameVC::listPath, R"({"a":1,"c":[
        {"username":"player8x1","nickname":"主号","rolename":"Ann","rolelevel":"3","zonename":"S1","lasttime":"1"}]})");

    // The sub-account card after the login.
    scriptTypedLogin(flow.script, flow.server);
    addSubAccounts(flow.script, flow.server, "subAdd", "abcde", 0);
    flow.script
        .waitFor("the added row on the card",
            [] {
                PLLoginVC* card = PLLoginVC::shown();
                PLSubView* list = card ? card->subNameView() : nullptr;
                return list && list->dataSource().size() == 2 && list->dataSource()[1].nickname == "abcde";
            })
        .tap("subName")
        .waitFor("the game signed in", [&] { return flow.capture.text().find("Signed in as") != std::string::npos; });
    // 小号管理 in the user centre.
    openUserCentre(flow.script);
    flow.script.tap("PLSuUserVC.goToSubNameVC").waitForRequest(flow.server, PLSuSubNameVC::listPath);
    addSubAccounts(flow.script, flow.server, "PLSuSubNameVC.add", "xyz12", 1);
    // The list loads again after the addition.
    flow.script.waitForRequest(flow.server, PLSuSubNameVC::listPath, 2);
    ASSERT_TRUE(flow.run());

    const auto added = flow.requestsTo("login/addxiaohao");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].jsonText("x"), "abcde");
    EXPECT_EQ(added[1].jsonText("x"), "xyz12");
}

TEST(SdkControlsHost, TheAgreementTicksDrawWhetherTheyAreTicked)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    const struct {
        const char* tab;
        const char* tick;
    } pages[] = { { "phoneTab", "phoneTick" }, { "randomTab", "randomTick" } };
    // Per page: the tick's place, and the screen before a tap, after one and after two.
    CGRect ticks[2] {};
    bool selected[2][3] {};
    Screenshot shots[2][3];
    scriptLoginCard(flow.script);
    for (size_t page = 0; page < 2; ++page) {
        const char* tick = pages[page].tick;
        const auto state = [tick] {
            auto* button = dynamic_cast<UIButton*>(PlayerScript::findShown(tick));
            return button && button->isSelected();
        };
        flow.script.tap(pages[page].tab).pause(30).then([&ticks, page, tick] {
            if (UIView* button = PlayerScript::findShown(tick))
                ticks[page] = screenRect(*button);
        });
        for (size_t taps = 0; taps < 3; ++taps) {
            if (taps > 0)
                flow.script.tap(tick);
            flow.script.screenshot(shots[page][taps]).then([&selected, page, taps, state] {
                selected[page][taps] = state();
            });
        }
    }
    ASSERT_TRUE(flow.run());

    for (size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(pages[page].tick);
        ASSERT_GT(ticks[page].width, 0);
        EXPECT_FALSE(selected[page][0]);
        EXPECT_TRUE(selected[page][1]);
        EXPECT_FALSE(selected[page][2]);
        // Inside the box's border: empty, then the blue mark, then empty again.
        EXPECT_EQ(countPixels(shots[page][0], ticks[page], 2, isMarkBlue), 0);
        EXPECT_GT(countPixels(shots[page][1], ticks[page], 2, isMarkBlue), 5);
        EXPECT_EQ(countPixels(shots[page][2], ticks[page], 2, isMarkBlue), 0);
    }
}

// The sign-in, then the game's order in the pay centre at 960x540: a drag up
// from a pay way's row moves the page and chooses nothing; a still tap on
// the row then chooses it.
void dragThenTapAPayWay(FlowRun& flow)
{
    flow.options.screenWidth = 960;
    flow.options.screenHeight = 540;
    flow.server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2}]})");
    flow.signIn();
    float before = 0;
    bool rowInView = false;
    uint64_t styleAfterDrag = 0;
    bool highlightedAfterDrag = true;
    const auto offset = [] { return PLNewPayVC::openScreen()->scrollView()->contentOffset().y; };
    flow.script.waitFor("the pay centre on platform coins", payCentreIsOnPlatformCoins)
        .pause(30)
        .then([&] {
            before = offset();
            // In view, so that only the drag moves the page (no wheel turned to reach it).
            UIView* row = PlayerScript::findShown("alipayRowBtn");
            const CGRect rect = row ? screenRect(*row) : CGRect {};
            rowInView = row && rect.y >= 0 && rect.y + rect.height <= 540;
        })
        .drag("alipayRowBtn", { 0, -100 })
        .waitFor("the page moved up under the drag", [&] { return offset() > before + 50; })
        .pause(10)
        .then([&] {
            styleAfterDrag = PLNewPayVC::openScreen()->payStyle();
            auto* row = dynamic_cast<UIButton*>(PlayerScript::findShown("alipayRowBtn"));
            highlightedAfterDrag = !row || row->isHighlighted();
        })
        .tap("alipayRowBtn")
        .waitFor("Alipay chosen", [] { return PLNewPayVC::openScreen()->payStyle() == PLNewPayVC::PayStyleAlipay; });
    ASSERT_TRUE(flow.run());

    EXPECT_TRUE(rowInView);
    EXPECT_EQ(styleAfterDrag, PLNewPayVC::PayStylePtb) << "the drag chose no pay way";
    EXPECT_FALSE(highlightedAfterDrag);
}

TEST(SdkControlsHost, ADragFromAPayWayScrollsThePayCentreAndAStillTapSelectsIt)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("6.00", true);
    dragThenTapAPayWay(flow);
}

TEST(SdkControlsHost, InAWindowADragFromAPayWayScrollsThePayCentreAndAStillTapSelectsIt)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("6.00", false);
    flow.script.useX(x.input());
    dragThenTapAPayWay(flow);
}

PLSuUserVC* myPage()
{
    return tabRoot<PLSuUserVC>(0);
}

// The page pushed over the 我的 page, when it is a `Page`.
template <typename Page> Page* pushedOnMyPage()
{
    PLSuUserVC* home = myPage();
    UINavigationController* navigation = home ? home->navigationController() : nullptr;
    return navigation ? dynamic_cast<Page*>(navigation->topViewController()) : nullptr;
}

PLSuSubNameVC* shownSubAccounts()
{
    return pushedOnMyPage<PLSuSubNameVC>();
}

TEST(SdkControlsHost, ADragFromARowOfTheMyPageScrollsItAndAStillTapOpensItsPage)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    flow.options.screenWidth = 960;
    flow.options.screenHeight = 540;
    flow.signIn();
    openUserCentre(flow.script);
    constexpr const char* row = "PLSuUserVC.couponBtn";
    float before = 0;
    bool rowInView = false;
    bool openedByDrag = true;
    const auto offset = [] { return myPage()->scrollView()->contentOffset().y; };
    flow.script.pause(30)
        .then([&] {
            before = offset();
            UIView* view = PlayerScript::findShown(row);
            const CGRect rect = view ? screenRect(*view) : CGRect {};
            rowInView = view && rect.y >= 0 && rect.y + rect.height <= 540;
        })
        .drag(row, { 0, -100 })
        .waitFor("the page moved up under the drag", [&] { return offset() > before + 50; })
        .pause(10)
        .then([&] { openedByDrag = pushedOnMyPage<PLSuCouponVC>() != nullptr; })
        .tap(row)
        .waitFor("the coupon centre", [] { return pushedOnMyPage<PLSuCouponVC>() != nullptr; });
    ASSERT_TRUE(flow.run());

    EXPECT_TRUE(rowInView);
    EXPECT_FALSE(openedByDrag);
}

TEST(SdkControlsHost, AFoldedSubAccountRowDrawsItsFoldButton)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    flow.server.replyJson(PLSuSubNameVC::listPath, R"({"a":1,"c":[
        {"username":"player8x1","nickname":"主号","rolename":"Ann","rolelevel":"3","zonename":"S1","lasttime":"1"}]})");
    flow.signIn();
    openUserCentre(flow.script);
    CGRect fold {};
    Screenshot shot;
    flow.script.tap("PLSuUserVC.goToSubNameVC")
        .waitFor("the folded row",
            [] {
                PLSuSubNameVC* screen = shownSubAccounts();
                return screen && screen->tableView()->numberOfRowsInSection(0) == 1;
            })
        .pause(30)
        .then([&] {
            if (UIView* button = PlayerScript::findShown("PLSuSuNameCell.fold"))
                fold = screenRect(*button);
        })
        .screenshot(shot);
    ASSERT_TRUE(flow.run());

    ASSERT_GT(fold.width, 0);
    // The card is white; the arrow shows on it.
    const int drawn = countPixels(shot, fold, 0, [](Rgb c) { return c.r + c.g + c.b < 3 * 200; });
    EXPECT_GT(drawn, 10);
}

} // namespace
} // namespace vorel::test
