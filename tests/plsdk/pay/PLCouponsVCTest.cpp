// The coupon picker on the SDK bundle's own storyboard and row layout,
// against the loopback platform API: the request, the rows' texts and tags,
// rows that cannot be picked, one pick per picker, what a refused reply
// leaves, and validity lines shown whole.
#include "plsdk/pay/PLCouponsVC.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/pay/PLCouponsCell.h"
#include "tests/plsdk/pay/PayTestSession.h"

namespace vorel::test {
namespace {

// The rows mix number and string forms on purpose: pay_money is 30 in the first and "100" in the
// second, coupon_money "5" and then 20. The texts expected below therefore hold for both JSON
// forms. No field names the kind of coupon. The first has a game name and gid "12", the second an
// empty name and gid "0".
constexpr const char* twoCoupons = R"({"code":1,"data":[
  {"gamename":"仙侠","cid":305,"coupon_name":"满减券","pay_money":30,"coupon_money":"5","av_time":"2026-12-31","av":"1","gid":"12"},
  {"gamename":"","cid":"306","coupon_name":"通用券A","pay_money":"100","coupon_money":20,"av_time":"2027-01-31","av":"0","gid":"0"}]})";

// The picker is presented over a plain host controller that is the root of a phone-sized window.
// That makes "is the picker still up" a question to host->presentedViewController(). A test that
// opens several pickers has to close the one before and run the loop first.
class PLCouponsVCTest : public PayTestSession {
protected:
    void SetUp() override
    {
        startScreens();
        window.setRootViewController(host.get());
    }
    void TearDown() override
    {
        window.setRootViewController(nullptr);
        // The insets are kept by the shared application object, so those of the sideways test
        // would reach the next test if they stayed set.
        UIApplication::sharedApplication().setWindowSafeAreaInsets({});
        stopScreens();
    }

    // Presents a picker for 30 yuan whose coupon request is answered by `reply`.
    void open(const std::string& reply)
    {
        // The reply is put in place before the picker is presented, because presenting it leads to
        // the request.
        server.replyJson("pay/getcoupons", reply);
        // The server's record keeps the requests of earlier pickers in the same test. The wait
        // below is therefore for one more than before, not for a fixed total.
        const size_t before = couponRequests();
        picker = std::make_shared<PLCouponsVC>();
        picker->setMoney("30");
        picker->setCouponsBlock([this](const PLCouponsModel& model) { picked.push_back(model.cid); });
        host->presentViewController(picker, true);
        // A failed ASSERT in a helper leaves the helper and not the test that called it, so the
        // checks after open() would still run.
        ASSERT_TRUE(runUntil([&] { return couponRequests() == before + 1; }));
        // Requests may be answered in any order: wait for the SDK's own count.
        settle();
        // Rows and frames are read straight after this call, so the layout is done here and not
        // left to a later pass.
        picker->view()->layoutIfNeeded();
    }
    size_t couponRequests()
    {
        size_t count = 0;
        // The comparison gives 0 or 1, so requests for other paths add nothing to the count.
        for (const ApiRequest& request : server.requests())
            count += request.path == "pay/getcoupons";
        return count;
    }
    PLCouponsCell* row(int64_t index)
    {
        // The result is null when the table gives no cell for the row or one of another class, so
        // callers test it before use.
        return dynamic_cast<PLCouponsCell*>(picker->tableView()->cellForRowAtIndexPath({ 0, index }));
    }
    std::string text(PLCouponsCell* cell, const char* identifier)
    {
        auto* label = dynamic_cast<UILabel*>(cell->findViewByIdentifier(identifier));
        return label ? label->text() : "<none>";
    }

    UIWindow window { CGRect { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<PLCouponsVC> picker;
    // Holds the cid of each pick in order. The reply's number 305 arrives here as the text "305".
    std::vector<std::string> picked;
};

TEST_F(PLCouponsVCTest, ListsTheOfferedCouponsAndPicksAUsableOneOnce)
{
    open(twoCoupons);
    // Index 0 is the first request on the server's record, so the picker's coupon request must
    // have nothing before it.
    const ApiRequest request = server.requests().at(0);
    EXPECT_EQ(request.path, "pay/getcoupons");
    EXPECT_EQ(request.transport, ApiTransport::Scrambled);
    EXPECT_EQ(request.jsonText("z"), userName);
    EXPECT_EQ(request.jsonText("b"), appID);
    EXPECT_EQ(request.jsonText("e"), gameID);
    EXPECT_EQ(request.jsonText("f"), channelID);
    EXPECT_EQ(request.jsonText("mm"), "30");

    ASSERT_EQ(picker->dataSource().size(), 2u);
    EXPECT_EQ(picker->tableView()->rowHeight(), 100);
    EXPECT_EQ(picker->tableView()->contentInset().bottom, 50);
    PLCouponsCell* first = row(0);
    PLCouponsCell* second = row(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(text(first, "couponName"), "满减券");
    EXPECT_EQ(text(first, "couponValue"), "5元");
    EXPECT_EQ(text(first, "couponMinimum"), "满30元可用");
    EXPECT_EQ(text(first, "couponTime"), "有效期:2026-12-31");
    EXPECT_EQ(text(first, "couponKind"), "专用券");
    EXPECT_EQ(text(second, "couponKind"), "通用券");
    EXPECT_EQ(text(second, "couponValue"), "20元");
    // The first coupon has av "1" and a minimum of 30, which the 30 yuan asked for just meets. The
    // second has av "0" and a minimum of 100.
    EXPECT_TRUE(first->btn()->isEnabled());
    EXPECT_FALSE(second->btn()->isEnabled());

    // The row whose coupon cannot be used cannot be picked.
    second->btn()->tap();
    // Calling the handler directly goes round the button's disabled state, so the refusal has to
    // hold in the click path as well.
    second->btnClick();
    runLoop.runUntilIdle();
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(host->presentedViewController(), picker.get());

    // A pick calls back once and closes the picker.
    first->btn()->tap();
    // The second tap comes before the loop has run, while the closing of the picker may still be
    // pending. It must not add a second "305".
    first->btn()->tap();
    runLoop.runUntilIdle();
    EXPECT_EQ(picked, std::vector<std::string> { "305" });
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(PLCouponsVCTest, ARefusedOrEmptyReplyLeavesAnEmptyListOpen)
{
    // The cases in turn: code 0 beside a usable coupon, an empty list, an object where the list
    // should be, no data, and a list whose items are not objects. The last one has the code as the
    // text "1".
    for (const char* reply : { R"({"code":0,"data":[{"cid":1,"av":"1"}]})", R"({"code":1,"data":[]})",
             R"({"code":1,"data":{"cid":1}})", R"({"code":1})", R"({"code":"1","data":[7,"x",null]})" }) {
        SCOPED_TRACE(reply);
        open(reply);
        EXPECT_TRUE(picker->dataSource().empty());
        EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(host->presentedViewController(), picker.get());
        // Cancelling closes the picker without a pick and frees the host for the next round.
        picker->doCancel();
        runLoop.runUntilIdle();
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
    // A failed request too.
    ApiReply failed = ApiReply::withJson(twoCoupons);
    failed.status = 500;
    server.reply("pay/getcoupons", failed);
    open(twoCoupons);
    EXPECT_TRUE(picker->dataSource().empty());
}

TEST_F(PLCouponsVCTest, TheListStandsClearOfTheCornersOfAPhoneHeldSideways)
{
    // The second value is the least margin on either side. The card must lie within 10 to 365 on
    // the 375 wide screen and within 40 to 772 on the 812 wide one.
    const std::pair<CGRect, float> cases[] = { { { 0, 0, 375, 667 }, 10 }, { { 0, 0, 812, 375 }, 40 } };
    for (const auto& [screen, left] : cases) {
        UIScreen::mainScreen().setBounds(screen);
        UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 44, 21, 44 });
        // A refused reply is enough here, because the test reads the frames of the card and the
        // list and no rows.
        open(R"({"code":0})");
        // The card stands in the middle, clear of each side by the margin at least.
        const CGRect card = picker->view()->findViewByIdentifier("couponsCard")->frame();
        const float width = picker->view()->bounds().width;
        EXPECT_GE(card.x, left);
        EXPECT_LE(card.x + card.width, width - left);
        EXPECT_NEAR(width / 2, card.x + card.width / 2, 0.5f);
        EXPECT_EQ(picker->view()->findViewByIdentifier("couponsList")->frame().width, card.width);
        picker->doCancel();
        runLoop.runUntilIdle();
    }
}

// The validity line shows its whole date range, in the card and clear of the
// button, on a phone and in a picker as wide as a window held sideways.
TEST_F(PLCouponsVCTest, TheValidityLineShowsTheWholeDateRange)
{
    // The second range carries times of day and is much longer than the first, so it puts more
    // strain on the label's width and height.
    constexpr const char* ranges = R"({"code":1,"data":[
      {"cid":1,"coupon_name":"满减券","pay_money":30,"coupon_money":5,"av_time":"2024-01-01至2030-12-31","av":"1"},
      {"cid":2,"coupon_name":"满减券","pay_money":30,"coupon_money":5,
       "av_time":"2024-01-01 00:00:00至2030-12-31 23:59:59","av":"1"}]})";
    for (const CGRect screen : { CGRect { 0, 0, 375, 667 }, CGRect { 0, 0, 812, 375 } }) {
        SCOPED_TRACE(screen.width);
        UIScreen::mainScreen().setBounds(screen);
        open(ranges);
        // Without a first row the loop below would run no checks and the test would pass on
        // nothing.
        ASSERT_TRUE(row(0));
        // The rows the list shows (a short picker shows the first only).
        for (int64_t index = 0; index < 2 && row(index); ++index) {
            PLCouponsCell* cell = row(index);
            auto* time = dynamic_cast<UILabel*>(cell->findViewByIdentifier("couponTime"));
            ASSERT_TRUE(time);
            SCOPED_TRACE(time->text());
            const CGRect frame = time->frame();
            // This asks what size the whole text needs at the label's present width. A text that
            // is cut off needs more than the frame gives it.
            const CGSize whole = time->sizeThatFits({ frame.width, 0 });
            EXPECT_LE(whole.width, frame.width) << "the line's width";
            EXPECT_LE(whole.height, frame.height) << "its lines' height";
            // The label, the card and the button may sit in different parent views, so their
            // frames are compared in window coordinates.
            const CGRect label = time->convertRectToWindow(time->bounds());
            const CGRect card = cell->findViewByIdentifier("couponBg")
                                    ->convertRectToWindow(cell->findViewByIdentifier("couponBg")->bounds());
            const CGRect button = cell->btn()->convertRectToWindow(cell->btn()->bounds());
            // intersectRects needs a place for the shared area, but the test uses just its yes or
            // no.
            CGRect overlap;
            EXPECT_FALSE(intersectRects(label, button, overlap)) << "under the button";
            EXPECT_TRUE(label.y + label.height <= card.y + card.height && label.x + label.width <= card.x + card.width);
        }
        picker->doCancel();
        runLoop.runUntilIdle();
    }
}

TEST_F(PLCouponsVCTest, TheBoxLinkOpensOnlyAWebAddressAndClosesThePicker)
{
    struct Case {
        std::optional<std::string> box;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        { "http://box.plinto.example/coupons", { "http://box.plinto.example/coupons" } },
        { "javascript:alert(1)", {} },
        { std::nullopt, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.value_or("none"));
        SystemOpener::shared().clearOpenedURLs();
        // The box address is set before the picker opens. An absent address is a case of its own,
        // and the link must then still close the picker.
        ShareVale::sharedInstance().setIosWapBoxUrl(c.box);
        open(twoCoupons);
        auto* link = dynamic_cast<UIButton*>(picker->view()->findViewByIdentifier("couponsGameBox"));
        ASSERT_TRUE(link);
        link->tap();
        runLoop.runUntilIdle();
        EXPECT_EQ(SystemOpener::shared().openedURLs(), c.opened);
        // The picker closes whether or not an address was opened, and leaving by the link counts
        // as no pick.
        EXPECT_EQ(host->presentedViewController(), nullptr);
        EXPECT_TRUE(picked.empty());
    }
    // The opener is shared by the whole process, so the last round's address is cleared for the
    // tests that follow.
    SystemOpener::shared().clearOpenedURLs();
}

} // namespace
} // namespace vorel::test
