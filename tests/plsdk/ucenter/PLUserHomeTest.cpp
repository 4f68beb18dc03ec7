// The user centre's home without a page, against the loopback platform API:
// the request, the card's fields, a refused or failed load that keeps what
// was loaded, the unread count as messages are read, and the switches kept
// in the defaults.
#include "plsdk/ucenter/PLUserHome.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

namespace vorel::test {
namespace {

// The values mix JSON types on purpose: money and weidu are strings, djq and count numbers,
// id_card a boolean. There is no avatar, so a missing key can be read too.
constexpr const char* homeReply = R"({"a":1,"b":"","c":{"uinfo":{"nicename":"逍遥","user_login":"player8",
    "money":"120","djq":5.5,"ismobile":1,"mobile":"139****0001","id_card":true,"weidu":"2"},
    "coupon":{"money":"12","count":3}}})";

// The fixture is the home's observer itself and logs each callback as text in heard, so a test can
// check both the outcome and that it was reported once. A failure without a message is logged as
// "failed -".
class PLUserHomeTest : public PlatformSdkTest, public PLUserHome::Observer {
protected:
    void SetUp() override
    {
        startSdk();
        ShareVale& share = ShareVale::sharedInstance();
        share.setUserName("player8");
        share.setGameID("g42");
        share.setAppID("a7");
        share.setChanelid("c3");
        home = std::make_unique<PLUserHome>(*this);
    }

    void homeDidLoad() override { heard.push_back("loaded"); }
    void homeDidFail(const std::optional<std::string>& message) override
    {
        heard.push_back("failed " + message.value_or("-"));
    }

    void load()
    {
        // Waits for the log to grow rather than to be non-empty, so it also works when earlier
        // loads are still in it. The assertion ends only this helper; the calling test goes on
        // after a timeout.
        const size_t before = heard.size();
        home->loadData();
        ASSERT_TRUE(runUntil([&] { return heard.size() > before; }));
    }

    std::unique_ptr<PLUserHome> home;
    std::vector<std::string> heard;
};

TEST_F(PLUserHomeTest, LoadsThePlayersCardFromOneReply)
{
    server.replyJson(PLUserHome::homePath, homeReply);
    load();
    EXPECT_EQ(heard, std::vector<std::string> { "loaded" });
    const ApiRequest request = server.requests().back();
    EXPECT_EQ(request.path, PLUserHome::homePath);
    EXPECT_EQ(request.jsonText("username"), "player8");
    EXPECT_EQ(request.jsonText("appid"), "a7");
    EXPECT_EQ(request.jsonText("gid"), "g42");
    EXPECT_EQ(request.jsonText("cpsId"), "c3");

    EXPECT_EQ(home->userText("nicename"), "逍遥");
    // A number comes back as its plain text, 5.5 as "5.5", and the key missing from the reply as
    // an empty string rather than a failure.
    EXPECT_EQ(home->userText("djq"), "5.5");
    EXPECT_EQ(home->userText("avatar"), "");
    EXPECT_EQ(home->couponText("count"), "3");
    EXPECT_TRUE(home->isBang());
    EXPECT_TRUE(home->isRz());
    EXPECT_EQ(home->unread(), 2);
    // The count goes from 2 to 1 to 0, and the third call must leave it at 0 instead of going
    // negative.
    home->messageRead();
    EXPECT_EQ(home->unread(), 1);
    home->messageRead();
    home->messageRead();
    EXPECT_EQ(home->unread(), 0);
}

TEST_F(PLUserHomeTest, ARefusedOrFailedLoadKeepsWhatWasLoaded)
{
    server.replyJson(PLUserHome::homePath, homeReply);
    load();
    // The first reply is a refusal with its own message. The array and the empty 500 have none to
    // offer, so both end in the same fixed text.
    const struct {
        ApiReply reply;
        const char* heard;
    } cases[] = {
        { ApiReply::withJson(R"({"a":0,"b":"请重新登录"})"), "failed 请重新登录" },
        { ApiReply::withJson(R"([1,2])"), "failed 服务器错误" },
        { ApiReply::raw("", 500), "failed 服务器错误" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        heard.clear();
        server.reply(PLUserHome::homePath, c.reply);
        load();
        EXPECT_EQ(heard, std::vector<std::string> { c.heard });
        EXPECT_EQ(home->userText("user_login"), "player8");
        EXPECT_TRUE(home->isBang());
    }
}

TEST_F(PLUserHomeTest, TheSwitchesAreKeptInTheDefaults)
{
    ShareVale& share = ShareVale::sharedInstance();
    EXPECT_TRUE(home->isAutoLogin());
    // The stored flag is the opposite of the switch: turning automatic login off stores
    // isNotAutoLogin as true. The helper button works the same way through isHideSuspend.
    home->setAutoLogin(false);
    EXPECT_TRUE(share.isNotAutoLogin());
    EXPECT_FALSE(home->isAutoLogin());
    EXPECT_TRUE(home->isHelperShown());
    home->hideHelper();
    EXPECT_TRUE(share.isHideSuspend());
    EXPECT_FALSE(home->isHelperShown());
}

} // namespace
} // namespace vorel::test
