// The account API against the loopback platform server: each builder's keys
// and transport as the server receives them, and each builder's answer to a
// success, a refusal, garbage, a 500 and a stall (exactly one callback, with
// the server's message and code or "服务器错误"); what login, logout and the
// heartbeat keep or call; status values read by their integer value; and no
// password, code or ID number in the log.
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/HelperScreen.h"
#include "tests/support/LogCapture.h"

#include <map>
#include <memory>

namespace vorel::test {
namespace {

// code stays nullopt when the failure callback carries none, so a builder that passes no code is
// told apart from one that passes an empty string or "0".
struct Outcome {
    int successes { 0 };
    int failures { 0 };
    std::string message;
    std::optional<std::string> code;
    // What the success handed over, for the cases to check.
    std::string detail;
    int calls() const { return successes + failures; }
};

using OutcomePtr = std::shared_ptr<Outcome>;

PLAccountApi::FailedWithCode failedWithCode(OutcomePtr o)
{
    return [o](const std::string& message, const std::string& code) {
        ++o->failures;
        o->message = message;
        o->code = code;
    };
}

PLAccountApi::Failed failed(OutcomePtr o)
{
    return [o](const std::string& message) {
        ++o->failures;
        o->message = message;
    };
}

// Joins the fields so that one comparison checks them all, and a field the reply left out shows as
// an empty place: without "nrz" the phone login gives "1|p138|pw|s2||may".
PLAccountApi::LoginSuccess loginSuccess(OutcomePtr o)
{
    return [o](const LoginResult& result) {
        ++o->successes;
        o->detail = result.code + "|" + result.userName + "|" + result.urserPwd + "|" + result.sid + "|"
            + result.rzStatus + "|" + (result.isMustRZ ? "must" : "may");
    };
}

// One row of the table below: how to make a call, the exact keys the server must receive, and what
// the callbacks must get for a success and a refusal. keys is the full set, because the tests
// compare its size as well as its values. A refusedCode of nullopt means that the failure callback
// has no code argument.
struct Builder {
    const char* name;
    const char* path;
    bool form;
    std::function<void(OutcomePtr)> call;
    std::map<std::string, std::string> keys;
    std::string success;
    std::string successDetail;
    std::string refusal;
    std::string refusedMessage;
    std::optional<std::string> refusedCode;
    // The code of a server error; nullopt where the builder passes none.
    std::optional<std::string> serverErrorCode;
};

class PLAccountApiTest : public PlatformSdkTest {
protected:
    // Must run before builders(): adId and version, which go into the expected keys, are read from
    // the running SDK. The values set here come back in those keys, such as "1001" as the game and
    // "ch9" as the channel.
    void start(double timeout = 10)
    {
        PlatformSettings settings;
        settings.requestTimeout = timeout;
        startSdk(settings);
        ShareVale& values = ShareVale::sharedInstance();
        values.setGameID("1001");
        values.setAppID("77");
        values.setChanelid("ch9");
        values.setUserName(std::string("玩家一号"));
        values.setSubUserName(std::string("xh-2"));
        adId = PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
        version = values.version();
    }

    // Runs the loop until the call's callback came, then a little on.
    void settle(const OutcomePtr& outcome)
    {
        EXPECT_TRUE(runUntil([&] { return outcome->calls() > 0; }));
        runLoop.runUntilIdle();
    }

    std::vector<Builder> builders()
    {
        JsonDocument role;
        role.Parse(R"({"roleId":"r1","roleName":"剑客","roleLevel":12,"zoneId":"3","zoneName":"一区","ext":"e"})");
        // A JSON document can be moved but not copied, while std::function needs a copyable
        // callable, so the lambda of the role report holds the document through a shared pointer.
        auto roleInfo = std::make_shared<JsonDocument>(std::move(role));
        return {
            { "password login", "login/dologin", false,
                [](OutcomePtr o) {
                    // The password in the result comes from the reply, "kept", not from what was
                    // passed in, and the numbers 2 and 1 of "nrz" and "frz" arrive as "2" and
                    // true. On a refusal the text is the reply's "x" and the code its "z". A
                    // server error passes "501", which is not the HTTP status: the test sends 500.
                    PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
                        "user8", "pw-secret-1", loginSuccess(o), failedWithCode(o));
                },
                { { "z", "user8" }, { "b", "pw-secret-1" }, { "c", "3" }, { "d", "1001" }, { "e", adId },
                    { "f", "ch9" }, { "x", "77" } },
                R"({"z":"1","b":"user8","c":"kept","sid":"s1","nrz":2,"frz":1,"x":"ok"})", "1|user8|kept|s1|2|must",
                R"({"z":0,"x":"密码错误"})", "密码错误", "0", "501" },
            { "phone login", "Login/telregister", false,
                [](OutcomePtr o) {
                    // This login also sends the SDK version as "h" and the SMS code as "i". A
                    // "frz" of false gives isMustRZ false, and a refusal status other than 0, here
                    // the text "-3", is passed on unchanged as the code.
                    PLAccountApi::doPhoneYzmLoginWithNumberCodeSuccessFailed(
                        "13800000000", "code-4321", loginSuccess(o), failedWithCode(o));
                },
                { { "z", "13800000000" }, { "c", "3" }, { "d", "1001" }, { "e", adId }, { "f", "ch9" }, { "x", "77" },
                    { "h", version }, { "i", "code-4321" } },
                R"({"z":1,"b":"p138","c":"pw","sid":"s2","tk":"t1","frz":false})", "1|p138|pw|s2||may",
                R"({"z":"-3","x":"验证码错误"})", "验证码错误", "-3", "501" },
            { "registration", "login/register", false,
                [](OutcomePtr o) {
                    // Registration reads its message from "d", for a success and for a refusal,
                    // where the logins read a refusal's from "x".
                    PLAccountApi::registerNewWithUsernamePassWorldSuccessFailed(
                        "newbie", "pw-secret-2",
                        [o](const RegisterResult& r) {
                            ++o->successes;
                            o->detail = r.userName + "|" + r.userPwd + "|" + r.mesage;
                        },
                        failed(o));
                },
                { { "z", "newbie" }, { "b", "pw-secret-2" }, { "c", "3" }, { "d", "1001" }, { "e", adId },
                    { "f", "ch9" }, { "x", "77" }, { "h", version } },
                R"({"z":1,"b":"newbie","c":"pw2","d":"注册成功"})", "newbie|pw2|注册成功",
                R"({"z":0,"d":"账号已存在"})", "账号已存在", std::nullopt, std::nullopt },
            { "SMS code", "Sdkhome/yzm", true,
                [](OutcomePtr o) {
                    // The one form post in the table. Its status is "a" and its text "b". A
                    // success gives a fixed "验证码已发送" in place of the server's "发送成功", while a
                    // refusal hands on the server's text. The empty user name is still sent as a
                    // field.
                    PLAccountApi::getSdkCodeWithNumberNameTypeSuccessFailed(
                        "13900000000", "", "5",
                        [o](const PLBaseResponse& r) {
                            ++o->successes;
                            o->detail = r.mesage;
                        },
                        failed(o));
                },
                { { "sj", "13900000000" }, { "username", "" }, { "type", "5" } }, R"({"a":1,"b":"发送成功"})",
                "验证码已发送", R"({"a":"0","b":"发送太频繁"})", "发送太频繁", std::nullopt, std::nullopt },
            { "real-name check", "login/idcheck", false,
                [](OutcomePtr o) {
                    // The user name and game come from the stored values, not from arguments.
                    // "frz" as the text "1" counts like the number 1, and the limit 90 arrives as
                    // text.
                    PLAccountApi::postRealNameToServerWithRealNameUserNumberSuccessFailed(
                        "张三", "110101199001011234",
                        [o](const rzResult& r) {
                            ++o->successes;
                            o->detail
                                = r.mesage + "|" + r.rzStatus + "|" + r.lmitTime + "|" + (r.isMustRZ ? "must" : "may");
                        },
                        failed(o));
                },
                { { "r", "张三" }, { "id", "110101199001011234" }, { "i", "玩家一号" }, { "g", "1001" } },
                R"({"z":1,"b":"认证成功","nrz":"3","lmit":90,"frz":"1"})", "认证成功|3|90|must",
                R"({"z":0,"b":"身份证号不正确"})", "身份证号不正确", std::nullopt, std::nullopt },
            { "notice", "Sdkmsg/getmsg", false,
                [](OutcomePtr o) {
                    // The status is the outer "code", and the notice itself lies in "data", which
                    // has a status of its own. A refusal gives a fixed "获取失败", not the server's
                    // "none", and passes the outer code as "0".
                    PLAccountApi::GetNoticeWithSuccessFailed(
                        [o](const GetNotice& n) {
                            ++o->successes;
                            o->detail = n.content + "|" + n.status + "|" + n.noticeId;
                        },
                        failedWithCode(o));
                },
                { { "z", "玩家一号" }, { "b", "ch9" }, { "c", "1001" } },
                R"({"code":1,"msg":"ok","data":{"content":"维护公告","status":1,"id":"n7"}})", "维护公告|1|n7",
                R"({"code":0,"msg":"none"})", "获取失败", "0", "501" },
            { "role report", "User/setRole", false,
                [roleInfo](OutcomePtr o) {
                    // The role's own names are mapped to short keys, as roleId to "c" and
                    // roleLevel 12 to "e", and the stored account, game, app and sub-account are
                    // added. A success hands over nothing, so the expected detail is empty. A
                    // status of "1" as text is a success; a refusal gives a fixed text, not the
                    // server's "bad".
                    PLAccountApi::SetRoleInfoWithInfoDicSuccessFailed(
                        *roleInfo, [o] { ++o->successes; }, failed(o));
                },
                { { "z", "玩家一号" }, { "b", "1001" }, { "c", "r1" }, { "d", "剑客" }, { "e", "12" }, { "f", "3" },
                    { "x", "一区" }, { "h", "e" }, { "i", "77" }, { "xh", "xh-2" } },
                R"({"code":"1"})", "", R"({"code":2,"msg":"bad"})", "信息错误", std::nullopt, std::nullopt },
        };
    }

    std::string adId;
    std::string version;
    InfoLogScope infoLog;
};

TEST_F(PLAccountApiTest, EachBuilderSendsItsKeysByItsTransport)
{
    start();
    for (const Builder& builder : builders()) {
        SCOPED_TRACE(builder.name);
        server.replyJson(builder.path, builder.success);
        auto outcome = std::make_shared<Outcome>();
        const size_t before = server.requests().size();
        builder.call(outcome);
        settle(outcome);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const ApiRequest& request = requests.back();
        EXPECT_EQ(request.path, builder.path);
        EXPECT_EQ(request.method, "POST");
        ASSERT_EQ(request.transport, builder.form ? ApiTransport::Form : ApiTransport::Scrambled);
        if (builder.form) {
            // Equal sizes and a match for every expected key together rule out an extra field.
            EXPECT_EQ(request.fields.size(), builder.keys.size());
            for (const auto& [key, value] : builder.keys)
                EXPECT_EQ(request.field(key), value) << key;
        } else {
            ASSERT_TRUE(request.json) << "the body decodes";
            EXPECT_EQ(request.json->MemberCount(), builder.keys.size());
            for (const auto& [key, value] : builder.keys)
                EXPECT_EQ(request.jsonText(key), value) << key;
        }
        EXPECT_EQ(outcome->successes, 1);
        EXPECT_EQ(outcome->failures, 0);
        EXPECT_EQ(outcome->detail, builder.successDetail);
    }
}

TEST_F(PLAccountApiTest, EveryReplyEndsInExactlyOneCallback)
{
    start(0.5);
    ApiReply serverError = ApiReply::withJson("{}");
    serverError.status = 500;
    ApiReply stall = ApiReply::withJson("{}");
    stall.fault = ApiReply::Fault::Stall;
    ApiReply drop = ApiReply::withJson("{}");
    drop.fault = ApiReply::Fault::Drop;
    LogCapture log;
    for (const Builder& builder : builders()) {
        // The 500 carries the builder's success body: the status alone fails it.
        serverError.json = builder.success;
        // Built anew for each builder, since the refusal, the 500's body and the last fault depend
        // on it. The list is valid JSON but has no keys to look up, so it must fail on its type,
        // not in the codec.
        const struct {
            const char* name;
            ApiReply reply;
            bool refusal;
        } replies[] = {
            { "refusal", ApiReply::withJson(builder.refusal), true },
            { "garbage", ApiReply::raw("<html>busy</html>"), false },
            { "a list, not a dictionary", ApiReply::withJson("[1,2]"), false },
            { "500", serverError, false },
            // The form client has no time-out of its own to end a stall.
            { builder.form ? "dropped" : "stall past the time-out", builder.form ? drop : stall, false },
        };
        for (const auto& reply : replies) {
            SCOPED_TRACE(std::string(builder.name) + ": " + reply.name);
            server.reply(builder.path, reply.reply);
            auto outcome = std::make_shared<Outcome>();
            builder.call(outcome);
            settle(outcome);
            server.releaseStalls();
            EXPECT_EQ(outcome->successes, 0);
            EXPECT_EQ(outcome->failures, 1);
            // Only a refusal has a text of its own. The other four end in the same "服务器错误", so a
            // caller cannot tell a stall from a 500 by the message.
            if (reply.refusal) {
                EXPECT_EQ(outcome->message, builder.refusedMessage);
                EXPECT_EQ(outcome->code, builder.refusedCode);
            } else {
                EXPECT_EQ(outcome->message, "服务器错误");
                EXPECT_EQ(outcome->code, builder.serverErrorCode);
            }
        }
    }
    // The capture was open for all 35 calls, seven builders with five replies each. The check does
    // not look for user names or phone numbers.
    const std::string logged = log.text();
    for (const char* secret : { "pw-secret-1", "pw-secret-2", "code-4321", "110101199001011234" })
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(PLAccountApiTest, LoginKeepsTheBoxAddressAndTheToken)
{
    start();
    ShareVale& values = ShareVale::sharedInstance();
    server.replyJson("login/dologin", R"({"z":1,"b":"user8","sid":"s1","url":"http://box.example/w"})");
    auto first = std::make_shared<Outcome>();
    PLAccountApi::LonginWithUsernamePassWorldSuccessFailed("user8", "pw", loginSuccess(first), failedWithCode(first));
    settle(first);
    EXPECT_EQ(values.iosWapBoxUrl(), "http://box.example/w");

    // A login reply without "url" clears the kept address.
    server.replyJson("login/dologin", R"({"z":1,"b":"user8","sid":"s1"})");
    auto second = std::make_shared<Outcome>();
    PLAccountApi::LonginWithUsernamePassWorldSuccessFailed("user8", "pw", loginSuccess(second), failedWithCode(second));
    settle(second);
    EXPECT_EQ(second->successes, 1);
    EXPECT_EQ(values.iosWapBoxUrl(), std::nullopt);

    // A refused login keeps what was there.
    values.setIosWapBoxUrl(std::string("http://box.example/kept"));
    // The refusal carries both a token and an address, so the checks show that neither is stored
    // unless the status allows it. The token is still unset because the earlier password logins
    // had no "tk".
    server.replyJson("Login/telregister", R"({"z":0,"x":"no","tk":"t-refused","url":"http://other/"})");
    auto refused = std::make_shared<Outcome>();
    PLAccountApi::doPhoneYzmLoginWithNumberCodeSuccessFailed(
        "13800000000", "1234", loginSuccess(refused), failedWithCode(refused));
    settle(refused);
    EXPECT_EQ(values.iosWapBoxUrl(), "http://box.example/kept");
    EXPECT_EQ(values.loginToken(), std::nullopt);

    server.replyJson(
        "Login/telregister", R"({"z":"1","b":"p138","sid":"s3","tk":"t-42","url":"http://box.example/p"})");
    auto phone = std::make_shared<Outcome>();
    PLAccountApi::doPhoneYzmLoginWithNumberCodeSuccessFailed(
        "13800000000", "1234", loginSuccess(phone), failedWithCode(phone));
    settle(phone);
    EXPECT_EQ(values.loginToken(), "t-42");
    EXPECT_EQ(values.iosWapBoxUrl(), "http://box.example/p");
}

TEST_F(PLAccountApiTest, LogoutEmptiesTheAccountOnlyWhenTheServerAnswered)
{
    start(0.5);
    ShareVale& values = ShareVale::sharedInstance();
    // Set so that the last check can show that an answered logout empties the user name but leaves
    // the password.
    values.setPassWord(std::string("kept-pw"));
    server.reply("login/logout", ApiReply::raw("", 500));
    {
        LogCapture log;
        PLAccountApi::LonginOutSendToService();
        // Logout has no callback, so the log line of the failed request is the sign that the 500
        // was handled; checking the user name before that would pass too early.
        ASSERT_TRUE(runUntil([&] { return log.text().find("Platform request failed") != std::string::npos; }));
        runLoop.runUntilIdle();
    }
    const auto firstRequest = server.requests().front();
    EXPECT_EQ(firstRequest.jsonText("z"), "玩家一号");
    EXPECT_EQ(firstRequest.jsonText("d"), adId);
    EXPECT_EQ(firstRequest.jsonText("e"), "ch9");
    EXPECT_EQ(firstRequest.json->MemberCount(), 7u);
    EXPECT_EQ(values.userName(), "玩家一号");

    // A status of 0 is a refusal for a login, yet here an answer with it still empties the name.
    server.replyJson("login/logout", R"({"z":0})");
    PLAccountApi::LonginOutSendToService();
    // The name becomes an empty string, not nullopt; an optional without a value would not compare
    // equal and the wait would fail.
    EXPECT_TRUE(runUntil([&] { return values.userName() == std::string(); }));
    EXPECT_EQ(values.passWord(), "kept-pw");
}

TEST_F(PLAccountApiTest, HeartbeatCallsTheBlockOnlyForMinusTwo)
{
    start(0.5);
    // Minus two counts as a number and as text. -2.5 is not cut down to -2, and true or a missing
    // status is not a match, so the block stays uncalled.
    const struct {
        const char* reply;
        int calls;
    } cases[] = {
        { R"({"z":-2,"b":"今日时长已用完"})", 1 },
        { R"({"z":"-2","b":"今日时长已用完"})", 1 },
        { R"({"z":1,"b":"ok"})", 0 },
        { R"({"z":-2.5,"b":"x"})", 0 },
        { R"({"b":"no status"})", 0 },
        { R"({"z":true,"b":"x"})", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server.replyJson("login/setTime", c.reply);
        const size_t before = server.requests().size();
        int calls = 0;
        std::string message;
        // Opened anew for each case: a log line left from the case before would end the wait below
        // at once.
        LogCapture log;
        PLAccountApi::doUploadUserOlineTimeBlock([&](const std::string& text) {
            ++calls;
            message = text;
        });
        // Four of the six cases expect no call, so the call itself cannot end the wait. The log
        // line shows that the reply arrived, and draining the loop then lets a late or second call
        // be counted.
        ASSERT_TRUE(runUntil([&] { return log.text().find("心跳返回 = ") != std::string::npos; }));
        runLoop.runUntilIdle();
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(message, "今日时长已用完");
        }
        const ApiRequest request = server.requests().at(before);
        EXPECT_EQ(request.path, "login/setTime");
        ASSERT_TRUE(request.json);
        EXPECT_EQ(request.json->MemberCount(), 2u);
        EXPECT_EQ(request.jsonText("n"), "玩家一号");
        EXPECT_EQ(request.jsonText("g"), "1001");
    }
}

TEST(PLReplyFields, StatusByIntegerValue)
{
    // The status is the value, not its spelling: 1, "1", " 1 " and 1.0 all give 1. Text has to be
    // a number as a whole, so "1a" is nothing rather than 1, and 1.5 is not rounded. A reply that
    // is a list gives nullopt as well, so callers need not check its type first.
    const struct {
        const char* reply;
        std::optional<long long> status;
    } cases[] = {
        { R"({"z":1})", 1 },
        { R"({"z":"1"})", 1 },
        { R"({"z":" 1 "})", 1 },
        { R"({"z":1.0})", 1 },
        { R"({"z":"-2"})", -2 },
        { R"({"z":"1a"})", std::nullopt },
        { R"({"z":""})", std::nullopt },
        { R"({"z":1.5})", std::nullopt },
        { R"({"z":true})", std::nullopt },
        { R"({"z":null})", std::nullopt },
        { R"({"z":[1]})", std::nullopt },
        { R"({})", std::nullopt },
        { R"([1])", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        JsonDocument reply;
        reply.Parse(c.reply);
        EXPECT_EQ(replyStatus(reply, "z"), c.status);
    }
}

} // namespace
} // namespace vorel::test
