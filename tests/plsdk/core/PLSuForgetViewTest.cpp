// The reset-password dialog from its layout file and the SMS-code button it
// shares with the other code dialogs, against the loopback platform server:
// the code request's fields, the count-down from "剩余30秒" one second at a
// time on the manual clock to "重新获取", a failure's title, two quick taps
// sending two requests; the order of the field checks, the reset's keys, a
// success closing half a second after the server's message (cover and all),
// a refusal staying open; the return key and the eye button.
#include "plsdk/core/PLSuForgetView.h"
#include "platform/uikit/UILabel.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/HelperScreen.h"
#include "tests/plsdk/core/Toasts.h"
#include "tests/support/LogCapture.h"

#include <cstdio>

namespace vorel::test {
namespace {

// The dialog sits in a cover view inside the window, as it does on a real screen, so that tests
// can tell closing the dialog from closing the cover too.
class PLSuForgetViewTest : public HelperScreenTest {
protected:
    void SetUp() override
    {
        startScreen(375, 667);
        // The layout must be in the test's bundle before viewFromXib loads it; without it there is
        // no dialog, and the assertion below prints the reason.
        std::filesystem::copy_file(std::filesystem::path(VOREL_SDK_RESOURCES) / "PLSuForgetView.json",
            bundle() / "PLSDK.bundle" / "PLSuForgetView.json");
        std::string error;
        dialog = PLSuForgetView::viewFromXib(error);
        ASSERT_TRUE(dialog) << error;
        cover.addSubview(dialog.get());
        window->addSubview(&cover);
    }
    void TearDown() override
    {
        // Let go before the base takes down the screen and the SDK the dialog works with.
        dialog.reset();
        HelperScreenTest::TearDown();
    }

    bool waitForToast(const std::string& text)
    {
        // Looks only at the latest toast. A text already showing satisfies it at once, so cases
        // that run one after another on the same dialog need different messages.
        return runUntil([&] { return lastToast(*dialog) == text; });
    }
    void fill(const std::string& phone, const std::string& password, const std::string& code)
    {
        dialog->numF()->setText(phone);
        dialog->pwdF()->setText(password);
        dialog->codeF()->setText(code);
    }
    size_t requestsTo(std::string_view path) const
    {
        size_t count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }

    std::shared_ptr<PLSuForgetView> dialog;
    UIView cover { CGRect { 0, 0, 375, 667 } };
};

std::string secondsLeft(int seconds)
{
    char text[32];
    // The fixed text takes 9 bytes in UTF-8 and an int at most 11 more, so with the final zero 21
    // of the 32 bytes are the most that can be used.
    std::snprintf(text, sizeof text, "剩余%d秒", seconds);
    return text;
}

TEST_F(PLSuForgetViewTest, CodeButtonCountsDownThirtySeconds)
{
    server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"发送成功"})");
    PLSmsCodeButton& button = *dialog->codeButton();
    EXPECT_EQ(button.title(), "获取验证码");
    dialog->numF()->setText("13912345678");
    button.tap();
    EXPECT_TRUE(button.isEnabled()) << "enabled while the request is under way";
    // The toast is the dialog's own text, not the server's "发送成功".
    ASSERT_TRUE(waitForToast("验证码已发送"));
    const ApiRequest request = server.requests().back();
    EXPECT_EQ(request.path, "Sdkhome/yzm");
    EXPECT_EQ(request.field("sj"), "13912345678");
    EXPECT_EQ(request.field("username"), "");
    EXPECT_EQ(request.field("type"), "5");
    // The count-down starts with the successful reply, not with the tap, and only now is the
    // button disabled.
    EXPECT_EQ(button.title(), secondsLeft(30));
    EXPECT_FALSE(button.isEnabled());
    // 29 steps lead from 30 down to 1; the thirtieth second, after the dialog is closed, ends the
    // count-down and enables the button.
    for (int left = 29; left >= 1; --left) {
        advance(1);
        ASSERT_EQ(button.title(), secondsLeft(left));
        ASSERT_FALSE(button.isEnabled());
    }
    // Hidden, the dialog does not stop the count-down.
    dialog->doClose();
    advance(1);
    EXPECT_EQ(button.title(), "重新获取");
    EXPECT_TRUE(button.isEnabled());
    // More time changes nothing: the count-down has ended and does not run on below zero.
    advance(5);
    EXPECT_EQ(button.title(), "重新获取");

    // The next tap asks again.
    button.tap();
    EXPECT_TRUE(runUntil([&] { return requestsTo("Sdkhome/yzm") == 2; }));
}

TEST_F(PLSuForgetViewTest, CodeFailureTitlesItGetCodeAgain)
{
    // The body says success, so only the status 500 can make this a failure.
    ApiReply serverError = ApiReply::withJson(R"({"a":1})");
    serverError.status = 500;
    const struct {
        const char* name;
        ApiReply reply;
        const char* toast;
    } cases[] = {
        { "refused", ApiReply::withJson(R"({"a":"0","b":"该手机号未绑定"})"), "该手机号未绑定" },
        { "500", serverError, "服务器错误" },
    };
    PLSmsCodeButton& button = *dialog->codeButton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A title the button does not use itself, so that the check below proves the failure set
        // it and not that it was left over.
        button.setTitle("something else");
        server.reply("Sdkhome/yzm", c.reply);
        // The phone field is empty in this test and the request goes out all the same: the button
        // leaves judging the number to the server.
        button.tap();
        ASSERT_TRUE(waitForToast(c.toast));
        EXPECT_EQ(button.title(), "获取验证码");
        EXPECT_TRUE(button.isEnabled());
        EXPECT_FALSE(button.isCountingDown());
    }
}

TEST_F(PLSuForgetViewTest, TwoQuickTapsSendTwoRequests)
{
    server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"ok"})");
    dialog->numF()->setText("13912345678");
    dialog->codeButton()->tap();
    // Tapped again before the run loop turns. The button is disabled only once a code was sent, so
    // the second tap counts too.
    dialog->codeButton()->tap();
    EXPECT_TRUE(runUntil([&] { return requestsTo("Sdkhome/yzm") == 2; }));
}

TEST_F(PLSuForgetViewTest, FieldsAreCheckedInOrderBeforeAnythingIsSent)
{
    // Phone, then password, then code; the first that fails gives the toast, so the row with all
    // three wrong complains about the phone. Length is counted in characters: the eleven Chinese
    // ones take 33 bytes but pass as 11, and that row fails on its password.
    const struct {
        const char* phone;
        const char* password;
        const char* code;
        const char* toast;
    } cases[] = {
        { "1381234567", "123456", "1234", "请输入正确的手机号" },
        { "138123456789", "123456", "1234", "请输入正确的手机号" },
        { "1381234567", "12345", "", "请输入正确的手机号" },
        { "一二三四五六七八九十壹", "12345", "1234", "密码不少于6位" },
        { "13812345678", "", "", "密码不少于6位" },
        { "13812345678", "123456", "", "请输入验证码" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + " / " + c.password + " / " + c.code);
        fill(c.phone, c.password, c.code);
        // isOK shows the toast itself, and doCommit runs into the same check before sending.
        EXPECT_FALSE(dialog->isOK());
        EXPECT_EQ(lastToast(*dialog), c.toast);
        dialog->doCommit();
        EXPECT_EQ(lastToast(*dialog), c.toast);
    }
    // Any 11 characters pass; the first request to arrive is this one.
    server.replyJson("Sdkhome/forgetpassword", R"({"a":0,"b":"验证码错误"})");
    fill("abcdefghijk", "new-pass-77", "9876");
    dialog->doCommit();
    ASSERT_TRUE(waitForToast("验证码错误"));
    // The server's first and only request, which shows that none of the six commits above sent
    // anything.
    ASSERT_EQ(server.requests().size(), 1u);
    const ApiRequest request = server.requests().front();
    EXPECT_EQ(request.path, "Sdkhome/forgetpassword");
    ASSERT_TRUE(request.json);
    // Exactly the three keys checked below; an added one would fail here.
    EXPECT_EQ(request.json->MemberCount(), 3u);
    EXPECT_EQ(request.jsonText("phone"), "abcdefghijk");
    EXPECT_EQ(request.jsonText("yzm"), "9876");
    EXPECT_EQ(request.jsonText("password"), "new-pass-77");
}

TEST_F(PLSuForgetViewTest, SuccessClosesHalfASecondAfterTheMessage)
{
    ShareVale::sharedInstance().setUserName(std::string("signed-in"));
    // With this set, closing removes the cover as well as the dialog.
    dialog->setIsShowCover(true);
    server.replyJson("Sdkhome/forgetpassword", R"({"a":1,"b":"密码修改成功"})");
    fill("13812345678", "brand-new-pw", "1234");
    // Started before the commit so that both the sending and the reply fall into the captured
    // text.
    LogCapture log;
    dialog->doCommit();
    ASSERT_TRUE(waitForToast("密码修改成功"));
    // At 0.4 seconds the dialog is still there with its fields filled; the further 0.1 makes up
    // the half second.
    advance(0.4);
    EXPECT_EQ(dialog->superview(), &cover);
    EXPECT_EQ(dialog->numF()->text(), "13812345678");
    advance(0.1);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(cover.superview(), nullptr) << "the cover goes with it";
    EXPECT_EQ(dialog->numF()->text(), "");
    EXPECT_EQ(dialog->pwdF()->text(), "");
    EXPECT_EQ(dialog->codeF()->text(), "");
    // The new password is neither kept nor logged, and the account stays.
    EXPECT_EQ(ShareVale::sharedInstance().passWord(), std::nullopt);
    EXPECT_EQ(ShareVale::sharedInstance().userName(), "signed-in");
    EXPECT_EQ(log.text().find("brand-new-pw"), std::string::npos);
}

TEST_F(PLSuForgetViewTest, RefusalOrFailureStaysOpen)
{
    // Again a body that reads as success under a failing status; if the status were ignored, the
    // dialog would close.
    ApiReply serverError = ApiReply::withJson(R"({"a":1,"b":"ok"})");
    serverError.status = 502;
    // The "2" sent as text shows that a refusal need not be 0, nor a number.
    const struct {
        const char* name;
        ApiReply reply;
        const char* toast;
    } cases[] = {
        { "refused", ApiReply::withJson(R"({"a":0,"b":"验证码错误"})"), "验证码错误" },
        { "status as text", ApiReply::withJson(R"({"a":"2","b":"手机号未注册"})"), "手机号未注册" },
        { "502", serverError, "服务器错误" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply("Sdkhome/forgetpassword", c.reply);
        fill("13812345678", "brand-new-pw", "1234");
        dialog->doCommit();
        ASSERT_TRUE(waitForToast(c.toast));
        // Well past the half second after which a success closes, so a close that was only delayed
        // would be noticed.
        advance(3);
        EXPECT_EQ(dialog->superview(), &cover);
        EXPECT_EQ(dialog->numF()->text(), "13812345678");
        EXPECT_EQ(dialog->pwdF()->text(), "brand-new-pw");
    }
}

TEST_F(PLSuForgetViewTest, ReturnKeyMovesOnAndTheEyeShowsThePassword)
{
    dialog->numF()->becomeFirstResponder();
    // Return moves the focus from phone to password to code, and from the last field to none.
    dialog->numF()->pressReturn();
    EXPECT_TRUE(dialog->pwdF()->isFirstResponder());
    dialog->pwdF()->pressReturn();
    EXPECT_TRUE(dialog->codeF()->isFirstResponder());
    dialog->codeF()->pressReturn();
    EXPECT_EQ(UITextInputView::firstResponder(), nullptr);

    // Found by its identifier in the layout file; the cast gives null if that name is missing or
    // is not a button.
    UIButton* eye = dynamic_cast<UIButton*>(dialog->findViewByIdentifier("forgetEye"));
    ASSERT_TRUE(eye);
    EXPECT_TRUE(dialog->pwdF()->isSecureTextEntry());
    eye->tap();
    // The selected state goes with the visible password: each tap flips both, and the second
    // brings the hidden text back.
    EXPECT_TRUE(eye->isSelected());
    EXPECT_FALSE(dialog->pwdF()->isSecureTextEntry());
    eye->tap();
    EXPECT_TRUE(dialog->pwdF()->isSecureTextEntry());
}

} // namespace
} // namespace vorel::test
