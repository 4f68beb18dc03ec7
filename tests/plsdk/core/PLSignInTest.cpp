// The sign-in flow without a screen, against the loopback platform API: what
// a login keeps and what a failed or wrong-shaped one leaves, the order in
// which the screen and the game hear of it, the registration's login, the
// notice's due check, and the outcome.
#include "plsdk/core/PLSignIn.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

namespace vorel::test {
namespace {

// The fixture is the screen's observer and also supplies the game's callbacks. Both write into the
// one list heard, so the order between the two sides can be checked, not just that each was told.
class PLSignInTest : public PlatformSdkTest, public PLSignIn::Observer {
protected:
    void SetUp() override
    {
        // The SDK has to run before the flow is made and used; the callbacks capture this, so the
        // flow must not outlive the fixture.
        startSdk();
        signIn = std::make_unique<PLSignIn>(
            *this,
            [this](const std::string& loginTime, const std::string& userName, const std::string& sign,
                const std::string& rzStatus) {
                heard.push_back("success " + loginTime + " " + userName + " " + sign + " " + rzStatus);
            },
            [this](const std::string& message, const std::string& code) {
                heard.push_back("failed " + message + " " + code);
            });
    }
    void TearDown() override { signIn.reset(); }

    void signInDidSucceed() override { heard.push_back("signed in"); }
    void signInDidFail(const std::string& message) override { heard.push_back("toast " + message); }
    void accountDidRegister() override { heard.push_back("registered"); }
    void noticeDidArrive(const std::optional<std::string>& content) override
    {
        // "notice -" means that the check succeeded but nothing is due; a failed check is the
        // separate "no notice".
        heard.push_back("notice " + content.value_or("-"));
    }
    void noticeDidFail() override { heard.push_back("no notice"); }

    // Copies, in order of arrival, so a result does not change when later requests come in.
    std::vector<ApiRequest> requestsTo(const std::string& path) const
    {
        std::vector<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }
    bool settled(size_t count)
    {
        // Counts everything heard since the list was last cleared, not just new entries: after one
        // event, waiting for the next means settled(2).
        return runUntil([&] { return heard.size() >= count; });
    }

    std::unique_ptr<PLSignIn> signIn;
    std::vector<std::string> heard;
};

TEST_F(PLSignInTest, ALoginKeepsItsSecretsAndAccountThenTellsTheScreen)
{
    server.replyJson("login/dologin", R"({"z":1,"b":"user8","sid":"s1","isck":"1","rz":"1","nrz":"2"})");
    signIn->pwdLoginWithNamePwd("user8", "typed-pw");
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(heard, std::vector<std::string> { "signed in" });
    ShareVale& values = ShareVale::sharedInstance();
    // A reply without the password keeps the typed one.
    EXPECT_EQ(values.passWord(), "typed-pw");
    EXPECT_EQ(values.userName(), "user8");
    EXPECT_EQ(values.loginStyle(), 1);
    ASSERT_TRUE(signIn->loginData());
    EXPECT_TRUE(signIn->needsRealName());
    EXPECT_TRUE(signIn->canLogInAutomatically());

    // The outcome, after the sub-account choice.
    PLSubViewModel sub;
    sub.username = "小号-2";
    signIn->chooseSubAccount(sub);
    // The real-name value told to the game and kept is "2", the reply's "nrz", and not the "1" of
    // its "rz".
    signIn->succeed("t9", "小号-2", "sig", signIn->loginData());
    EXPECT_EQ(values.subUserName(), "小号-2");
    EXPECT_EQ(values.isRz(), "2");
    EXPECT_EQ(heard.back(), "success t9 小号-2 sig 2");
}

TEST_F(PLSignInTest, AFailedOrWrongShapedLoginKeepsNothingAndTellsTheScreenFirst)
{
    const struct {
        const char* reply;
        // Null where the exact text is not pinned down; then only the "failed " prefix is checked.
        const char* heard;
    } cases[] = {
        { R"({"z":0,"x":"密码错误"})", "failed 密码错误 0" },
        // A logout's reply is no login.
        { R"({"z":1,"x":"退出成功"})", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        heard.clear();
        server.replyJson("login/dologin", c.reply);
        signIn->pwdLoginWithNamePwd("user8", "pw");
        // A failure gives two entries, the screen's toast and then the game's callback; waiting
        // for just one could leave heard[1] missing.
        ASSERT_TRUE(settled(2));
        EXPECT_EQ(heard[0].rfind("toast ", 0), 0u);
        EXPECT_EQ(heard[1].rfind("failed ", 0), 0u);
        if (c.heard) {
            EXPECT_EQ(heard[1], c.heard);
        }
        // No name may be kept even for the second reply, whose "z" of 1 looks like success but
        // which lacks the account.
        EXPECT_EQ(ShareVale::sharedInstance().userName(), std::nullopt);
        EXPECT_FALSE(signIn->loginData());
        EXPECT_FALSE(signIn->canLogInAutomatically());
    }
}

TEST_F(PLSignInTest, ARegisteredAccountSignsInWithItsOwnNameAndPassword)
{
    server.replyJson("login/register", R"({"z":1,"d":"注册成功","b":"newuser1","c":"secret99"})");
    signIn->doRegisterWithNamePwd("newuser1", "secret99");
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(heard, std::vector<std::string> { "registered" });
    // Registering does not log in by itself; the login goes out only when logInWithNewAccount is
    // called, with the name and password from the registration.
    EXPECT_TRUE(requestsTo("login/dologin").empty());

    server.replyJson("login/dologin", R"({"z":1,"b":"newuser1","sid":"s7"})");
    signIn->logInWithNewAccount();
    ASSERT_TRUE(settled(2));
    const auto logins = requestsTo("login/dologin");
    ASSERT_EQ(logins.size(), 1u);
    // In the request "z" is the name and "b" the password, while in the reply "b" is the name.
    EXPECT_EQ(logins[0].jsonText("z"), "newuser1");
    EXPECT_EQ(logins[0].jsonText("b"), "secret99");

    server.replyJson("login/register", R"({"z":0,"d":"账号已存在"})");
    signIn->doRegisterWithNamePwd("newuser1", "x");
    // The list is not cleared in this test: "registered" and "signed in" are followed by the
    // refusal's two entries, so the game's is at index 3.
    ASSERT_TRUE(settled(4));
    EXPECT_EQ(heard[3], "failed 账号已存在 -8");
}

TEST_F(PLSignInTest, ANoticeIsDueWhenTheServerInsistsOrItIsNew)
{
    // With status 0 a notice is due only if its id differs from the kept one. "07" and "7" count
    // as the same id and the kept text stays as it was, while "a" and "b" differ although neither
    // is a number. Status 1 shows it even when the id is known. Empty content is never due, and
    // its id 8 is not kept.
    const struct {
        const char* kept;
        const char* reply;
        const char* heard;
        const char* keptAfter;
    } cases[] = {
        { nullptr, R"({"code":1,"data":{"content":"维护公告","status":0,"id":"7"}})", "notice 维护公告", "7" },
        { "7", R"({"code":1,"data":{"content":"维护公告","status":0,"id":"7"}})", "notice -", "7" },
        { "07", R"({"code":1,"data":{"content":"维护公告","status":0,"id":"7"}})", "notice -", "07" },
        { "7", R"({"code":1,"data":{"content":"维护公告","status":1,"id":"7"}})", "notice 维护公告", "7" },
        { "7", R"({"code":1,"data":{"content":"","status":1,"id":"8"}})", "notice -", "7" },
        { "a", R"({"code":1,"data":{"content":"新公告","status":0,"id":"b"}})", "notice 新公告", "b" },
        { "7", R"({"code":0,"msg":"none"})", "no notice", "7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        heard.clear();
        ShareVale& values = ShareVale::sharedInstance();
        // Set for every case, null clearing it, because the previous case may have stored an id.
        values.setNoticeId(c.kept ? std::optional<std::string_view>(c.kept) : std::nullopt);
        server.replyJson("Sdkmsg/getmsg", c.reply);
        signIn->loadNotice();
        ASSERT_TRUE(settled(1));
        EXPECT_EQ(heard[0], c.heard);
        EXPECT_EQ(values.noticeId(), c.keptAfter);
    }
}

} // namespace
} // namespace vorel::test
