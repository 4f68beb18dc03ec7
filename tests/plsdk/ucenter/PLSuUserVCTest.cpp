// The user centre's home page against the loopback platform API: one home
// request on opening and one per return from a pushed screen; the labels,
// badges and rows of a reply; a refused or failed reload keeping what is
// shown; the unread count after reading messages; the reset row without a
// phone; the real-name, bind and unbind dialogs on the cover and closing with
// it; the real-name form's links in the web card; the helper-button and
// auto-login switches; copying the account name.
#include "plsdk/ucenter/PLSuUserVC.h"
#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIPasteboard.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLSuForgetView.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuBangView.h"
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuJieView.h"
#include "plsdk/ucenter/PLSuSubNameVC.h"
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

// Both arguments are pasted in unquoted and must be valid JSON themselves. An "a" of 1 marks an
// accepted reply, where the refused one further down has 0. The default coupon is what the labels
// "￥12" and "共3张" are checked against.
std::string homeReply(const std::string& uinfo, const std::string& coupon = R"({"money":"12","count":3})")
{
    return R"({"a":1,"b":"","c":{"uinfo":)" + uinfo + R"(,"coupon":)" + coupon + "}}";
}

// The value types are mixed on purpose of coverage: "money" is a text, "djq" a number, "id_card" a
// boolean and "weidu" a text, and the page has to read them all.
constexpr const char* boundPlayer = R"({"avatar":"http://127.0.0.1:9/a.png","vippic":"http://127.0.0.1:9/v.png",
    "paypic":"http://127.0.0.1:9/p.png","nicename":"逍遥","user_login":"player8","money":"120","djq":5.5,
    "starcoin":"30","ismobile":1,"mobile":"139****0001","id_card":true,"weidu":"2"})";
// The counterpart with nothing set: empty texts and zeros, some as text and some as numbers. It
// drives the fallback labels, the hidden badge and the hidden unread count.
constexpr const char* plainPlayer = R"({"avatar":"","vippic":"","paypic":"","nicename":"","user_login":"player8",
    "money":"0","djq":"0","starcoin":"0","ismobile":0,"mobile":"","id_card":0,"weidu":0})";

// Tests call open() first, which sets the reply, pushes the page and waits for its labels. They
// then use reload() to change the player on the same page. `logouts` counts runs of the page's
// logout block, whichever screen started them.
class PLSuUserVCTest : public UcenterTest {
protected:
    void TearDown() override
    {
        // The presenter is the shared default one, so an alert left by a test that stopped early
        // would be the top alert of the next test. The loop is needed because alerts can be
        // stacked.
        while (const UIAlertController* alert = alerts().topAlert())
            alerts().dismissAlert(*alert, false);
        page.reset();
        UcenterTest::TearDown();
    }
    // Casting to a reference throws if the default presenter is of another type, so a wrong setup
    // fails here and not later on a null.
    static HeadlessAlertPresenter& alerts()
    {
        return dynamic_cast<HeadlessAlertPresenter&>(UIAlertPresenters::defaultPresenter());
    }
    // Counts by path, since the pushed screens send requests of their own to the same server. Each
    // comparison adds 0 or 1.
    size_t homeRequests() const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == PLSuUserVC::homePath;
        return count;
    }
    // Opens the page on `uinfo` and runs until its labels are filled.
    void open(const std::string& uinfo)
    {
        // The reply has to be in place before the push, because the page sends its first request
        // on appearing.
        server.replyJson(PLSuUserVC::homePath, homeReply(uinfo));
        page = std::make_shared<PLSuUserVC>();
        // The block captures the fixture, which is why TearDown drops the page before the fixture
        // goes.
        page->setLogoutBlock([this] { ++logouts; });
        push(page);
        ASSERT_TRUE(runUntilAnswered(runLoop));
        // The label is filled from the reply, so text in it shows that the reply was applied and
        // not merely received. A failed ASSERT here leaves this helper only, not the test that
        // called it.
        ASSERT_FALSE(page->nameL()->text().empty());
        layOut();
    }
    // Loads again on `uinfo`, runs until the reply is in and checks it is shown.
    void reload(const std::string& uinfo, const std::function<bool()>& shown)
    {
        server.replyJson(PLSuUserVC::homePath, homeReply(uinfo));
        page->loadData();
        ASSERT_TRUE(runUntilAnswered(runLoop));
        // Asked once after the reply is in, not polled, so the page must have applied the reply by
        // then.
        ASSERT_TRUE(shown());
        layOut();
    }
    // Looked up afresh on each call and null while no dialog is up, so it serves as the test for
    // an open dialog.
    UIView* cover() const { return page->view()->findViewByIdentifier("PLSuUserVC.cover"); }
    static bool isGreyText(const UILabel& label)
    {
        return label.textColor() == UIColorExtension::colorWithHexString("#999999");
    }

    std::shared_ptr<PLSuUserVC> page;
    int logouts { 0 };
};

TEST_F(PLSuUserVCTest, LoadsOnOpeningAndOnEveryReturn)
{
    open(boundPlayer);
    const ApiRequest home = lastRequest();
    EXPECT_EQ("sdkhome/index", home.path);
    EXPECT_EQ("player8", home.jsonText("username"));
    EXPECT_EQ("a7", home.jsonText("appid"));
    EXPECT_EQ("g42", home.jsonText("gid"));
    EXPECT_EQ("c3", home.jsonText("cpsId"));
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    // Member pointers let the same push, count and pop steps run for each way of leaving the page.
    struct Case {
        const char* what;
        void (PLSuUserVC::*open)();
    };
    const std::vector<Case> cases { { "platform-coin bills", &PLSuUserVC::goToPtbVc },
        { "voucher bills", &PLSuUserVC::goToBillVc }, { "star-coin bills", &PLSuUserVC::goToStarsVc },
        { "coupon centre", &PLSuUserVC::goToCouponVc }, { "sub-accounts", &PLSuUserVC::goToSubNameVC },
        { "title page", &PLSuUserVC::goToWebVc } };
    // Starts at 1 for the load on opening. It must still be 1 while the first pushed screen is up
    // and 2 after its pop, which makes 7 after the sixth case.
    size_t expected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the push, so the wait below ends on a request sent by this case and not on
        // an older one.
        const size_t sent = server.requests().size();
        ((*page).*c.open)();
        // The pushed screen's own request comes after any the page sent before it.
        waitForRequests(sent + 1);
        EXPECT_EQ(expected, homeRequests()) << "no load but on returns, none twice on the first appearance";
        EXPECT_EQ(2u, navigation->viewControllers().size());
        EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the pushed screen has its bar";
        navigation->popViewController(false);
        ++expected;
        // The request goes out through the run loop, so the count is awaited after the pop instead
        // of being read at once.
        EXPECT_TRUE(runUntil([&] { return homeRequests() == expected; }));
        EXPECT_TRUE(navigation->isNavigationBarHidden());
    }
    page->goToStarsVc();
    auto* stars = dynamic_cast<PLSuBillVC*>(navigation->topViewController());
    ASSERT_NE(nullptr, stars);
    EXPECT_TRUE(stars->isStars());
    EXPECT_FALSE(stars->isPtb());
    navigation->popViewController(false);

    page->goToWebVc();
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("用户头衔等级说明", pages()[0].name);
    EXPECT_EQ(server.baseURL() + "Agreement/tx", pages()[0].url);
    navigation->popViewController(false);

    page->goToSubNameVC();
    auto* subNames = dynamic_cast<PLSuSubNameVC*>(navigation->topViewController());
    ASSERT_NE(nullptr, subNames);
    // The sub-account screen gets the avatar of the home reply, so the page must have loaded
    // before it is opened.
    EXPECT_EQ("http://127.0.0.1:9/a.png", subNames->iconUrl());
    subNames->doLogout();
    EXPECT_EQ(1, logouts) << "the sub-account screen's logout is the page's";
    navigation->popViewController(false);
    page->doLogout();
    EXPECT_EQ(2, logouts);
}

TEST_F(PLSuUserVCTest, TheCardsScrollToTheLastOne)
{
    open(plainPlayer);
    UIScrollView* scroll = page->scrollView();
    ASSERT_TRUE(scroll && page->userView() && page->setView());
    // A card attached to the page's own view would stay in place while the rest scrolls, hence the
    // check of each card's parent.
    for (UIView* card : { page->userView(), page->couponView(), page->btnsView(), page->infoView(), page->setView() }) {
        SCOPED_TRACE(card->identifier());
        EXPECT_EQ(&scroll->contentView(), card->superview()) << "cards move with the content";
    }
    UIView* logout = page->view()->findViewByIdentifier("PLSuUserVC.logout");
    ASSERT_TRUE(logout);
    const CGRect last = logout->frame();
    // The height is worked out from the button's lower edge: if that lies at 700, the content must
    // be 720 high.
    EXPECT_FLOAT_EQ(last.y + last.height + 20, scroll->contentSize().height) << "the content ends below logout";
    EXPECT_EQ(page->view()->bounds(), scroll->frame()) << "the scroll view takes the page's height above the tab bar";

    // Measured in window coordinates, because a card's frame inside the content does not change on
    // scrolling. An offset of 100 must move it up by exactly 100.
    const float before = page->setView()->convertRectToWindow(page->setView()->bounds()).y;
    scroll->setContentOffset({ 0, 100 });
    EXPECT_FLOAT_EQ(before - 100, page->setView()->convertRectToWindow(page->setView()->bounds()).y);
}

// One page is kept throughout. The labels of the first reply are checked one by one, then each
// table row reloads it and must also undo what the row before had set. The refused and failed
// replies at the end are checked against the last row.
TEST_F(PLSuUserVCTest, ShowsTheReply)
{
    open(boundPlayer);
    EXPECT_EQ("逍遥", page->nickL()->text());
    EXPECT_EQ("账号：player8", page->nameL()->text());
    EXPECT_EQ("120", page->ptbL()->text());
    EXPECT_EQ("5.5", page->djqL()->text());
    EXPECT_EQ("30", page->xinL()->text());
    EXPECT_EQ("￥12", page->couponMoneyL()->text());
    // The currency sign is a run of its own with a small bold font. The amount's run carries no
    // font, so it is left to the label's own.
    ASSERT_EQ(2u, page->couponMoneyL()->attributedText().runs().size());
    EXPECT_EQ("￥", page->couponMoneyL()->attributedText().runs()[0].text);
    EXPECT_EQ(
        std::optional<UIFont>(UIFont::boldSystemFontOfSize(14)), page->couponMoneyL()->attributedText().runs()[0].font);
    EXPECT_EQ(std::nullopt, page->couponMoneyL()->attributedText().runs()[1].font);
    EXPECT_EQ("共3张", page->couponNumL()->text());
    EXPECT_EQ("V2.71", page->versionL()->text());
    EXPECT_NE(nullptr, page->onePic()->image());

    struct Case {
        const char* what;
        const char* uinfo;
        bool vipShown;
        // Distance from the nickname's right edge to the pay picture: 60 leaves room for the VIP
        // badge in between, 5 is used when the badge is hidden.
        float payGap;
        // An empty `unread` means the count must be hidden, so "weidu" 0 is expected to show no
        // label rather than "0".
        std::string nick, unread, mobileTitle, mobile, rz;
        bool greyRows;
    };
    // The last row sends its flags as texts: "ismobile" of "1" must count as true and "id_card" of
    // "0" as false, although neither text is empty.
    const std::vector<Case> cases {
        { "a member with a phone, verified, two unread", boundPlayer, true, 60, "逍遥", "2", "更换手机号",
            "139****0001", "已认证", false },
        { "no badge, no nickname, no phone, not verified, none unread", plainPlayer, false, 5, "昵称", "", "手机绑定",
            "去绑定", "未认证", true },
        { "\"vippic\" missing, \"weidu\" a text of 1",
            R"({"nicename":"甲","user_login":"player8","ismobile":"1","mobile":"137****9999","id_card":"0","weidu":"1"})",
            false, 5, "甲", "1", "更换手机号", "137****9999", "未认证", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload(c.uinfo, [&] { return page->nickL()->text() == c.nick; });
        EXPECT_EQ(!c.vipShown, page->vipPic()->isHidden());
        ASSERT_NE(nullptr, page->payPicLeft());
        EXPECT_FLOAT_EQ(c.payGap, page->payPicLeft()->constant);
        // The constraint's constant alone would not show that layout used it, so the placed frames
        // are checked too. A nickname ending at 150 with a gap of 60 puts the picture at 210.
        EXPECT_FLOAT_EQ(page->nickL()->frame().x + page->nickL()->frame().width + c.payGap, page->payPic()->frame().x);
        EXPECT_EQ(c.unread.empty(), page->msgNumL()->isHidden());
        if (!c.unread.empty()) {
            EXPECT_EQ(c.unread, page->msgNumL()->text());
        }
        EXPECT_EQ(c.mobileTitle, page->mobileTitleL()->text());
        EXPECT_EQ(c.mobile, page->mobileL()->text());
        EXPECT_EQ(c.greyRows, isGreyText(*page->mobileL()));
        EXPECT_EQ(c.rz, page->rzL()->text());
        EXPECT_EQ(c.rz == "未认证", isGreyText(*page->rzL()));
        // The row texts stand in for the flags: "去绑定" is expected only without a phone and "已认证"
        // only for a verified player.
        EXPECT_EQ(c.mobile != "去绑定", page->isBang());
        EXPECT_EQ(c.rz == "已认证", page->isRz());
    }

    // Refused, then failed: toasts, and the page keeps what it shows.
    for (const auto& [reply, toast] : { std::pair { ApiReply::withJson(R"({"a":0,"b":"请重新登录"})"), "请重新登录" },
             std::pair { ApiReply::raw("down", 502), "服务器错误" } }) {
        SCOPED_TRACE(toast);
        // Removes toasts of earlier rounds, so that the one read below belongs to this reply.
        dropToasts(*page->view());
        server.reply(PLSuUserVC::homePath, reply);
        page->loadData();
        ASSERT_TRUE(runUntilAnswered(runLoop));
        // A refusal shows the server's own "b" text. The 502 has no JSON to take a text from, so a
        // fixed message is expected.
        EXPECT_EQ(toast, toastOver(*page->view()));
        EXPECT_EQ("甲", page->nickL()->text());
        EXPECT_EQ("137****9999", page->mobileL()->text());
    }
}

// The server is given no home reply with a lower count, so the fall from 2 to 1 to hidden has to
// come from reading the messages and not from a reload.
TEST_F(PLSuUserVCTest, ReadingTheLastUnreadMessageHidesTheCount)
{
    open(boundPlayer);
    ASSERT_EQ("2", page->msgNumL()->text());
    server.replyJson("Mynews/listnews", R"({"a":1,"c":[
        {"id":1,"status":"0","title":"一","url":"http://127.0.0.1:9/1"},
        {"id":2,"status":"0","title":"二","url":"http://127.0.0.1:9/2"}],"nowpage":1,"allnum":1})");
    server.replyJson("Mynews/news", R"({"a":1})");
    UIButton* shortcut = dynamic_cast<UIButton*>(page->btnsView()->viewWithTag(PLSuUserVC::messagesTag));
    ASSERT_NE(nullptr, shortcut);
    shortcut->tap();
    auto* messages = dynamic_cast<PLUserMsgVC*>(navigation->topViewController());
    ASSERT_NE(nullptr, messages);
    ASSERT_TRUE(runUntil([&] { return messages->messages().size() == 2; }));
    runLoop.runUntilIdle();
    // The rows need their places before tapRow can hit one.
    layOut();
    for (int64_t row : { 0, 1 }) {
        tapRow(messages->tableView(), row);
        SCOPED_TRACE(row);
        // Reading a message goes through the server, so the row's state is awaited before the
        // count is checked.
        ASSERT_TRUE(runUntil([&] { return messages->messages()[size_t(row)].isRead(); }));
        runLoop.runUntilIdle();
        // Returns to the message list, not to the home page, so the next round can tap its row
        // there.
        navigation->popViewController(false); // the message's page
        layOut();
        // After the first row 2 - 1 = 1 is shown. After the second nothing is unread, and the
        // label must vanish instead of showing "0".
        if (row == 0) {
            EXPECT_FALSE(page->msgNumL()->isHidden());
            EXPECT_EQ("1", page->msgNumL()->text());
        }
    }
    EXPECT_TRUE(page->msgNumL()->isHidden());
}

TEST_F(PLSuUserVCTest, DialogsLieOnTheCoverAndCloseWithIt)
{
    open(plainPlayer);
    // No phone: no reset dialog.
    page->showForgetView();
    runLoop.runUntilIdle();
    EXPECT_EQ("请先绑定手机号", toastOver(*page->view()));
    // The refusal must not leave an empty cover over the page.
    EXPECT_EQ(nullptr, cover());

    // The dialog is fetched through a function because it is made by `show` and could not be named
    // when the table is built.
    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<UIView*()> dialog;
        std::function<void()> close;
    };
    const std::vector<Case> cases {
        { "bind", [&] { page->showBangView(); }, [&] { return static_cast<UIView*>(page->bangView()); },
            [&] { page->bangView()->doClose(); } },
        { "real name", [&] { page->goToRz(); }, [&] { return static_cast<UIView*>(page->rzView()); },
            [&] { page->rzView()->doClose(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        ASSERT_NE(nullptr, cover());
        EXPECT_EQ(page->view(), cover()->superview());
        EXPECT_EQ((UIColor { 0, 0, 0, 0.2f }), cover()->backgroundColor());
        UIView* dialog = c.dialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(cover(), dialog->superview());
        // The dialog's centre is in the cover's coordinates, so half the cover's bounds is the
        // middle of the screen area it covers.
        EXPECT_FLOAT_EQ(cover()->bounds().width / 2, dialog->center().x);
        EXPECT_FLOAT_EQ(cover()->bounds().height / 2, dialog->center().y);
        c.close();
        EXPECT_EQ(nullptr, cover());
        // The dialog is read through its plain pointer after closing, so the page must still own
        // it once it has left the cover.
        EXPECT_EQ(nullptr, dialog->superview());
    }

    // The real-name form's links open in the web card over it.
    page->goToRz();
    PLLoginRzView* form = page->rzView();
    form->showDetail();
    PLLoginWebView* card = page->webView();
    ASSERT_NE(nullptr, card);
    // The card hangs on the form and not on the cover, so it goes away together with the form.
    EXPECT_EQ(form, card->superview());
    EXPECT_EQ("防沉迷系统详情", card->name());
    EXPECT_EQ(server.baseURL() + "Agreement/Information2", card->url());
    EXPECT_FALSE(card->isShowMore());
    // Going back only takes the card off the form. The checks after doReceive() use the same
    // pointer, so that very card must be shown again with the new name and address.
    card->goBack();
    EXPECT_EQ(nullptr, card->superview());
    form->doReceive();
    EXPECT_EQ(form, card->superview());
    EXPECT_EQ("实名奖励领取", card->name());
    EXPECT_EQ("http://127.0.0.1:9/box", card->url());
    EXPECT_TRUE(card->isShowMore());
    EXPECT_EQ(std::vector<std::string> { "http://127.0.0.1:9/box" }, urls());
    form->doClose();
    EXPECT_EQ(nullptr, cover());

    // With a phone and a verified name the same calls take their other branch: the real-name call
    // opens nothing, the bind call opens the unbind dialog and the reset dialog opens.
    reload(boundPlayer, [&] { return page->isBang() && page->isRz(); });
    page->goToRz();
    EXPECT_EQ(nullptr, cover()) << "already verified";
    page->showBangView();
    ASSERT_NE(nullptr, cover());
    EXPECT_EQ(cover(), page->jieView()->superview()) << "a bound phone is unbound";
    page->jieView()->doClose();
    EXPECT_EQ(nullptr, cover());
    page->showForgetView();
    ASSERT_NE(nullptr, cover());
    EXPECT_EQ(cover(), page->forgetView()->superview());
    page->forgetView()->doClose();
    EXPECT_EQ(nullptr, cover());
}

// The steps build on each other: cancelling, confirming, switching on again, then leaving the page
// with the flag set and with it cleared. The button's selected state and the stored flag are
// checked separately because they end up different.
TEST_F(PLSuUserVCTest, TheHelperSwitchOffAndOnLeavesItHidden)
{
    open(boundPlayer);
    UIButton& toggle = *page->suspendStatusBtn();
    ASSERT_TRUE(toggle.isSelected());
    toggle.tap();
    ASSERT_NE(nullptr, alerts().topAlert());
    EXPECT_EQ("温馨提示", alerts().topAlert()->title());
    EXPECT_EQ("确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗", alerts().topAlert()->message());
    ASSERT_TRUE(alerts().tapButton("取消"));
    // Cancelling has to leave both the button and the flag untouched, so the change may only be
    // made on confirming.
    EXPECT_TRUE(toggle.isSelected());
    EXPECT_FALSE(ShareVale::sharedInstance().isHideSuspend());

    toggle.tap();
    ASSERT_TRUE(alerts().tapButton("确定"));
    EXPECT_FALSE(toggle.isSelected());
    EXPECT_TRUE(ShareVale::sharedInstance().isHideSuspend());

    toggle.tap();
    EXPECT_EQ(nullptr, alerts().topAlert()) << "turning it on asks nothing";
    EXPECT_TRUE(toggle.isSelected());
    EXPECT_TRUE(ShareVale::sharedInstance().isHideSuspend()) << "hidden until the game starts again";
    // Closing the user centre brings the helper button back only while it is not switched off.
    TSQHelperBtn::hide();
    // The helper button was hidden just above and the flag is still set, so leaving the page must
    // keep it hidden.
    page->goBack();
    EXPECT_TRUE(TSQHelperBtn::shared().isHidden());
    // Cleared by hand, because switching the button on did not clear it. With the flag off, the
    // same goBack() must bring the helper button back.
    ShareVale::sharedInstance().setIsHideSuspend(false);
    page->goBack();
    EXPECT_FALSE(TSQHelperBtn::shared().isHidden());

    // Auto-login is off exactly when its button is not selected.
    UIButton& autoLogin = *page->autoLoginBtn();
    ASSERT_TRUE(autoLogin.isSelected());
    autoLogin.tap();
    EXPECT_FALSE(autoLogin.isSelected());
    EXPECT_TRUE(ShareVale::sharedInstance().isNotAutoLogin());
    // The choice is written to the user defaults as well as to the shared object. Comparing with
    // an optional tells a stored value from a missing key.
    EXPECT_EQ(
        std::optional<bool>(true), PLSdkContext::current().standardUserDefaults().boolForKey("PL_isNotAutoLogin"));
    autoLogin.tap();
    EXPECT_FALSE(ShareVale::sharedInstance().isNotAutoLogin());
}

TEST_F(PLSuUserVCTest, CopyPutsTheAccountOnThePasteboardAndToastsAfterATenthOfASecond)
{
    open(boundPlayer);
    // A known text first, so that content left from elsewhere cannot make the check pass.
    UIPasteboard::generalPasteboard().setString("before");
    page->doCopy();
    // The copy is immediate, only the toast waits. It is the bare account name without the "账号："
    // that the label puts before it.
    EXPECT_EQ("player8", UIPasteboard::generalPasteboard().string());
    // At 0.05 the toast must not be there yet. Another 0.06 makes 0.11, just past the tenth of a
    // second, so the two checks enclose the delay without waiting in real time.
    clock.advance(0.05);
    runLoop.runUntilIdle();
    EXPECT_EQ("", toastOver(*page->view()));
    clock.advance(0.06);
    runLoop.runUntilIdle();
    EXPECT_EQ("账号复制成功", toastOver(*page->view()));
}

} // namespace
} // namespace vorel::test
