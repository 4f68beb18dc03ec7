// The form client against the loopback platform API: encoded fields, GET
// queries, JSON replies, failures, the method that sends nothing, and what
// every decoded reply's texts are made fit to keep and show.
#include "plsdk/core/TSQZamNetTool.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <memory>

namespace vorel::test {
namespace {

// Counters instead of flags, so a test can require exactly one callback and notice a second one,
// or a success and a failure for the same request. A request that was never sent leaves both at
// zero, and `reply` keeps the JSON text of the last success.
struct Outcome {
    int successes { 0 };
    int failures { 0 };
    std::string reply;
};

class TSQZamNetToolTest : public PlatformSdkTest {
protected:
    // Sends and returns at once; the counters change later, when the run loop delivers the answer,
    // so callers pass the result to `finish`. Both callbacks hold their own reference to the
    // outcome, which keeps it alive if an answer comes after the test has let go of its copy.
    std::shared_ptr<Outcome> request(std::string_view url, std::string_view parameters, int method)
    {
        auto outcome = std::make_shared<Outcome>();
        auto document = parseJson(parameters);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can stand only in functions
        // that return void.
        EXPECT_TRUE(document);
        TSQZamNetTool::sharedTool().requestWithURLStringParametersMethodSuccessFailure(
            url, *document, method,
            [outcome](const JsonValue& reply) {
                ++outcome->successes;
                outcome->reply = toJsonText(reply);
            },
            [outcome](const platform::URLError&) { ++outcome->failures; });
        return outcome;
    }
    // Waits for the first callback, then lets the loop go idle, so that a second callback already
    // queued is counted before the test compares the totals.
    std::shared_ptr<Outcome> finish(std::shared_ptr<Outcome> outcome)
    {
        EXPECT_TRUE(runUntil([&] { return outcome->successes + outcome->failures > 0; }));
        runLoop.runUntilIdle();
        return outcome;
    }
};

TEST_F(TSQZamNetToolTest, FormFieldsAreEncodedSoAmpersandsStayInTheirValue)
{
    startSdk();
    server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"验证码已发送"})");
    auto outcome = std::make_shared<Outcome>();
    // The "tel" value is built to look like two fields: left unescaped, it would reach the server
    // as tel=138 and admin=1. The "c" value mixes multi-byte text with a space, a plus and a
    // percent sign, and the other three fields are a number, a fraction and a boolean.
    auto parameters = parseJson(R"({"tel":"138&admin=1","c":"中 文+%","n":5,"f":1.5,"t":true})");
    // Takes the bare path, where the tests that go through `request` pass the whole address with
    // the server's base URL in front.
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        "Sdkhome/yzm", *parameters,
        [outcome](const JsonValue& reply) {
            ++outcome->successes;
            outcome->reply = toJsonText(reply);
        },
        [outcome](const platform::URLError&) { ++outcome->failures; });
    finish(outcome);
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->reply, R"({"a":1,"b":"验证码已发送"})");

    const ApiRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    // Fields are sent in key order, not in the order written above. A space becomes %20 and not
    // "+", so a real plus has to travel as %2B; true is sent as 1.
    EXPECT_EQ(sent.body, "c=%E4%B8%AD%20%E6%96%87%2B%25&f=1.5&n=5&t=1&tel=138%26admin%3D1");
    const std::vector<std::pair<std::string, std::string>> fields { { "c", "中 文+%" }, { "f", "1.5" }, { "n", "5" },
        { "t", "1" }, { "tel", "138&admin=1" } };
    // The same body as the server decodes it: the ampersand came back inside "tel", and no field
    // named "admin" appeared.
    EXPECT_EQ(sent.fields, fields);
    EXPECT_FALSE(sent.field("admin"));
}

TEST_F(TSQZamNetToolTest, GetCarriesTheFieldsAsItsQuery)
{
    startSdk();
    server.replyJson("Server/lists2", R"({"lists":[],"now_page":1,"total_page":1})");
    // The space in "a b" shows that a query is escaped on its way out as a body is, since the
    // server reads the value back whole.
    auto outcome
        = finish(request(server.baseURL() + "Server/lists2", R"({"pagecode":"2","q":"a b"})", TSQZamNetTool::Get));
    ASSERT_EQ(outcome->successes, 1);
    const ApiRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.field("pagecode"), "2");
    EXPECT_EQ(sent.field("q"), "a b");
}

TEST_F(TSQZamNetToolTest, MethodTwoSendsNothingAndCallsNothing)
{
    startSdk();
    server.replyJson("Mynews/listnews", "{}");
    // 2 and -1 lie on either side of the known methods, so neither a value too large nor a
    // negative one may fall through to a GET or a POST.
    auto nothing = request(server.baseURL() + "Mynews/listnews", R"({"a":"1"})", 2);
    auto negative = request(server.baseURL() + "Mynews/listnews", R"({"a":"1"})", -1);
    // A later request that does go: once its answer is in, anything sent before would be too.
    auto sent = finish(request(server.baseURL() + "Mynews/listnews", R"({"a":"2"})", TSQZamNetTool::Post));
    EXPECT_EQ(sent->successes, 1);
    EXPECT_EQ(nothing->successes + nothing->failures, 0);
    EXPECT_EQ(negative->successes + negative->failures, 0);
    // Checked before the index below is used. The one request must carry a=2, which proves it is
    // the later one and not one of the two that had to stay unsent.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].field("a"), "2");
}

TEST_F(TSQZamNetToolTest, RepliesWithoutAJsonValueFail)
{
    startSdk();
    // The body is good JSON, so the 502 status alone has to make this request fail. The dropped
    // reply below has a good body for the same reason.
    ApiReply serverError = ApiReply::withJson(R"({"a":1})");
    serverError.status = 502;
    ApiReply stall = ApiReply::withJson("{}");
    stall.fault = ApiReply::Fault::Drop;
    struct {
        const char* name;
        ApiReply reply;
    } cases[] = {
        { "empty", ApiReply::raw("") },
        { "not JSON", ApiReply::raw("<html>error</html>") },
        { "JSON null", ApiReply::withJson("null") },
        { "an error status", serverError },
        { "a dropped connection", stall },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply("Alipayapp/apppayios", c.reply);
        // All cases share one path, and the reply set just before replaces that of the previous
        // case. JSON null parses, yet it counts as a failure like an empty body does.
        auto outcome = finish(request(server.baseURL() + "Alipayapp/apppayios", R"({"z":"zfb"})", TSQZamNetTool::Post));
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->failures, 1);
    }
}

// Every text of a decoded reply, keys and nested values included, is valid
// UTF-8 without NULs before a caller sees it; a text longer than a reply may
// hold refuses the reply. Both clients decode through the same step.
TEST_F(TSQZamNetToolTest, RepliesAreMendedToValidTextAndOverlongTextsRefused)
{
    startSdk();
    // The key holds a byte that is never valid in UTF-8, and "n" holds a three-byte character cut
    // after two. The NUL is written as a JSON escape, so it comes into being only when the text is
    // decoded; mending the raw bytes beforehand would miss it.
    server.replyJson("Sdkdetail/card",
        "{\"k\xFF\":[\"a\\u0000b\",{\"n\":\"\xE4\xB8\"}],\"ok\":\"\xE4\xB8\xAD\",\"x\":\"\xF0\x9F\x98\x80\"}");
    auto mended = finish(request(server.baseURL() + "Sdkdetail/card", "{}", TSQZamNetTool::Post));
    ASSERT_EQ(mended->successes, 1);
    EXPECT_EQ(mended->reply,
        "{\"k\xEF\xBF\xBD\":[\"ab\",{\"n\":\"\xEF\xBF\xBD\"}],\"ok\":\"\xE4\xB8\xAD\",\"x\":\"\xF0\x9F\x98\x80\"}");

    // The limit itself still passes and one byte more fails. The letter takes one byte, so the
    // length is also the byte count, and the text lies inside a list to show that the check
    // reaches nested values.
    for (const size_t length : { maxReplyTextBytes, maxReplyTextBytes + 1 }) {
        SCOPED_TRACE(length);
        server.replyJson("Sdkdetail/card", R"({"list":[{"title":")" + std::string(length, 't') + R"("}]})");
        auto outcome = finish(request(server.baseURL() + "Sdkdetail/card", "{}", TSQZamNetTool::Post));
        EXPECT_EQ(outcome->successes, length <= maxReplyTextBytes ? 1 : 0);
        EXPECT_EQ(outcome->failures, length <= maxReplyTextBytes ? 0 : 1);
    }
}

TEST(PlatformReply, InvalidSequencesBecomeOneReplacementEachAndNulsGo)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // A valid start that is cut short gives one replacement for all its bytes: E4 B8 becomes one.
    // Where the second byte can't follow the first, each byte is replaced on its own: E0 80 AF
    // becomes three and F4 90 80 80 four. The NUL row passes its length of 4, as a plain literal
    // would end at the first NUL.
    const struct {
        const char* name;
        std::string text;
        std::string valid;
    } cases[] = {
        { "valid", "a中\xF0\x9F\x98\x80", "a中\xF0\x9F\x98\x80" },
        { "NULs", std::string("a\0b\0", 4), "ab" },
        { "stray continuation", "a\x80z", "a" + fffd + "z" },
        { "lead without continuation", "\xC3z", fffd + "z" },
        { "overlong two bytes", "\xC0\xAF", fffd + fffd },
        { "overlong three bytes", "\xE0\x80\xAF", fffd + fffd + fffd },
        { "surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
        { "past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "cut three bytes", "\xE4\xB8", fffd },
        { "cut four bytes then text", "\xF0\x9F\x98z", fffd + "z" },
        { "F5 and FF", "\xF5\xFF", fffd + fffd },
        { "largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validUtf8WithoutNul(c.text), c.valid);
    }
}

} // namespace
} // namespace vorel::test
