// What the player sees around a web payment, read from the host's frames at
// several window sizes: signed in by touches and typed text, the game's
// order opens the pay centre, whose bar (the back chevron, "充值中心" with
// its coin) is drawn from its first frame while the loading dots run (the
// pay ways are slow to come); the web pay page's first frame shows its
// chevron while its page loads; back from it, the result notice dims the
// whole window, its card standing in the middle. Headless at three sizes,
// and in a window on Xvfb.
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "tests/host/PlayerFlowRun.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbDisplay.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace vorel::test {
namespace {

std::string describe(CGRect r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

// The pixels of `shot` inside `rect` (window points, at scale 1) that `ink` takes.
int inkIn(const Screenshot& shot, CGRect rect, const std::function<bool(Rgb)>& ink)
{
    int count = 0;
    for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
        for (int x = int(rect.x); x < int(rect.x + rect.width); ++x)
            count += ink(pixel(shot, x, y));
    }
    return count;
}

bool isDark(Rgb p)
{
    return p.r >= 0 && p.r + p.g + p.b < 3 * 110;
}

// Coloured: far from any grey.
bool isColoured(Rgb p)
{
    return std::max({ p.r, p.g, p.b }) - std::min({ p.r, p.g, p.b }) > 60;
}

CGRect inWindow(const UIView& view)
{
    return view.convertRectToWindow(view.bounds());
}

// The run at `size`: headless, or in a window driven by X events through `input`.
void payAndCheckWhatIsDrawn(CGSize size, XTestInput* input)
{
    // The order's page, which the player leaves before it has loaded.
    TestHttpServer pages;
    TestResponse stalled = TestResponse::withBody("<p>pay</p>");
    stalled.fault = TestResponse::Fault::StallAfter;
    pages.route("/h5", stalled);
    FlowRun flow("6.00", !input);
    if (input)
        flow.script.useX(*input);
    flow.options.screenWidth = int(size.width);
    flow.options.screenHeight = int(size.height);
    // The pay ways come once the first frames are taken: the loading dots run until then.
    ApiReply ways = ApiReply::withJson(R"({"code":1,"discount":"0.8","data":[{"z":2}]})");
    ways.fault = ApiReply::Fault::Stall;
    flow.server.reply("pay/getPayWayios", ways);
    flow.server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/h5") + R"(","b":"ok"})");
    flow.server.replyJson("Pay/getUserSuccess", R"({"z":1})");

    Screenshot payFirst, payReady, pageFirst, notice;
    CGRect title {}, coin {}, chevron {}, pageChevron {}, card {};
    bool dotsRan = false, pageDotsRan = false;
    flow.signIn();
    flow.script
        .waitFor("the pay centre",
            [] {
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                return screen && screen->viewIfLoaded() && screen->viewIfLoaded()->window();
            })
        .screenshot(payFirst)
        .then([&] {
            PLNewPayVC* screen = PLNewPayVC::openScreen();
            dotsRan = screen->isLoadingPayWays();
            if (UIView* label = PlayerScript::findShown("充值中心")) {
                title = inWindow(*label);
                for (UIView* sibling : label->superview()->subviews()) {
                    if (dynamic_cast<UIImageView*>(sibling))
                        coin = inWindow(*sibling);
                }
            }
            chevron = inWindow(*screen->backButton());
            flow.server.releaseStalls();
        })
        .waitFor("the pay ways", [] { return PLNewPayVC::openScreen()->payStyle() == PLNewPayVC::PayStyleAlipay; })
        .screenshot(payReady)
        .tap("pay")
        .waitFor("the web pay page",
            [&] {
                PLWebPayVC* page = PLNewPayVC::openScreen()->webPayPage();
                return page && page->navigationController()->topViewController() == page && !pages.requests().empty();
            })
        .screenshot(pageFirst)
        .then([&] {
            PLWebPayVC* page = PLNewPayVC::openScreen()->webPayPage();
            pageDotsRan = page->avi()->superview() == page->view() && page->avi()->dotScale(0) > 0;
            pageChevron = inWindow(*page->backButton());
        })
        .tapView("the web pay page's back button", [] { return PLNewPayVC::openScreen()->webPayPage()->backButton(); })
        .waitFor("the confirmed notice",
            [] {
                PLNewPayVC* screen = PLNewPayVC::openScreen();
                return screen && screen->noticeView() && screen->noticeView()->statusL()->text() == "支付成功";
            })
        .screenshot(notice)
        .then([&] { card = inWindow(*PLNewPayVC::openScreen()->noticeView()); })
        .tap("payNoticeGame")
        .waitFor("the pay centre closed", [] { return PLNewPayVC::openScreen() == nullptr; });
    const testing::AssertionResult ran = flow.run();
    pages.releaseStalls();
    ASSERT_TRUE(ran);
    ASSERT_EQ(payFirst.width, int(size.width));
    ASSERT_EQ(payFirst.height, int(size.height));

    // The pay centre's bar while the dots run, and once the pay ways are in.
    EXPECT_TRUE(dotsRan) << "the first frame was taken while the pay ways loaded";
    for (const Screenshot* shot : { &payFirst, &payReady }) {
        SCOPED_TRACE(shot == &payFirst ? "the pay centre's first frame" : "the pay centre with its pay ways");
        EXPECT_GT(inkIn(*shot, title, isDark), 60) << "the title's text at " << describe(title);
        EXPECT_GT(inkIn(*shot, coin, isColoured), 40) << "the title's coin at " << describe(coin);
        EXPECT_GT(inkIn(*shot, chevron, isDark), 15) << "the back chevron at " << describe(chevron);
    }
    EXPECT_TRUE(pageDotsRan) << "the page's first frame was taken while it loaded";
    EXPECT_GT(inkIn(pageFirst, pageChevron, isDark), 15) << "the page's back chevron at " << describe(pageChevron);

    // The notice: every corner of the window dimmed (black at 20 %) from
    // what the pay centre showed there, and the card in the middle.
    const int right = int(size.width) - 3, bottom = int(size.height) - 3;
    for (const auto& [x, y] : { std::pair { 2, 2 }, { right, 2 }, { 2, bottom }, { right, bottom } }) {
        SCOPED_TRACE("the corner at " + std::to_string(x) + ", " + std::to_string(y));
        const Rgb was = pixel(payReady, x, y);
        const Rgb dimmed = pixel(notice, x, y);
        EXPECT_NEAR(dimmed.r, was.r * 0.8, 4) << was.r;
        EXPECT_NEAR(dimmed.g, was.g * 0.8, 4) << was.g;
        EXPECT_NEAR(dimmed.b, was.b * 0.8, 4) << was.b;
    }
    EXPECT_NEAR(card.x + card.width / 2, size.width / 2, 1) << describe(card);
    EXPECT_NEAR(card.y + card.height / 2, size.height / 2, 1) << describe(card);
    // Its white, undimmed, just inside its left edge, and the dimmed page just outside.
    const int edgeY = int(card.y + card.height - 10);
    const Rgb inside = pixel(notice, int(card.x) + 3, edgeY);
    const Rgb outside = pixel(notice, int(card.x) - 4, edgeY);
    EXPECT_GT(inside.g, 245) << inside.r << ", " << inside.g << ", " << inside.b;
    EXPECT_LT(outside.g, 215) << outside.r << ", " << outside.g << ", " << outside.b;
}

// A window size, headless or in a window on Xvfb. The run in a window goes
// last: the web view's toolkit keeps the display it first met.
struct PayRun {
    CGSize size;
    bool inAWindow;
};

void PrintTo(const PayRun& run, std::ostream* out)
{
    *out << run.size.width << "x" << run.size.height << (run.inAWindow ? " in a window" : " headless");
}

class PayScreensDrawn : public testing::TestWithParam<PayRun> { };

TEST_P(PayScreensDrawn, TheBarsFromTheirFirstFramesAndTheNoticeOverTheWholeWindow)
{
    const PayRun run = GetParam();
    if (!run.inAWindow) {
        WithoutDisplay withoutDisplay;
        payAndCheckWhatIsDrawn(run.size, nullptr);
        return;
    }
    XSession session;
    if (!session.unavailable().empty())
        GTEST_SKIP() << session.unavailable();
    payAndCheckWhatIsDrawn(run.size, &session.input());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PayScreensDrawn,
    testing::Values(PayRun { { 1280, 720 }, false }, PayRun { { 960, 540 }, false }, PayRun { { 375, 667 }, false },
        PayRun { { 960, 540 }, true }),
    [](const testing::TestParamInfo<PayRun>& info) {
        const CGSize size = info.param.size;
        return (info.param.inAWindow ? "InAWindow" : "Headless") + std::to_string(int(size.width)) + "x"
            + std::to_string(int(size.height));
    });

} // namespace
} // namespace vorel::test
