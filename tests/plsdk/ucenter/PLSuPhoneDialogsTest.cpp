// The phone dialogs of the home page against the loopback platform API:
// binding gives the page the masked phone and "绑定成功" and closes the dialog
// with its cover; the phone check counts characters (11 non-digits pass,
// non-ASCII text is never cut inside a character); a refused bind keeps the
// dialog and its fields. Unbinding asks for its code by account name with no
// number, sends "code", "username", "cpsId" and "appid", and never logs the
// code.
#include "platform/uikit/UILabel.h"
#include "plsdk/ucenter/PLSuBangView.h"
#include "plsdk/ucenter/PLSuJieView.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"
#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

class PLSuPhoneDialogsTest : public UcenterTest {
protected:
    // Opens the home page for an account with or without a phone, chosen by "ismobile"; the masked
    // "mobile" is in the reply either way. It returns void because the ASSERT macros need that.
    void open(bool bound)
    {
        server.replyJson(PLSuUserVC::homePath,
            std::string(R"({"a":1,"c":{"uinfo":{"user_login":"player8","ismobile":)") + (bound ? "1" : "0")
                + R"(,"mobile":"139****0001"},"coupon":{}}})");
        page = std::make_shared<PLSuUserVC>();
        push(page);
        ASSERT_TRUE(runUntilAnswered(runLoop));
        // A filled name shows that the home reply has been applied and not merely received, which
        // the dialogs need for their account name.
        ASSERT_FALSE(page->nameL()->text().empty());
    }
    void TearDown() override
    {
        // Drops the fixture's own reference to the page before the base class takes its part down.
        page.reset();
        UcenterTest::TearDown();
    }
    // Looked up afresh on each call, so a null result means that the cover is no longer in the
    // page's view tree.
    UIView* cover() const { return page->view()->findViewByIdentifier("PLSuUserVC.cover"); }
    size_t requestsTo(std::string_view path) const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }

    std::shared_ptr<PLSuUserVC> page;
};

TEST_F(PLSuPhoneDialogsTest, MaskedPhoneCountsCharacters)
{
    struct Case {
        const char* phone;
        const char* masked;
    };
    // Three UTF-16 units are kept, the next four become stars and the rest is kept, so 138 1234
    // 5678 gives 138****5678. In the emoji case the two units of the emoji are the third and
    // fourth; the mask takes the emoji together with "456" and leaves "12" and "78901". The
    // literal is split there because a hex escape would otherwise swallow the digits after it.
    const std::vector<Case> cases {
        { "13812345678", "138****5678" },
        { "一二三四五六七八九十壹", "一二三****八九十壹" },
        // An emoji across the third unit stays whole, on the kept side.
        { "12\xF0\x9F\x98\x80"
          "45678901",
            "12****78901" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(c.masked, PLSuBangView::maskedPhone(c.phone));
    }
}

TEST_F(PLSuPhoneDialogsTest, BindingShowsTheMaskedPhone)
{
    open(false);
    page->showBangView();
    // The same pointer is used to the end of the test, even after the dialog has closed and been
    // opened again.
    PLSuBangView* dialog = page->bangView();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(cover(), dialog->superview());

    // The code request: the entered number, no name, type "4".
    server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"已发送"})");
    dialog->numF()->setText("13812345678");
    dialog->codeButton()->tap();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_EQ(1u, requestsTo("Sdkhome/yzm"));
    // The toast has the dialog's own wording, not the "已发送" of the reply, and there is exactly
    // one.
    EXPECT_EQ(std::vector<std::string> { "验证码已发送" }, toastsOn(*dialog));
    const ApiRequest code = lastRequest();
    EXPECT_EQ("13812345678", code.field("sj"));
    EXPECT_EQ("", code.field("username"));
    EXPECT_EQ("4", code.field("type"));

    // The checks, over the dialog, in order; nothing is sent.
    struct Check {
        const char* phone;
        const char* code;
        const char* toast;
    };
    // Ten digits, twelve digits and an empty code: each case breaks one rule, so the toast names
    // the rule that stopped it. isOK() raises the toast itself.
    for (const Check& c : { Check { "1381234567", "1234", "请输入正确的手机号" },
             Check { "138123456789", "1234", "请输入正确的手机号" }, Check { "13812345678", "", "请输入验证码" } }) {
        SCOPED_TRACE(c.phone);
        dialog->numF()->setText(c.phone);
        dialog->codeF()->setText(c.code);
        EXPECT_FALSE(dialog->isOK());
        EXPECT_EQ(c.toast, lastToast(*dialog));
    }
    // Both have eleven characters. The Chinese one takes 33 bytes in UTF-8, so a check on the byte
    // length would turn it away.
    for (const char* phone : { "abcdefghijk", "一二三四五六七八九十壹" }) {
        dialog->numF()->setText(phone);
        dialog->codeF()->setText("1234");
        EXPECT_TRUE(dialog->isOK()) << phone << ": the server decides";
    }

    // Refused: the server's message over the dialog, which stays with its fields.
    server.replyJson(PLSuBangView::bindPath, R"({"a":0,"b":"验证码错误"})");
    // The fields are filled again because the loop above left other text in them.
    dialog->numF()->setText("13812345678");
    dialog->codeF()->setText("2468");
    dialog->doCommit();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ("验证码错误", lastToast(*dialog));
    EXPECT_EQ(cover(), dialog->superview());
    EXPECT_EQ("13812345678", dialog->numF()->text());
    EXPECT_EQ("2468", dialog->codeF()->text());
    EXPECT_FALSE(page->isBang());

    // The success mark is a string here and was a number in the code reply; both must count as
    // success. The second commit types nothing, so it also relies on the refused one having kept
    // the fields.
    server.replyJson(PLSuBangView::bindPath, R"({"a":"1","b":"ok"})");
    dialog->doCommit();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_TRUE(page->isBang());
    const ApiRequest bind = lastRequest();
    EXPECT_EQ("Sdkhome/bdtel", bind.path);
    EXPECT_EQ("player8", bind.jsonText("username"));
    EXPECT_EQ("13812345678", bind.jsonText("tel"));
    EXPECT_EQ("2468", bind.jsonText("newcode"));
    EXPECT_EQ("c3", bind.jsonText("cpsId"));
    EXPECT_EQ("a7", bind.jsonText("appid"));
    // The reply brings no number, so the page must mask the one that was typed; the home reply had
    // 139****0001.
    EXPECT_EQ("138****5678", page->mobileL()->text());
    EXPECT_EQ("更换手机号", page->mobileTitleL()->text());
    // The dialog has closed by now, so this message is looked for over the page, while the
    // refusals were shown over the dialog.
    EXPECT_EQ("绑定成功", toastOver(*page->view()));
    EXPECT_EQ(nullptr, cover());
    EXPECT_EQ("", dialog->numF()->text()) << "closing empties the fields";
    EXPECT_EQ("", dialog->codeF()->text());

    // Failed: "服务器错误" over the dialog.
    page->setIsBang(false);
    // showBangView() picks the dialog by the bound state, which is why the flag is cleared first:
    // a bound page would open the unbinding dialog.
    page->showBangView();
    dialog->numF()->setText("13812345678");
    dialog->codeF()->setText("1357");
    // An error status with a body that is no JSON, so there is no server message to show and the
    // fixed text has to be used.
    server.reply(PLSuBangView::bindPath, ApiReply::raw("down", 502));
    dialog->doCommit();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ("服务器错误", lastToast(*dialog));
    EXPECT_EQ(cover(), dialog->superview());
}

TEST_F(PLSuPhoneDialogsTest, UnbindingSendsTheAccountAndNoNumber)
{
    // Capturing starts before the page opens, so the search at the end covers the log of the whole
    // flow.
    LogCapture capture;
    open(true);
    // The same call as in the binding test; with a bound account it opens the unbinding dialog.
    page->showBangView();
    PLSuJieView* dialog = page->jieView();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(cover(), dialog->superview());

    server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"已发送"})");
    dialog->codeButton()->tap();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_EQ(1u, requestsTo("Sdkhome/yzm"));
    EXPECT_EQ(std::vector<std::string> { "验证码已发送" }, toastsOn(*dialog));
    const ApiRequest code = lastRequest();
    EXPECT_EQ("", code.field("sj"));
    EXPECT_EQ("player8", code.field("username"));
    EXPECT_EQ("7", code.field("type"));

    // No code has been entered yet, so the commit must stop at the toast and send nothing.
    dialog->doCommit();
    EXPECT_EQ("请输入验证码", lastToast(*dialog));
    EXPECT_EQ(0u, requestsTo(PLSuJieView::unbindPath));

    server.replyJson(PLSuJieView::unbindPath, R"({"a":0,"b":"验证码已过期"})");
    dialog->codeF()->setText("864209");
    dialog->doCommit();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    EXPECT_EQ("验证码已过期", lastToast(*dialog));
    EXPECT_EQ("864209", dialog->codeF()->text());
    EXPECT_TRUE(page->isBang());

    // The reply carries a full phone number, which gives the log check at the end something that
    // could have leaked. Success again comes from the code kept after the refusal.
    server.replyJson(PLSuJieView::unbindPath, R"({"a":1,"b":"ok","mobile":"13900000001"})");
    dialog->doCommit();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_FALSE(page->isBang());
    const ApiRequest unbind = lastRequest();
    EXPECT_EQ("Sdkhome/jiebang", unbind.path);
    ASSERT_TRUE(unbind.json && unbind.json->IsObject());
    // The names are collected and sorted so that the order in the body does not matter. Comparing
    // the complete set proves that no phone key is sent along.
    std::vector<std::string> keys;
    for (const auto& member : unbind.json->GetObject())
        keys.emplace_back(member.name.GetString());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<std::string> { "appid", "code", "cpsId", "username" }), keys);
    EXPECT_EQ("864209", unbind.jsonText("code"));
    EXPECT_EQ("player8", unbind.jsonText("username"));
    EXPECT_EQ("c3", unbind.jsonText("cpsId"));
    EXPECT_EQ("a7", unbind.jsonText("appid"));
    EXPECT_EQ("解绑成功", toastOver(*page->view()));
    // The page returns to the texts of an account without a phone, and the cover goes with the
    // dialog.
    EXPECT_EQ("去绑定", page->mobileL()->text());
    EXPECT_EQ("手机绑定", page->mobileTitleL()->text());
    EXPECT_EQ(nullptr, cover());
    EXPECT_EQ("", dialog->codeF()->text());
    EXPECT_EQ(std::string::npos, capture.text().find("864209")) << "codes stay out of the log";
    EXPECT_EQ(std::string::npos, capture.text().find("13900000001")) << "so do phones";
}

} // namespace
} // namespace vorel::test
