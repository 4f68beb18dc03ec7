// The login window against the loopback platform server on the manual clock:
// the automatic login through the notice check and the sub-account choice to
// the success callback, the helper button and the heartbeat (and a
// switched-off or logged-out automatic login waiting for input); the pages'
// input checks in their order; a refused login; the real-name form with and
// without the close button, going on once when closed or submitted twice
// while its check is out; which notices show; the sub-account list's
// faults, its refused choice and one choice however often rows are tapped;
// the account's picture from the web and the list an addition sends back;
// registration with and without an album; the card's springs; the agreement
// page, the real-name details page and the box-app sign-in view; replies
// that are no login, sessions too large to keep, a damaged keychain, long
// and invalid texts in replies.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "platform/webkit/SystemOpener.h"
#include "platform/webkit/WebImage.h"
#include "plsdk/core/PLDisplayText.h"
#include "plsdk/core/PLLoginPages.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLNoticeVC.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/core/PLQuickLoginView.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/plsdk/core/LoginWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <algorithm>

namespace vorel::test {
namespace {

// Each step rests on the one before: the login fills the login data, the notice timer runs out,
// the list comes up, a row is chosen, the success callback fires and the window goes. The ASSERTs
// stop the test before a pointer that was not filled is read.
TEST_F(LoginWindowTest, AutoLoginReachesTheSuccessCallbackThroughTheChosenSubAccount)
{
    // The argument is the kept login style. With 1 and automatic login not switched off, opening
    // the window signs in by itself; with 2 it waits for input, as the case table of the waiting
    // test shows.
    keepAccount(1);
    replyPlainLogin();
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    PLLoginVC& screen = open();
    // The helper button is read while still hidden, so the check near the end proves that the
    // finished login brought it up.
    EXPECT_TRUE(TSQHelperBtn::shared().isHidden());
    ASSERT_TRUE(waitForRequests("login/dologin", 1));
    const ApiRequest login = *lastRequestTo("login/dologin");
    EXPECT_EQ(login.jsonText("z"), "tester01");
    EXPECT_EQ(login.jsonText("b"), "pw123456");
    EXPECT_EQ(login.jsonText("c"), "3");
    // A request that has reached the server says nothing about its reply. The loop has to run on
    // until the reply is taken in and the login data exists.
    ASSERT_TRUE(runUntil([&] { return screen.loginData() != nullptr; }));
    EXPECT_EQ(screen.loginData()->sign, "mainsign");

    // The notice is asked for one second after the login.
    advance(0.9);
    // At 0.9 s nothing may have been sent; the next 0.1 s completes the one second. A shortened
    // delay fails here, where a single advance(1) would let it through.
    EXPECT_EQ(requestsTo("Sdkmsg/getmsg"), 0u);
    advance(0.1);
    ASSERT_TRUE(waitForRequests("Sdkmsg/getmsg", 1));

    // Status 0 with the kept id: no notice, straight to the list.
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    EXPECT_EQ(screen.noticeVC(), nullptr);
    PLSubView& list = *screen.subNameView();
    EXPECT_FALSE(screen.loginView()->isHidden());
    EXPECT_EQ(list.tableView()->backgroundColor(), UIColor::clearColor()) << "the card shows through the list";
    EXPECT_EQ(list.nameL()->text(), "tester01");
    ASSERT_EQ(list.tableView()->numberOfRowsInSection(0), 2);
    // Rows get their cells in layout, so the table is laid out before cells are asked for by index
    // path. The casts are asserted before the labels are read.
    list.tableView()->layoutIfNeeded();
    auto* first = dynamic_cast<PLSubViewCell*>(list.tableView()->cellForRowAtIndexPath({ 0, 0 }));
    auto* second = dynamic_cast<PLSubViewCell*>(list.tableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->nameL()->text(), "小号一");
    EXPECT_FALSE(first->lastL()->isHidden());
    EXPECT_TRUE(second->lastL()->isHidden());

    // The delegate method is called directly here; the test that a sub-account is chosen once goes
    // through real taps on the rows.
    list.didSelectRowAtIndexPath(*list.tableView(), { 0, 0 });
    ASSERT_TRUE(waitForRequests("Index/adddllog", 1));
    // Unlike the login, whose values are read with jsonText, the choice is read as plain fields.
    // It carries both names: xh is the chosen sub-account and username is still the main account.
    const ApiRequest chosen = *lastRequestTo("Index/adddllog");
    EXPECT_EQ(chosen.field("xh"), "sub1");
    EXPECT_EQ(chosen.field("username"), "tester01");
    EXPECT_EQ(chosen.field("login_device"), "3");
    ASSERT_TRUE(stepUntil([&] { return success.has_value(); }));
    // The game is told of the sub-account. Its sign is subsign1, the row's, and not the mainsign
    // that came with the main login.
    EXPECT_EQ(success->userName, "sub1");
    EXPECT_EQ(success->sign, "subsign1");
    EXPECT_EQ(success->loginTime, "1700000100");
    EXPECT_EQ(success->rzStatus, "1");
    EXPECT_EQ(ShareVale::sharedInstance().subUserName(), "sub1");
    EXPECT_EQ(ShareVale::sharedInstance().isRz(), "1");
    EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 1);

    // Two accounts are in use from here on: the shared values and the success report hold sub1,
    // while the helper button's login data stays that of the main account, tester01.
    TSQHelperBtn& helper = TSQHelperBtn::shared();
    EXPECT_FALSE(helper.isHidden());
    EXPECT_TRUE(helper.isHeartbeatRunning());
    EXPECT_TRUE(helper.failedBlock());
    ASSERT_TRUE(helper.loginData());
    EXPECT_EQ(helper.loginData()->userName, "tester01");
    // The window outlives the success callback, since it still has to clear, so its going is
    // waited for separately.
    ASSERT_TRUE(stepUntil([] { return PLLoginVC::shown() == nullptr; }));
    EXPECT_TRUE(failures.empty());
}

// The switch governs the button's visibility alone. The heartbeat has to run even when the button
// is hidden, so both are checked after a completed login.
TEST_F(LoginWindowTest, HelperButtonStaysHiddenWhenSwitchedOff)
{
    keepAccount(1);
    replyPlainLogin();
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    // Set before the window opens, so it is in place by the time the finished login decides
    // whether to show the button.
    ShareVale::sharedInstance().setIsHideSuspend(true);
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    screen.subNameView()->didSelectRowAtIndexPath(*screen.subNameView()->tableView(), { 0, 1 });
    ASSERT_TRUE(stepUntil([&] { return success.has_value(); }));
    EXPECT_EQ(success->userName, "sub2");
    EXPECT_TRUE(TSQHelperBtn::shared().isHidden());
    EXPECT_TRUE(TSQHelperBtn::shared().isHeartbeatRunning());
}

TEST_F(LoginWindowTest, WithoutAutomaticLoginTheWindowWaitsForInput)
{
    // Each row blocks the automatic login by one condition only: style 2 with the switch left on,
    // then style 1 with the switch off. Either condition must be enough alone.
    const struct {
        const char* name;
        int64_t loginStyle;
        bool notAuto;
    } cases[] = {
        { "after a logout", 2, false },
        { "switched off", 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepAccount(c.loginStyle);
        ShareVale::sharedInstance().setIsNotAutoLogin(c.notAuto);
        replyPlainLogin();
        PLLoginVC& screen = open();
        // Three seconds is well past any start of the login seen in these tests, and running until
        // all is answered gives a request time to arrive. Only then does a count of 0 mean that
        // nothing was sent.
        advance(3);
        ASSERT_TRUE(runUntilAnswered(runLoop));
        EXPECT_EQ(requestsTo("login/dologin"), 0u);
        // The password page shows the last account.
        EXPECT_EQ(screen.pwdView()->nameF()->text(), "tester01");
        PLLoginVC::dropShown();
    }
}

// The open window belongs to the SDK's run: one left open when the SDK stops
// goes with it, and the next run starts without it.
TEST_F(LoginWindowTest, AWindowLeftOpenWhenTheSdkStopsIsNotOpenInTheNextRun)
{
    // Style 1 would sign in by itself, so the automatic login is switched off to keep the window
    // idle while the SDK stops.
    keepAccount(1);
    ShareVale::sharedInstance().setIsNotAutoLogin(true);
    PLLoginVC& screen = open();
    ASSERT_EQ(PLLoginVC::shown(), &screen);
    // A weak pointer is taken because stopping the SDK destroys the window and the controller:
    // after the stop, neither screen nor its window may be read. The weak pointer turning empty
    // proves the destruction.
    const WeakPtr<UIView> window = screen.keyWindow()->weakPtr();
    PLSdkContext::stop();
    EXPECT_EQ(PLLoginVC::shown(), nullptr);
    EXPECT_FALSE(window);

    startSdk();
    EXPECT_EQ(PLLoginVC::shown(), nullptr);
    PLLoginVC& again = open();
    EXPECT_EQ(PLLoginVC::shown(), &again);
}

TEST_F(LoginWindowTest, PagesCheckTheirInputInOrderAndSendNothingOnAFault)
{
    // Style 2 keeps the automatic login out of the way, so the final counts of 0 cover only what
    // the pages themselves send.
    keepAccount(2);
    PLLoginVC& screen = open();
    ASSERT_TRUE(screen.phoneView() && screen.pwdView() && screen.randomView());
    enum Page { Phone, Password, Random };
    // Rows with two faults fix the order. An unticked agreement wins over the bad number "1" and
    // over the short name "a". The password page has no agreement check and asks only for a
    // password that is not empty, so "x" passes there, while the registration page wants six
    // characters. "短名字123" is 3 + 3 = 6 characters, though 12 bytes in UTF-8.
    const struct {
        Page page;
        bool ticked;
        const char* first;
        const char* second;
        const char* toast;
    } cases[] = {
        { Phone, false, "1", "", "请确认用户协议" },
        { Phone, true, "1391234567", "1234", "请检查手机号" },
        { Phone, true, "139123456789", "1234", "请检查手机号" },
        { Phone, true, "13912345678", "", "输入验证码" },
        { Password, false, "短名字123", "x", "" },
        { Password, false, "abcde", "secret", "用户名不少于6位" },
        { Password, false, "abcdef", "", "请输入密码" },
        { Random, false, "a", "b", "请确认用户协议" },
        { Random, true, "abcde", "secret99", "用户名不少于6位" },
        { Random, true, "abcdef", "12345", "密码不能少于6位" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // The casts give the conditional one common type, so the three pages can be driven through
        // their base class: first field, second field, login block.
        PLLoginPage* page = c.page == Phone ? static_cast<PLLoginPage*>(screen.phoneView())
            : c.page == Password            ? static_cast<PLLoginPage*>(screen.pwdView())
                                            : static_cast<PLLoginPage*>(screen.randomView());
        if (c.page == Phone)
            screen.phoneView()->protocolBtn()->setSelected(c.ticked);
        if (c.page == Random)
            screen.randomView()->protocolBtn()->setSelected(c.ticked);
        std::vector<std::string> passed;
        // Replaces the page's own login block, so an accepted input is recorded instead of sent.
        // The block refers to this round's vector and must not run once the round is over; a later
        // round on the same page sets a new one first.
        page->setLoginBlock([&](const std::string& a, const std::string& b) { passed.push_back(a + "|" + b); });
        page->firstField()->setText(c.first);
        page->secondField()->setText(c.second);
        page->doLogin();
        EXPECT_EQ(lastToast(*page), c.toast);
        // Six characters of any script pass the name check.
        EXPECT_EQ(passed.size(), *c.toast ? 0u : 1u);
        // A refusal leaves both fields as typed, so the player corrects the input instead of
        // typing it again.
        EXPECT_EQ(page->firstField()->text(), c.first);
        EXPECT_EQ(page->secondField()->text(), c.second);
    }

    // A code for a 10-digit number is not asked for.
    screen.phoneView()->phoneF()->setText("1391234567");
    screen.phoneView()->getCode();
    EXPECT_EQ(lastToast(*screen.phoneView()), "请检查手机号");
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ(requestsTo("Sdkhome/yzm"), 0u);
    // This holds for the accepted row too, because its login block was the test's recorder.
    EXPECT_EQ(requestsTo("login/dologin") + requestsTo("Login/telregister") + requestsTo("login/register"), 0u);
}

TEST_F(LoginWindowTest, PageButtonsMoveThePagesAndSwipesSelectTheButton)
{
    keepAccount(2);
    PLLoginVC& screen = open();
    // The tags follow the pages: 10 plus the page's index, with pages 300 wide. Button 12 moves to
    // offset 600 (index 2), and offset 300 further down selects button 11 (index 1).
    auto* third = dynamic_cast<UIButton*>(screen.btnsView()->viewWithTag(12));
    ASSERT_TRUE(third);
    // Read before the tap, because nowBtn() changes with the selection and the former button must
    // be seen to lose its selected state.
    UIButton* first = screen.nowBtn();
    third->tap();
    EXPECT_EQ(screen.scrollView()->contentOffset().x, 600);
    EXPECT_EQ(screen.nowBtn(), third);
    EXPECT_TRUE(third->isSelected());
    EXPECT_FALSE(first->isSelected());
    EXPECT_FLOAT_EQ(screen.indicator()->center().x, third->center().x);

    // Setting the offset only moves the content. The delegate call stands for the end of the
    // swipe, which is the moment the button is brought in line with the page.
    screen.scrollView()->setContentOffset({ 300, 0 });
    screen.scrollViewDidEndDecelerating(*screen.scrollView());
    EXPECT_EQ(screen.nowBtn()->tag(), 11);
    EXPECT_FALSE(third->isSelected());
}

TEST_F(LoginWindowTest, RefusedLoginToastsAndKeepsTheWindowOpen)
{
    keepAccount(2);
    server.replyJson("login/dologin", R"({"z":0,"x":"密码错误"})");
    PLLoginVC& screen = open();
    screen.pwdView()->nameF()->setText("tester01");
    screen.pwdView()->pwdF()->setText("wrong-pw");
    screen.pwdView()->doLogin();
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    // An entry is the message and the code joined by a bar. A refusal by the server reports 0
    // here; a reply that is no login reports 501 and a refused registration -8, as later tests
    // check.
    EXPECT_EQ(failures, std::vector<std::string> { "密码错误|0" });
    EXPECT_EQ(lastToast(*screen.loginView()), "密码错误");
    EXPECT_EQ(screen.progress()->superview(), nullptr);
    // Three seconds give a delayed close or a delayed next step time to show itself. The window
    // must still be open for another try, and the login style must still be the kept 2.
    advance(3);
    EXPECT_EQ(PLLoginVC::shown(), &screen);
    EXPECT_FALSE(success);
    EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2);
}

TEST_F(LoginWindowTest, RealNameFormFollowsTheLoginAndClosingItGoesOn)
{
    // frz decides whether the form can be left unverified. When true, the close button is hidden
    // and the commit button starts at 15; when false, the close button shows and the commit button
    // moves right to 157.5. Other tests send the flag as 1, 0 or "0", which are read as well.
    const struct {
        const char* name;
        const char* frz;
        bool closeShown;
        float commitLeft;
    } cases[] = {
        { "must verify", "true", false, 15 },
        { "may verify", "false", true, 157.5f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepAccount(1);
        replyPlainLogin(
            std::string(R"({"z":1,"b":"tester01","c":"pw123456","sid":"s9","d":"m","rz":1,"nrz":"0","frz":)") + c.frz
            + "}");
        success.reset();
        // The server's record runs on through both cases, so each case counts from its own
        // starting value.
        const size_t notices = requestsTo("Sdkmsg/getmsg");
        PLLoginVC& screen = open();
        // The form may exist without being on the card, so its superview is part of the condition.
        ASSERT_TRUE(stepUntil([&] { return screen.rzView() && screen.rzView()->superview(); }));
        PLLoginRzView& form = *screen.rzView();
        EXPECT_EQ(form.superview(), screen.loginView());
        EXPECT_EQ(form.closeBtn()->isHidden(), !c.closeShown);
        EXPECT_FLOAT_EQ(form.commitBtn()->frame().x, c.commitLeft);
        EXPECT_EQ(requestsTo("Sdkmsg/getmsg"), notices) << "the notice waits for the form";
        // Reward: the box address in the system browser, a web address only.
        SystemOpener::shared().clearOpenedURLs();
        // The address is read at each tap. The first has a scheme of its own and must not be
        // opened; the second is http and is the only one that reaches the system browser.
        ShareVale::sharedInstance().setIosWapBoxUrl("plbox://rw");
        form.doReceive();
        ShareVale::sharedInstance().setIosWapBoxUrl("http://127.0.0.1:9/box");
        form.doReceive();
        EXPECT_EQ(SystemOpener::shared().openedURLs(), std::vector<std::string> { "http://127.0.0.1:9/box" });
        form.nameF()->setText("张三");
        form.codeF()->setText("110101199001011234");
        // Called directly, so the close path runs even in the case that hides its button. Closing
        // has to empty the name and the identity number, take the form off the card and then let
        // the flow go on to the notice.
        form.doClose();
        EXPECT_EQ(form.nameF()->text(), "");
        EXPECT_EQ(form.codeF()->text(), "");
        EXPECT_EQ(form.superview(), nullptr);
        ASSERT_TRUE(waitForRequests("Sdkmsg/getmsg", notices + 1));
        ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
        PLLoginVC::dropShown();
    }
}

TEST_F(LoginWindowTest, RealNameSubmitChecksItsFieldsAndUpdatesTheLogin)
{
    keepAccount(1);
    // The login says that verification is a must (frz 1) and not yet done (nrz "0"). The check's
    // reply then has to overwrite both values, which is what the login data is tested for below.
    replyPlainLogin(R"({"z":1,"b":"tester01","c":"pw123456","sid":"s9","rz":1,"nrz":"0","frz":1})");
    server.replyJson("login/idcheck", R"({"z":1,"b":"认证成功","nrz":"3","lmit":90,"frz":"0"})");
    // Capturing starts before the window opens, so the last check covers everything logged over
    // the whole run, including the request that carries the identity number.
    LogCapture capture;
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return screen.rzView() && screen.rzView()->superview(); }));
    PLLoginRzView& form = *screen.rzView();
    // Both fields are empty, yet only the name is complained about; with the name filled, the
    // number is next. Neither attempt may reach the server.
    form.doCommit();
    EXPECT_EQ(lastToast(form), "请输入姓名");
    form.nameF()->setText("张三");
    form.doCommit();
    EXPECT_EQ(lastToast(form), "请输入身份证号");
    EXPECT_EQ(requestsTo("login/idcheck"), 0u);

    form.codeF()->setText("110101199001011234");
    form.doCommit();
    ASSERT_TRUE(runUntil([&] { return form.superview() == nullptr; }));
    EXPECT_EQ(form.nameF()->text(), "");
    EXPECT_EQ(form.codeF()->text(), "");
    EXPECT_EQ(ShareVale::sharedInstance().isRz(), "3");
    EXPECT_EQ(screen.loginData()->rzStatus, "3");
    EXPECT_FALSE(screen.loginData()->isMustRZ);
    // The reply holds the number 90, and the login data keeps it as text.
    EXPECT_EQ(screen.loginData()->lmitTime, "90");
    // A successful check hides the card until the next step, the notice or the list, brings it
    // back. The test of a late reply relies on this not happening a second time.
    EXPECT_TRUE(screen.loginView()->isHidden());
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    EXPECT_EQ(capture.text().find("110101199001011234"), std::string::npos);
}

// The form's block may take the form down with it (its screen closing): what
// the reply does after the block must not reach the form then.
TEST_F(LoginWindowTest, ARealNameFormTakenDownByItsBlockIsNotTouchedAfter)
{
    server.replyJson("login/idcheck", R"({"z":1,"b":"认证成功","nrz":"3","lmit":90,"frz":"0"})");
    std::string error;
    // The test holds the form itself, with no login window around it, so that the block can
    // destroy it. The holder is given a plain pointer to it.
    std::shared_ptr<PLLoginRzView> form = PLLoginRzView::viewFromXib(error);
    ASSERT_TRUE(form) << error;
    UIView holder(CGRect { 0, 0, 400, 300 });
    holder.addSubview(form.get());
    // The weak pointer is the only way to ask about the form later: after the reset, the shared
    // pointer is empty.
    const WeakPtr<UIView> formAlive = form->weakPtr();
    int blocks = 0;
    // Resetting here destroys the form while its own reply handler is still on the stack, so the
    // handler may not use its members once the block returns.
    form->setRzBlock([&] {
        ++blocks;
        form.reset();
    });
    form->nameF()->setText("张三");
    form->codeF()->setText("110101199001011234");
    form->doCommit();
    // Waits on the counter and not on the form, which is gone by the time the condition holds.
    ASSERT_TRUE(runUntil([&] { return blocks == 1; }));
    EXPECT_FALSE(formAlive);
    EXPECT_TRUE(holder.subviews().empty());
    EXPECT_EQ(ShareVale::sharedInstance().isRz(), "3");
}

// The form goes on once: closed while its submit is out, or submitted twice
// and answered twice, it asks for the notice once and leaves the list
// alone; the late success is still kept.
TEST_F(LoginWindowTest, TheRealNameFormGoesOnOnceWhenClosedOrSubmittedTwice)
{
    // The two replies differ in nrz (2 and 3) and lmit (60 and 90), so the stored values tell
    // which of them was taken in last.
    constexpr const char* late = R"({"z":1,"b":"认证成功","nrz":"2","lmit":60,"frz":"0"})";
    constexpr const char* prompt = R"({"z":1,"b":"认证成功","nrz":"3","lmit":90,"frz":"0"})";
    const struct {
        const char* how;
        bool closes;
    } cases[] = { { "submitted twice", false }, { "closed while out", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        keepAccount(1);
        replyPlainLogin(R"({"z":1,"b":"tester01","c":"pw123456","sid":"s9","d":"m","rz":1,"nrz":"0","frz":0})");
        // The first check's reply is held back until the stalls are released, and the second is
        // answered at once. The first submit is thereby overtaken, either by the second submit or
        // by the close button.
        ApiReply held = ApiReply::withJson(late);
        held.fault = ApiReply::Fault::Stall;
        server.reply("login/idcheck", held);
        server.replyJson("login/idcheck", prompt);
        const size_t notices = requestsTo("Sdkmsg/getmsg");
        const size_t lists = requestsTo("login/xiaohao");
        // All three counts are taken before the window opens, because the checks below ask for
        // exactly one more notice and one more list than at the start.
        const size_t checks = requestsTo("login/idcheck");
        PLLoginVC& screen = open();
        ASSERT_TRUE(stepUntil([&] { return screen.rzView() && screen.rzView()->superview(); }));
        PLLoginRzView& form = *screen.rzView();
        form.nameF()->setText("张三");
        form.codeF()->setText("110101199001011234");
        tapView(*form.commitBtn());
        ASSERT_TRUE(waitForRequests("login/idcheck", checks + 1));
        if (c.closes) {
            tapView(*form.closeBtn());
        } else {
            tapView(*form.commitBtn());
            // Both submits must be out before either is answered. The prompt reply then takes the
            // form down while the first submit is still waiting.
            ASSERT_TRUE(waitForRequests("login/idcheck", checks + 2));
            ASSERT_TRUE(runUntil([&] { return form.superview() == nullptr; }));
            EXPECT_EQ(ShareVale::sharedInstance().isRz(), "3");
        }
        ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
        EXPECT_EQ(requestsTo("Sdkmsg/getmsg"), notices + 1);

        // By now the list is on the card. The late reply may still update the stored values, but
        // it must not hide the card as an ordinary success does, nor start the notice and list
        // again.
        server.releaseStalls();
        ASSERT_TRUE(runUntil([] { return ShareVale::sharedInstance().isRz() == "2"; }));
        EXPECT_EQ(screen.loginData()->rzStatus, "2") << "the late success is kept";
        EXPECT_EQ(screen.loginData()->lmitTime, "60");
        EXPECT_FALSE(screen.loginView()->isHidden()) << "the list stays in view";
        EXPECT_EQ(screen.subNameView()->superview(), screen.loginView());
        EXPECT_EQ(form.superview(), nullptr);
        // Two seconds outlast the one second that the notice waits after a login, so a second
        // round started by the late reply would show up in the counts.
        advance(2);
        EXPECT_EQ(requestsTo("Sdkmsg/getmsg"), notices + 1);
        EXPECT_EQ(requestsTo("login/xiaohao"), lists + 1);
        EXPECT_EQ(screen.noticeVC(), nullptr);
        PLLoginVC::dropShown();
    }
}

TEST_F(LoginWindowTest, NoticeShowsWhenDueAndClosingItLeadsToTheList)
{
    // Status 1 shows the notice whatever its id; status 0 shows it only when the id is not the
    // kept 7. The id may come as a number or as text, and "07" counts as 7, so ids are not
    // compared letter by letter. A notice with null content is passed over even with status 1.
    const struct {
        const char* name;
        const char* data;
        bool shown;
    } cases[] = {
        { "status 1, the kept id", R"({"content":"维护公告","status":1,"id":7})", true },
        { "status 0, the kept id", R"({"content":"维护公告","status":0,"id":"7"})", false },
        { "status 0, the kept id as 07", R"({"content":"维护公告","status":0,"id":"07"})", false },
        { "status 0, a new id", R"({"content":"维护公告","status":0,"id":8})", true },
        { "status 1, null content", R"({"content":null,"status":1,"id":9})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepAccount(1);
        replyPlainLogin(plainLogin, std::string(R"({"code":1,"msg":"ok","data":)") + c.data + "}");
        PLLoginVC& screen = open();
        const size_t lists = requestsTo("login/xiaohao");
        // Either outcome ends the wait: the notice appears, or the list is asked for without one.
        // The assertion after it tells which happened, so a wrong outcome fails at once and not by
        // timeout.
        ASSERT_TRUE(stepUntil([&] { return screen.noticeVC() || requestsTo("login/xiaohao") > lists; }));
        ASSERT_EQ(screen.noticeVC() != nullptr, c.shown);
        if (c.shown) {
            PLNoticeVC& notice = *screen.noticeVC();
            ASSERT_TRUE(notice.textView());
            EXPECT_EQ(notice.textView()->text(), "维护公告");
            EXPECT_EQ(notice.view()->superview(), screen.view());
            EXPECT_TRUE(screen.loginView()->isHidden());
            // The list is asked for only after the notice is closed; while it is open the card
            // stays hidden and the count stays put.
            EXPECT_EQ(requestsTo("login/xiaohao"), lists);
            notice.doClose();
            EXPECT_EQ(notice.view()->superview(), nullptr);
            EXPECT_FALSE(screen.loginView()->isHidden());
        }
        ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
        PLLoginVC::dropShown();
    }
    // The new id is kept; the null notice's is not.
    EXPECT_EQ(ShareVale::sharedInstance().noticeId(), "7");
}

TEST_F(LoginWindowTest, ALongNoticeStartsUnderItsTitleAndScrollsInItsBox)
{
    std::string text;
    // The doubled backslash puts the two characters \n into the JSON text, and the parser turns
    // them into line breaks. A real line break inside a JSON string would make the reply invalid.
    for (int line = 1; line <= 40; ++line)
        text += "第" + std::to_string(line) + "条：本周维护期间，充值返利照常发放。\\n";
    keepAccount(1);
    replyPlainLogin(plainLogin, R"({"code":1,"msg":"ok","data":{"status":1,"id":7,"content":")" + text + "\"}}");
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return screen.noticeVC() != nullptr; }));
    PLNoticeVC& notice = *screen.noticeVC();
    UIScrollView* scroll = notice.scrollView();
    UITextView* textView = notice.textView();
    ASSERT_TRUE(scroll && textView);
    // Frames and positions are settled by layout, so this has to come before any rectangle is
    // converted to window coordinates.
    screen.view()->window()->layoutIfNeeded();
    const CGRect box = scroll->convertRectToWindow(scroll->bounds());
    // With content more than twice the height of the box there is real distance to scroll, which
    // the wheel check below needs. The text view is as tall as the content, so the outer scroll
    // view does the scrolling.
    EXPECT_GT(scroll->contentSize().height, box.height * 2) << "the whole text is in the content";
    EXPECT_EQ(textView->frame().height, scroll->contentSize().height);
    // The first line right under the title, not in the middle of the box.
    UIView* label = textView;
    // Goes down through the first child of each view until a label is found. A view without
    // children ends the walk with null, which the assertion catches.
    while (label && !dynamic_cast<UILabel*>(label))
        label = label->subviews().empty() ? nullptr : label->subviews().front();
    ASSERT_TRUE(label);
    const CGRect firstLine = label->convertRectToWindow({ 0, 0, 1, 1 });
    EXPECT_NEAR(box.y + textView->textContainerInset().top, firstLine.y, 1);

    // The event goes through the application at the centre of the box, so it must also find its
    // way to the right scroll view. A downward turn of -3 gives a positive offset, and the text's
    // top moves above the box.
    EXPECT_TRUE(UIApplication::sharedApplication().sendWheel(
        { box.x + box.width / 2, box.y + box.height / 2 }, { 0, -3 }, nullptr));
    EXPECT_GT(scroll->contentOffset().y, 0) << "the wheel scrolls the text";
    EXPECT_LT(textView->convertRectToWindow({ 0, 0, 1, 1 }).y, box.y);
    PLLoginVC::dropShown();
}

TEST_F(LoginWindowTest, SubAccountListFaultsAndARefusedChoice)
{
    keepAccount(1);
    replyPlainLogin(plainLogin, keptNotice, R"({"code":0,"msg":"暂无小号","data":[]})");
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return screen.subNameView() && lastToast(*screen.subNameView()) == "暂无小号"; }));
    PLSubView& list = *screen.subNameView();
    // A refused list shows its message and leaves no rows. The reply names no picture either, so
    // the icon is the placeholder, known by its side length.
    EXPECT_EQ(list.tableView()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(list.iconView()->image());
    EXPECT_EQ(list.iconView()->image()->width(), noPictureSide);

    // Names of 1 to 8 characters are sent; 9 or none are not.
    server.replyJson("login/addxiaohao", R"({"code":1,"msg":"ok","data":[
        {"nickname":"八个字的名字呀","username":"sub9","sign":"s9","login_time":"1","lasttime":0}]})");
    // The limit counts characters, not bytes: the first name is 8 characters and 24 bytes in UTF-8
    // and is sent; the second, at 9 characters, is not.
    const struct {
        const char* name;
        bool sent;
    } names[] = { { "八个字的名字呀呀", true }, { "九个字的名字呀呀呀", false }, { "", false } };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        const size_t before = requestsTo("login/addxiaohao");
        list.addSub();
        const UIAlertController* alert = alerts().topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "添加新小号");
        ASSERT_EQ(alert->textFields().size(), 1u);
        EXPECT_EQ(alert->textFields().front()->placeholder(), "名称不能超过8个字符");
        alert->textFields().front()->setText(n.name);
        ASSERT_TRUE(alerts().tapButton("确认"));
        if (n.sent) {
            ASSERT_TRUE(waitForRequests("login/addxiaohao", before + 1));
            EXPECT_EQ(lastRequestTo("login/addxiaohao")->jsonText("x"), n.name);
            // The list was refused and empty, so its single row can only have come from the reply
            // to the addition.
            ASSERT_TRUE(runUntil([&] { return list.dataSource().size() == 1; }));
        } else {
            EXPECT_EQ(lastToast(list), "请输入有效字符");
            ASSERT_TRUE(runUntilAnswered(runLoop));
            EXPECT_EQ(requestsTo("login/addxiaohao"), before);
        }
    }

    // A refused addition shows the server's reason over the login window,
    // not on the game's window under it.
    server.replyJson("login/addxiaohao", R"({"code":0,"msg":"小号数量已达上限"})");
    list.addSubNameWithName("新小号");
    ASSERT_TRUE(runUntil([&] { return lastToast(*screen.keyWindow()) == "小号数量已达上限"; }));
    EXPECT_EQ(lastToast(*window), "");

    // A refused choice: the alert, then back to the pages.
    server.replyJson("Index/adddllog", R"({"a":0,"b":"该小号已被封禁"})");
    // Leaves the chosen row to the server, which refuses it. The alert has to be confirmed first;
    // only then does the list leave the card and drop its rows, so that the next login starts from
    // an empty list.
    list.checkLoginDataWithModel(list.dataSource().front());
    ASSERT_TRUE(runUntil([&] { return alerts().topAlert() != nullptr; }));
    EXPECT_EQ(alerts().topAlert()->title(), "提示");
    EXPECT_EQ(alerts().topAlert()->message(), "该小号已被封禁");
    ASSERT_TRUE(alerts().tapButton("确定"));
    EXPECT_EQ(list.superview(), nullptr);
    EXPECT_TRUE(list.dataSource().empty());
    EXPECT_FALSE(screen.loginView()->isHidden());
    EXPECT_FALSE(success);
    EXPECT_EQ(PLLoginVC::shown(), &screen);
}

// A row tapped again once a choice is taken signs in nothing more: in the
// same turn as the choice's reply, or one frame later while the card drops.
// A choice whose request failed lets the player choose again.
TEST_F(LoginWindowTest, ASubAccountIsChosenOnceWhateverRowsAreTappedAfter)
{
    // In the first case the second tap lands before any frame has passed, and it also follows a
    // choice that failed. In the second the card is already dropping. Together they cover both
    // sides of the moment the choice is accepted.
    const struct {
        const char* when;
        bool failsFirst;
        int framesLater;
    } cases[] = { { "in the turn of the reply, after a failed choice", true, 0 }, { "a frame later", false, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        keepAccount(1);
        replyPlainLogin();
        // The former case leaves "sub1" here, and the wait below takes that very value as the sign
        // that the choice was accepted. Without the reset it would end too early.
        ShareVale::sharedInstance().setSubUserName(std::nullopt);
        // Replies are used in the order they are set: the reset connection for the first choice,
        // if wanted, then the held one, then a plain success. The last would answer a wrongly sent
        // extra choice, which would then show as a second success.
        if (c.failsFirst) {
            ApiReply failed;
            failed.fault = ApiReply::Fault::Reset;
            server.reply("Index/adddllog", failed);
        }
        ApiReply held = ApiReply::withJson(R"({"a":1,"b":"ok"})");
        held.fault = ApiReply::Fault::Stall;
        server.reply("Index/adddllog", held);
        server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
        const size_t requestsBefore = server.requests().size();
        successes = 0;
        PLLoginVC& screen = open();
        ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
        PLSubView& list = *screen.subNameView();
        list.tableView()->layoutIfNeeded();
        // Looks the cell up at each tap, so no reference is held to a cell that the table may have
        // replaced meanwhile.
        const auto row = [&](int64_t index) -> UIView& {
            return *list.tableView()->cellForRowAtIndexPath({ 0, index });
        };
        std::vector<std::string> expected;
        if (c.failsFirst) {
            // A choice lost on the way shows the server error and leaves the list in place. The
            // next tap must count again, so the guard against double choices has to be lifted on
            // failure.
            tapView(row(1));
            ASSERT_TRUE(runUntil([&] { return lastToast(list) == "服务器错误"; }));
            expected.push_back("sub2");
        }
        const size_t choices = requestsTo("Index/adddllog");
        tapView(row(0));
        expected.push_back("sub1");
        ASSERT_TRUE(waitForRequests("Index/adddllog", choices + 1));
        server.releaseStalls();
        // The turn the reply is taken in; with no frame to wait for, the second row is tapped in it.
        ASSERT_TRUE(runUntil([&] {
            // The condition doubles as the place to tap: it turns true in the turn that stores the
            // sub-account, and the second row is tapped right there. It returns true straight
            // after, so the tap happens once.
            if (ShareVale::sharedInstance().subUserName() != "sub1")
                return false;
            if (c.framesLater == 0)
                tapView(row(1));
            return true;
        }));
        if (c.framesLater > 0) {
            // One frame is 1/60 s, about 0.017 s, and the card takes 0.3 s to drop, so the list is
            // still on screen to be tapped.
            advance(c.framesLater / 60.0);
            tapView(row(1));
        }
        ASSERT_TRUE(stepUntil([] { return PLLoginVC::shown() == nullptr; }));
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(success->userName, "sub1");
        EXPECT_EQ(ShareVale::sharedInstance().subUserName(), "sub1");
        // Reads only the requests sent since this case began. With the failed choice first the
        // order must be sub2, sub1; otherwise sub1 alone. The tap on the second row after the
        // accepted choice would add one more sub2.
        const std::vector<ApiRequest> requests = server.requests();
        std::vector<std::string> sent;
        for (size_t index = requestsBefore; index < requests.size(); ++index) {
            if (requests[index].path == "Index/adddllog")
                sent.push_back(requests[index].field("xh").value_or("?"));
        }
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(LoginWindowTest, TheListShowsTheAccountPictureAndTakesTheListOfAnAddition)
{
    // A 6 × 6 green picture, the account's.
    std::vector<uint8_t> green(6 * 6 * 4, 0);
    // Four bytes a pixel: red, green, blue, alpha. Byte 1 is the green that the check on the shown
    // image reads back, and byte 3 makes the pixel opaque.
    for (size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 255;
        green[i + 3] = 255;
    }
    std::string png;
    // The encoder hands its output to the callback, which appends, so the result is whole however
    // many pieces it comes in. The last argument is the row length in bytes, 6 * 4 = 24.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &png, 6, 6, 4, green.data(), 6 * 4);
    server.image("images/head.png", png, "image/png");
    const std::string picture = server.baseURL() + "images/head.png";
    keepAccount(1);
    replyPlainLogin(plainLogin, keptNotice, R"({"code":1,"msg":"","headimage":")" + picture + R"(","data":[
        {"nickname":"小号一","username":"sub1","sign":"subsign1","login_time":"1700000100","lasttime":true}]})");
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    PLSubView& list = *screen.subNameView();
    // The address is noted on the image view as soon as the list is set up, before the picture
    // itself has arrived; the wait after it is for the pixels.
    EXPECT_EQ(WebImage::imageURL(*list.iconView()), picture);
    // Web pictures arrive on the main queue.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return list.iconView()->image() && list.iconView()->image()->width() == 6; }, 30))
        << "the picture replaces the placeholder";
    EXPECT_EQ(list.iconView()->image()->pixels()[1], 255);
    EXPECT_EQ(requestsTo("images/head.png"), 1u);

    // The server's list after an addition replaces the shown one, even when it is empty.
    server.replyJson("login/addxiaohao", R"({"code":1,"msg":"ok","data":[]})");
    // The list must hold one row first, or its being empty after the addition would prove nothing.
    ASSERT_EQ(list.dataSource().size(), 1u);
    list.addSubNameWithName("新小号");
    ASSERT_TRUE(waitForRequests("login/addxiaohao", 1));
    ASSERT_TRUE(runUntil([&] { return list.dataSource().empty(); }));
    EXPECT_EQ(list.tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(LoginWindowTest, RegistrationSavesAPictureWithoutThePasswordThenSignsIn)
{
    keepAccount(2);
    server.replyJson("login/oneRegister", R"({"z":1,"b":"auto7788"})");
    server.replyJson("login/register", R"({"z":1,"d":"注册成功","b":"auto7788","c":"secret99"})");
    // The login after the registration is refused on purpose: the test is about that request being
    // sent, and no further steps should follow it.
    server.replyJson("login/dologin", R"({"z":0,"x":"稍后再试"})");
    const std::filesystem::path album = folder.path() / "album";
    PhotoAlbum::shared().setFolder(album);
    PLLoginVC& screen = open();
    PLRandomLoginView& page = *screen.randomView();
    // The name is not typed but proposed by the server, in the reply to a request the window makes
    // on opening.
    ASSERT_TRUE(runUntil([&] { return page.nameF()->text() == "auto7788"; }));
    EXPECT_EQ(lastRequestTo("login/oneRegister")->jsonText("z"), ShareVale::sharedInstance().appID().value_or(""));
    page.pwdF()->setText("secret99");
    UIButton* eye = dynamic_cast<UIButton*>(page.findViewByIdentifier("randomEye"));
    ASSERT_TRUE(eye);
    // The password is made readable first. Its being masked after the registration is then the
    // work of the picture taking and not the field's starting state.
    page.showPwd(*eye);
    EXPECT_FALSE(page.pwdF()->isSecureTextEntry());
    page.protocolBtn()->setSelected(true);
    page.doLogin();
    // The file's existence marks the end of the picture step, so the checks below see the page as
    // it was pictured.
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(album / "IMG_1.png"); }));
    EXPECT_EQ(lastRequestTo("login/register")->jsonText("z"), "auto7788");
    // The picture shows the field masked: no label of the pictured tree holds the password.
    EXPECT_TRUE(page.pwdF()->isSecureTextEntry());
    // A lambda cannot call itself by name, so it is kept in a std::function. It returns at the
    // first label holding the password, anywhere under the given view.
    std::function<bool(UIView&)> showsPassword = [&](UIView& view) {
        if (auto* label = dynamic_cast<UILabel*>(&view); label && label->text().find("secret99") != std::string::npos)
            return true;
        for (UIView* child : view.subviews()) {
            if (showsPassword(*child))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(showsPassword(*screen.keyWindow()));
    // The password is masked, not erased: the login that follows still needs it.
    EXPECT_EQ(page.pwdF()->text(), "secret99");
    // Over the login screen, where the player sees it, not on the game's window under it.
    EXPECT_EQ(lastToast(*screen.view()), "注册成功，已截图");
    EXPECT_EQ(lastToast(*window), "");

    // With a picture saved, the login waits one second, which leaves the toast time to be seen. It
    // is checked from both sides, not yet at 0.9 s and sent at 1.0 s.
    advance(0.9);
    EXPECT_EQ(requestsTo("login/dologin"), 0u);
    advance(0.1);
    ASSERT_TRUE(waitForRequests("login/dologin", 1));
    EXPECT_EQ(lastRequestTo("login/dologin")->jsonText("z"), "auto7788");
    EXPECT_EQ(lastRequestTo("login/dologin")->jsonText("b"), "secret99");
}

TEST_F(LoginWindowTest, RegistrationWithoutAnAlbumSignsInAtOnce)
{
    keepAccount(2);
    server.replyJson("login/register", R"({"z":1,"b":"newuser1","c":"secret99"})");
    server.replyJson("login/dologin", R"({"z":0,"x":"稍后再试"})");
    PLLoginVC& screen = open();
    screen.doRegisterWithNamePwd("newuser1", "secret99");
    // No time is advanced before this wait: without a picture there is no second of delay, in
    // contrast to the test with an album.
    ASSERT_TRUE(waitForRequests("login/dologin", 1));
    EXPECT_EQ(lastRequestTo("login/dologin")->jsonText("z"), "newuser1");
    EXPECT_NE(lastToast(*screen.view()), "注册成功，已截图");
    EXPECT_NE(lastToast(*window), "注册成功，已截图");

    // A refused registration reports "-8".
    server.replyJson("login/register", R"({"z":0,"d":"账号已存在"})");
    screen.doRegisterWithNamePwd("newuser1", "secret99");
    // Searched for in the list and not compared as a whole, because the refused login from the
    // first half may have reported its own failure before it.
    ASSERT_TRUE(
        runUntil([&] { return std::find(failures.begin(), failures.end(), "账号已存在|-8") != failures.end(); }));
}

TEST_F(LoginWindowTest, RepliesReachingAClosedWindowDoNothing)
{
    keepAccount(1);
    replyPlainLogin();
    // The returned reference is not kept, since the window is dropped on the next line. The login
    // request is already out by then.
    open();
    PLLoginVC::dropShown();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    // Exactly one request shows that the login was really sent, so its reply did come back to a
    // window that no longer existed.
    EXPECT_EQ(requestsTo("login/dologin"), 1u);
    // Covers the one second after which a login asks for the notice. The timer must not have been
    // started by the late reply.
    advance(3);
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ(requestsTo("Sdkmsg/getmsg"), 0u);
    EXPECT_FALSE(success);
    EXPECT_TRUE(failures.empty());
}

TEST_F(LoginWindowTest, TheCardSpringsInPastItsPlaceAndDropsOutPastTheScreen)
{
    keepAccount(1);
    replyPlainLogin();
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    PLLoginVC& screen = open();
    UIView& card = *screen.loginView();
    // ty is the card's distance from its place: negative above it, positive below it. The card
    // starts one full cardOffset above.
    EXPECT_EQ(card.transform().ty, -PLLoginVC::cardOffset);
    // The spring of damping 0.6 pushed at 0.8 distances a second: past the
    // place at 0.15 s, back above it at 0.3 s, at rest at 0.5 s.
    advance(0.15);
    // Positive, so the card has already swung below its place; 0.15 s later it is slightly above
    // it again. These two signs tell a spring from a plain slide.
    EXPECT_NEAR(card.transform().ty, 53.2f, 1.0f);
    advance(0.15);
    EXPECT_NEAR(card.transform().ty, -3.6f, 1.0f);
    // Just past the end, whatever the clock's rounding.
    advance(0.201);
    EXPECT_EQ(card.transform().ty, 0);

    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    screen.subNameView()->didSelectRowAtIndexPath(*screen.subNameView()->tableView(), { 0, 0 });
    // The drop starts with the accepted choice (damping 0.75, no push, 0.3 s).
    ASSERT_TRUE(runUntil([] { return ShareVale::sharedInstance().subUserName() == "sub1"; }));
    EXPECT_EQ(card.transform().ty, 0);
    advance(0.15);
    EXPECT_NEAR(card.transform().ty, PLLoginVC::cardOffset + 16.9f, 1.0f);
    EXPECT_FALSE(success) << "reported once the card is down";
    // 0.15 + 0.151 = 0.301 s, just over the drop's 0.3 s. The extra thousandth keeps rounding from
    // leaving the card a hair short of its end, and the success must arrive with it.
    advance(0.151);
    EXPECT_EQ(card.transform().ty, PLLoginVC::cardOffset);
    ASSERT_TRUE(success);
    EXPECT_EQ(success->userName, "sub1");
}

TEST_F(LoginWindowTest, TheWindowDimsAsTheCardComesInAndClearsAsItCloses)
{
    keepAccount(1);
    replyPlainLogin();
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    PLLoginVC& screen = open();
    UIWindow& loginWindow = *screen.keyWindow();
    EXPECT_EQ(loginWindow.backgroundColor(), UIColor::clearColor()) << "the dimming starts clear";
    // Black at half alpha over 0.5 s.
    advance(0.25);
    // Halfway through the 0.5 s the alpha is half of the final 0.5, so 0.25. The colour is black
    // from the start; only its alpha moves.
    EXPECT_NEAR(loginWindow.backgroundColor().alpha, 0.25f, 0.01f);
    EXPECT_EQ(loginWindow.backgroundColor().red, 0);
    advance(0.251);
    EXPECT_EQ(loginWindow.backgroundColor(), PLLoginVC::dimColor);

    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    screen.subNameView()->didSelectRowAtIndexPath(*screen.subNameView()->tableView(), { 0, 0 });
    ASSERT_TRUE(runUntil([] { return ShareVale::sharedInstance().subUserName() == "sub1"; }));
    // The card drops (0.3 s), then the window clears over 0.3 s before it hides.
    advance(0.301);
    ASSERT_TRUE(success);
    // The success is out and the card is down, but the clearing has only just begun, so the window
    // is still dimmed in full. After half of the 0.3 s the alpha is 0.25.
    EXPECT_NEAR(loginWindow.backgroundColor().alpha, 0.5f, 0.01f);
    advance(0.15);
    EXPECT_NEAR(loginWindow.backgroundColor().alpha, 0.25f, 0.01f);
    EXPECT_FALSE(loginWindow.isHidden());
    EXPECT_EQ(PLLoginVC::shown(), &screen);
    // The window hides as the clearing ends and goes on the loop's next
    // turn: it is read only until then (it used to be read after it went).
    clock.advance(0.151);
    // The clock alone is moved, not the helper that also runs the loop, because the loop must be
    // stopped between hiding and destroying the window. With 0 as the limit it does not wait any
    // longer.
    ASSERT_TRUE(runLoop.runUntil([&] { return loginWindow.isHidden(); }, 0));
    EXPECT_EQ(loginWindow.backgroundColor(), UIColor::clearColor());
    // This turn destroys the window and the controller, so neither loginWindow nor screen may be
    // read after it.
    runLoop.runUntilIdle();
    EXPECT_EQ(PLLoginVC::shown(), nullptr);
}

TEST_F(LoginWindowTest, TheAgreementLinksPushTheAgreementPageOverTheLoginScreen)
{
    // Both pages carry their own link to the same agreement, so each is tried in a fresh window.
    for (const char* link : { "phoneAgreement", "randomAgreement" }) {
        SCOPED_TRACE(link);
        keepAccount(2);
        PLLoginVC& screen = open();
        auto* navigation = dynamic_cast<UINavigationController*>(screen.keyWindow()->rootViewController());
        // The login screen sits in a navigation controller with its bar hidden, which is what
        // allows the agreement page to be pushed over it.
        ASSERT_TRUE(navigation);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        auto* button = dynamic_cast<UIButton*>(screen.loginView()->findViewByIdentifier(link));
        ASSERT_TRUE(button);
        button->tap();
        auto* agreement = dynamic_cast<PLSuWebVC*>(navigation->topViewController());
        ASSERT_TRUE(agreement);
        EXPECT_EQ(agreement->name(), "用户协议");
        EXPECT_EQ(agreement->url(), server.baseURL() + "Agreement/xieyi");
        EXPECT_TRUE(agreement->isShowSuperVc());
        EXPECT_EQ(agreement->navigationItem().title(), "用户协议");
        EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the page shows its parent's bar";
        // Back pops to the login screen, which hides the bar again.
        agreement->goBack();
        // Gives the pop its time to finish; the top controller and the bar are read only after
        // that.
        advance(1);
        EXPECT_EQ(navigation->topViewController(), &screen);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        PLLoginVC::dropShown();
    }
}

TEST_F(LoginWindowTest, TheRealNameDetailsOpenTheWebPageOnTheForm)
{
    keepAccount(1);
    replyPlainLogin(R"({"z":1,"b":"tester01","c":"pw123456","sid":"s9","d":"m","rz":1,"nrz":"0","frz":false})");
    PLLoginVC& screen = open();
    ASSERT_TRUE(stepUntil([&] { return screen.rzView() && screen.rzView()->superview(); }));
    PLLoginRzView& form = *screen.rzView();
    // The page is made when the details are first asked for, so there is none yet.
    EXPECT_EQ(screen.webView(), nullptr);
    auto* details = dynamic_cast<UIButton*>(form.findViewByIdentifier("rzDetail"));
    ASSERT_TRUE(details);
    details->tap();
    PLLoginWebView* page = screen.webView();
    ASSERT_TRUE(page);
    // The page lies on the form and covers it exactly. The form stays on the card underneath, so
    // going back needs only to take the page away.
    EXPECT_EQ(page->superview(), &form);
    EXPECT_EQ(page->frame(), form.bounds());
    EXPECT_EQ(page->titleL()->text(), "防沉迷系统详情");
    EXPECT_EQ(page->url(), server.baseURL() + "Agreement/Information2");
    EXPECT_TRUE(page->moreBtn()->isHidden());
    // Back leaves the form as it was; the form's close still goes on to the list.
    dynamic_cast<UIButton*>(page->findViewByIdentifier("loginWebBack"))->tap();
    EXPECT_EQ(page->superview(), nullptr);
    EXPECT_EQ(form.superview(), screen.loginView());
    form.doClose();
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
}

TEST_F(LoginWindowTest, TheQuickLoginViewOpensTheBoxAppOrItsDownloadPage)
{
    ShareVale& values = ShareVale::sharedInstance();
    // The two values end up in different addresses: the game's 1088 in the one that opens the box
    // app, the channel's 77 in the download page's ag parameter.
    values.setGameID("1088");
    values.setChanelid("77");
    keepAccount(2);
    PLLoginVC& screen = open();
    PLQuickLoginView* quick = screen.quickLoginView();
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick, screen.quickLoginView()) << "made once";
    EXPECT_EQ(quick->frame(), (CGRect { 0, 0, 300, 270 }));
    EXPECT_EQ(quick->superview(), nullptr) << "placed on no page";
    const struct {
        bool boxInstalled;
        const char* opened;
    } cases[] = {
        { true, "plintobox://quickLogin&1088" },
        { false, "https://www.plinto.example/box/?ag=77" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        SystemOpener::shared().clearOpenedURLs();
        // Whether the box app counts as installed depends on its scheme being registered. With it
        // the app's own address is opened, without it the download page.
        SystemOpener::shared().setRegisteredSchemes(
            c.boxInstalled ? std::vector<std::string> { "plintobox" } : std::vector<std::string> {});
        auto* button = dynamic_cast<UIButton*>(quick->findViewByIdentifier("quickLogin"));
        ASSERT_TRUE(button);
        button->tap();
        EXPECT_EQ(SystemOpener::shared().openedURLs(), std::vector<std::string> { c.opened });
    }
    EXPECT_EQ(requestsTo("login/dologin"), 0u);

    // A download page that is not a web address (a build's setting) is not opened.
    PLLoginVC::dropShown();
    // The download page is part of the settings given at the start, so the SDK has to be stopped
    // and started again to change it. The window is dropped first.
    PLSdkContext::stop();
    PlatformSettings settings;
    settings.boxDownloadPage = "plbox://download";
    startSdk(settings);
    // The scheme is registered so that something could open the address. That nothing is opened is
    // then due to the address not being a web one, and not to a scheme nobody handles.
    SystemOpener::shared().setRegisteredSchemes({ "plbox" });
    SystemOpener::shared().clearOpenedURLs();
    std::string error;
    auto fallback = PLQuickLoginView::viewFromXib(error);
    ASSERT_TRUE(fallback) << error;
    fallback->quickBtn()->tap();
    EXPECT_TRUE(SystemOpener::shared().openedURLs().empty());
    // The opener is shared by the whole process, so the registered scheme is taken back for the
    // tests that follow.
    SystemOpener::shared().setRegisteredSchemes({});
}

// Replies that are not what they answer, are too large, or are not text.

// A logout's reply answered to a login used to sign the player in as an
// account named "退出成功" with no session.
TEST_F(LoginWindowTest, AReplyWithoutAnAccountAndASessionIsAFailedLogin)
{
    // Each reply claims success with z 1, so the flag alone must not be enough. An account and a
    // session are both required, each not empty, and the account no longer than a name may be: 300
    // characters are too many.
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        { "a logout's reply", R"({"z":1,"b":"退出成功"})" },
        { "no account", R"({"z":1,"sid":"s9","c":"pw"})" },
        { "an empty account", R"({"z":"1","b":"","sid":"s9"})" },
        { "an empty session", R"({"z":1,"b":"tester01","sid":""})" },
        { "an account longer than a name", R"({"z":1,"b":")" + std::string(300, 'n') + R"(","sid":"s9"})" },
    };
    keepAccount(2);
    // A session is planted beforehand, so the check can tell a kept value from one that a failed
    // login has cleared or overwritten.
    ShareVale::sharedInstance().setSid("kept-sid");
    PLLoginVC& screen = open();
    // One window takes all cases in turn, which also shows that a failed login leaves it ready for
    // another attempt. The failures are cleared each time, because the wait ends on the first
    // entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        server.replyJson("login/dologin", c.reply);
        screen.pwdLoginWithNamePwd("tester01", "pw123456");
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<std::string> { "服务器错误|501" });
        EXPECT_EQ(lastToast(*screen.loginView()), "服务器错误");
        EXPECT_EQ(screen.loginData(), nullptr);
        EXPECT_EQ(ShareVale::sharedInstance().userName(), "tester01");
        EXPECT_EQ(ShareVale::sharedInstance().sid(), "kept-sid");
        EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2);
    }
    // A real login reply still signs in.
    replyPlainLogin();
    screen.pwdLoginWithNamePwd("tester01", "pw123456");
    ASSERT_TRUE(runUntil([&] { return screen.loginData() != nullptr; }));
    EXPECT_EQ(ShareVale::sharedInstance().sid(), "s9");
}

// A sid too large for the keychain used to be written, and the keychain then
// refused to read its own file: every later sign-in lost its session.
TEST_F(LoginWindowTest, ASessionTooLargeToKeepFailsTheLoginAndTheNextSignInWorks)
{
    // Two limits fail at different points. 32 << 10 is 32,768 bytes: the reply is accepted, but
    // the session cannot be saved. 2 << 20 is 2,097,152 bytes: the reply itself is already
    // refused. The message tells which limit was met; the code is 501 in both.
    const struct {
        const char* name;
        size_t sidBytes;
        const char* failure;
    } cases[] = {
        { "larger than the keychain keeps", 32 << 10, "登录信息保存失败|501" },
        { "larger than a reply's text may be", 2 << 20, "服务器错误|501" },
    };
    keepAccount(2);
    PLLoginVC& screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        server.replyJson(
            "login/dologin", R"({"z":1,"b":"other02","c":"pw-other","sid":")" + std::string(c.sidBytes, 's') + R"("})");
        screen.pwdLoginWithNamePwd("other02", "pw-other");
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<std::string> { c.failure });
        EXPECT_EQ(screen.loginData(), nullptr);
        // Nothing of that login was kept.
        ShareVale& values = ShareVale::sharedInstance();
        // Name, password and session are kept together or not at all. The login was for other02,
        // so a tester01 beside its password would mean a half-written account.
        EXPECT_EQ(values.userName(), "tester01");
        EXPECT_EQ(values.passWord(), "pw123456");
        EXPECT_EQ(values.sid(), std::nullopt);
        // The file must stay within the size the keychain is willing to read, or the next sign-in
        // could not load it.
        EXPECT_LE(std::filesystem::file_size(PLSdkContext::current().keychain().file()), Keychain::maxFileBytes);
    }
    replyPlainLogin();
    screen.pwdLoginWithNamePwd("tester01", "pw123456");
    ASSERT_TRUE(runUntil([&] { return screen.loginData() != nullptr; }));
    EXPECT_EQ(ShareVale::sharedInstance().sid(), "s9");
    EXPECT_EQ(ShareVale::sharedInstance().passWord(), "pw123456");
}

// A damaged keychain file used to refuse every later write, so no sign-in
// could keep its session again.
TEST_F(LoginWindowTest, ADamagedKeychainIsMovedAsideAndTheNextSignInWorks)
{
    // Three ways for the file to be unusable: text that does not parse, valid JSON whose items are
    // not a list, and a file one byte over the limit.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        { "not JSON", "{\"items\":[" },
        { "the wrong shape", R"({"items":"none"})" },
        { "too large", std::string(Keychain::maxFileBytes + 1, ' ') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepAccount(2);
        const std::filesystem::path file = PLSdkContext::current().keychain().file();
        const std::filesystem::path aside = file.string() + ".damaged";
        // Clears the copy left by the former case, so the file found at the end was made in this
        // one.
        std::filesystem::remove(aside);
        // Written past the keychain, straight to its file, and after the account is set up, so the
        // damage is what the opening window and the sign-in meet.
        test::writeFile(file, c.content);
        PLLoginVC& screen = open();
        replyPlainLogin();
        screen.pwdLoginWithNamePwd("tester01", "pw123456");
        ASSERT_TRUE(runUntil([&] { return screen.loginData() != nullptr; }));
        EXPECT_EQ(ShareVale::sharedInstance().sid(), "s9");
        EXPECT_EQ(ShareVale::sharedInstance().passWord(), "pw123456");
        ASSERT_TRUE(std::filesystem::exists(aside));
        // The damaged content has to be preserved unchanged, and readable and writable by its
        // owner alone, since it may still hold passwords.
        EXPECT_EQ(test::readFile(aside), c.content);
        EXPECT_EQ(std::filesystem::status(aside).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        PLLoginVC::dropShown();
    }
}

// Texts of replies are cut before they are laid out, and a text longer than
// a reply may hold refuses the reply: a refusal of ten megabytes froze the
// game for half a minute in layout.
TEST_F(LoginWindowTest, LongTextsFromRepliesAreCutBeforeTheyAreShown)
{
    keepAccount(2);
    PLLoginVC& screen = open();
    // The cut counts characters, and the "…" is one of them: maxToastCharacters - 1 characters,
    // then the mark. Both long refusals are 60,000 bytes, but the Chinese one is only 20,000
    // characters of three bytes. 1 << 20 characters go over the reply's limit, so the message is
    // not cut but replaced by the server error.
    const struct {
        const char* name;
        std::string message;
        std::string toast;
    } cases[] = {
        { "a long refusal", std::string(60000, 'x'), std::string(maxToastCharacters - 1, 'x') + "…" },
        { "a long Chinese refusal",
            [] {
                std::string text;
                for (int i = 0; i < 20000; ++i)
                    text += "密";
                return text;
            }(),
            [] {
                std::string text;
                // Written as i + 1 < max, the loop adds one character fewer than the limit and
                // leaves room for the mark.
                for (size_t i = 0; i + 1 < maxToastCharacters; ++i)
                    text += "密";
                return text + "…";
            }() },
        { "a refusal longer than a reply may hold", std::string(1 << 20, 'x'), "服务器错误" },
        { "a short refusal", "密码错误", "密码错误" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        server.replyJson("login/dologin", R"({"z":0,"x":")" + c.message + R"("})");
        screen.pwdLoginWithNamePwd("tester01", "pw");
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_EQ(lastToast(*screen.loginView()), c.toast);
    }
    PLLoginVC::dropShown();

    // The notice is cut at its own length.
    keepAccount(1);
    std::string content;
    // Each round adds 5 characters in 15 bytes, so the loop stops at 60,000 bytes, which is 20,000
    // characters.
    while (content.size() < 60000)
        content += "维护公告。";
    replyPlainLogin(plainLogin, R"({"code":1,"msg":"ok","data":{"status":1,"id":8,"content":")" + content + R"("}})");
    PLLoginVC& second = open();
    ASSERT_TRUE(stepUntil([&] { return second.noticeVC() != nullptr; }));
    ASSERT_TRUE(second.noticeVC()->textView());
    const std::string shown = second.noticeVC()->textView()->text();
    // The notice goes through the same cutting as other texts but with its own limit. The two
    // checks after it make sure that a cut really took place, since an uncut text would also pass
    // this comparison if the limit were larger.
    EXPECT_EQ(shown, textForDisplay(content, maxNoticeCharacters));
    EXPECT_LT(shown.size(), content.size());
    EXPECT_TRUE(shown.ends_with("…"));
}

// Invalid UTF-8 and NULs in a reply used to reach the settings and the screen as they were.
TEST_F(LoginWindowTest, InvalidUtf8AndNulsAreMendedBeforeAnythingKeepsOrShowsThem)
{
    keepAccount(2);
    PLLoginVC& screen = open();
    // After 密 come FF, an escaped NUL, C0 AF and the first two bytes of a three-byte character.
    // FF, C0 and AF each become one replacement mark, the cut-off E7 A0 becomes one together, and
    // the NUL is dropped: four marks in all.
    server.replyJson("login/dologin", "{\"z\":0,\"x\":\"\xE5\xAF\x86\xFF\\u0000\xC0\xAF\xE7\xA0\"}");
    screen.pwdLoginWithNamePwd("tester01", "pw");
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(lastToast(*screen.loginView()), "密\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    // ED A0 80 encodes a surrogate and F4 90 80 80 a value past U+10FFFF, neither allowed in
    // UTF-8, so every byte becomes a mark: three in the name, four in the session. The literals
    // are split because a hex escape would otherwise take in the digits that follow it.
    replyPlainLogin("{\"z\":1,\"b\":\"tes\\u0000ter\xED\xA0\x80"
                    "01\",\"c\":\"pw\",\"sid\":\"s\xF4\x90\x80\x80"
                    "9\"}");
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    screen.pwdLoginWithNamePwd("tester01", "pw");
    ASSERT_TRUE(stepUntil([&] { return listShown(screen); }));
    EXPECT_EQ(ShareVale::sharedInstance().userName(),
        "tester\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
        "01");
    EXPECT_EQ(ShareVale::sharedInstance().sid(),
        "s\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
        "9");
    // The list shows the same mended name that was stored, so the screen and the settings cannot
    // disagree about the account.
    EXPECT_EQ(screen.subNameView()->nameL()->text(), ShareVale::sharedInstance().userName());
}

} // namespace
} // namespace vorel::test
