// The scrambled client and its codec against the loopback platform API:
// round trips, a vector made by an independent script, and every kind of bad
// reply ending in exactly one failure.
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/DecodeGzipBase64.h"
#include "rt2/base/Base64.h"
#include "rt2/base/Gzip.h"
#include "tests/plsdk/core/PlatformSdkTest.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <memory>

namespace vorel::test {
namespace {

JsonDocument json(std::string_view text)
{
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : JsonDocument();
}

struct Outcome {
    int successes { 0 };
    int failures { 0 };
    std::string reply;
    platform::URLError error;
    bool done() const { return successes + failures > 0; }
};

class NetWorkManagerTest : public PlatformSdkTest {
protected:
    // Posts `parameters` to `path` and runs the loop until the one callback came.
    std::shared_ptr<Outcome> post(std::string_view path, const JsonValue& parameters)
    {
        // The callbacks hold the outcome by shared pointer, so one that comes after the wait below
        // has given up still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
            path, parameters,
            [outcome](const JsonValue& reply) {
                ++outcome->successes;
                outcome->reply = toJsonText(reply);
            },
            [outcome](const platform::URLError& error) {
                ++outcome->failures;
                outcome->error = error;
            });
        EXPECT_TRUE(runUntil([&] { return outcome->done(); }));
        // The wait ends at the first callback; draining the loop lets a second one arrive and be
        // counted, so a sum of 1 means exactly one.
        runLoop.runUntilIdle();
        return outcome;
    }
};

TEST_F(NetWorkManagerTest, DictionariesRoundTripThroughTheServer)
{
    startSdk();
    // Results are compared as text, so each case is written just as toJsonText prints it: no
    // spaces, keys in order, UTF-8 unescaped. The value 9007199254740993 is 2^53 + 1, which a
    // double would turn into 9007199254740992, so it shows that integers are not read as doubles.
    const std::string cases[] = {
        R"({"z":"ptb","c":"玩家一号","p":"6.00"})",
        R"({"nested":{"list":[1,-2,3.5,true,null],"deeper":{"text":"\"quoted\" / \\ \n"}},"emoji":"😀"})",
        R"({"big":9007199254740993,"neg":-1,"zero":0,"real":0.1})",
        R"({})",
        // Long enough for several Base64 lines: the line breaks travel scrambled.
        R"({"long":")" + std::string(500, 'q') + "中文\"}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The server answers with the same text it is sent, so one pass checks both directions:
        // request.json is what the server decoded, outcome->reply what the client decoded.
        server.replyJson("login/dologin", text);
        auto outcome = post("login/dologin", json(text));
        ASSERT_EQ(outcome->successes, 1);
        EXPECT_EQ(outcome->reply, text);
        const ApiRequest request = server.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "text/html");
        ASSERT_TRUE(request.json);
        EXPECT_EQ(toJsonText(*request.json), text);
    }
    // Requests break their Base64 into lines, and the break is scrambled with the rest.
    auto scrambled = gunzip(server.requests().back().body, 1 << 20);
    ASSERT_TRUE(scrambled);
    const std::string alphabet(PlatformSettings::defaultKeyAlphabet);
    // Each byte is sent as the decimal sum of itself and a key character, the key repeating every
    // 64. A full Base64 line takes positions 0 to 63, so CR stands at 64 and LF at 65, which wrap
    // to key characters 0 and 1. With "/" (47) first, as AlphabetAsCharacters expects, CR becomes
    // 13 + 47 = 60.
    const std::string cr = std::to_string('\r' + alphabet[64 % 64]);
    const std::string lf = std::to_string('\n' + alphabet[65 % 64]);
    EXPECT_NE(scrambled->find("_" + cr + "_" + lf + "_"), std::string::npos);
}

TEST_F(NetWorkManagerTest, CodecMatchesAnIndependentScript)
{
    const std::string alphabet(PlatformSettings::defaultKeyAlphabet);
    // The 80 bytes of padding alone need more than 100 Base64 characters, so the body has at least
    // one line break to compare.
    const std::string text = R"({"a":"账号","b":[1,2,{"c":"x/y"}],"d":)" + std::to_string(123456789) + R"(,"pad":")"
        + std::string(80, '=') + "\"}";
    writeFile(folder.path() / "in.json", text);
    auto run = [&](const std::string& mode, const std::filesystem::path& input) {
        const std::string command = std::string(VOREL_PYTHON3) + " " + VOREL_CODEC_SCRIPT + " '" + alphabet + "' "
            + mode + " " + input.string();
        // A pipe that failed to open is null: the loop is skipped, the deleter is not called and
        // the result is empty, which the test checks for after the first run. Appending by length
        // keeps the zero bytes of a gzip body.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::string out;
        char buffer[4096];
        size_t n = 0;
        while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, n);
        return out;
    };

    // Our body, unzipped, is the script's scrambled text byte for byte.
    auto body = DecodeGzipBase64::codingJSON(json(text), alphabet);
    ASSERT_TRUE(body);
    auto scrambled = gunzip(*body, 1 << 20);
    ASSERT_TRUE(scrambled);
    const std::string expected = run("scramble", folder.path() / "in.json");
    ASSERT_FALSE(expected.empty()) << "python3 did not run";
    EXPECT_EQ(*scrambled, expected);
    // The script reads our body; we read the script's.
    writeFile(folder.path() / "ours.gz", *body);
    EXPECT_EQ(run("decode", folder.path() / "ours.gz"), text);
    // The script breaks lines as requests do; replies carry none, so take
    // the script's body without them to read it as a reply.
    const std::string theirs = run("encode", folder.path() / "in.json");
    EXPECT_FALSE(DecodeGzipBase64::decodingJSON(theirs, alphabet));
    // The two bodies are compared after unzipping, because two gzip writers may compress the same
    // text to different bytes.
    auto unzipped = gunzip(theirs, 1 << 20);
    ASSERT_TRUE(unzipped);
    EXPECT_EQ(*unzipped, expected);
}

TEST_F(NetWorkManagerTest, EveryBadReplyIsOneFailure)
{
    PlatformSettings settings;
    settings.requestTimeout = 0.5;
    startSdk(settings);
    const std::string good = R"({"z":1,"b":"ok"})";
    // The good text is 16 bytes, so 24 Base64 characters. The stray "*" below goes in after the
    // eighth, between two groups of four, where a decoder that skips unknown characters would
    // still read the rest correctly; the case needs one that refuses them.
    const std::string base64 = base64EncodeToString(good.data(), good.size());
    // 114 bytes make 152 Base64 characters, enough to be broken into lines of 64; the 24 of the
    // good text would fit on one line and carry no break.
    const std::string longJson = R"({"z":1,"b":")" + std::string(100, 'x') + "\"}";
    ApiReply stall = ApiReply::withJson(good);
    stall.fault = ApiReply::Fault::Stall;
    ApiReply drop = ApiReply::withJson(good);
    drop.fault = ApiReply::Fault::Drop;
    ApiReply serverError = ApiReply::withJson(good);
    serverError.status = 500;
    ApiReply otherType = ApiReply::withJson(good);
    otherType.contentType = "image/png";
    struct {
        const char* name;
        ApiReply reply;
    } cases[] = {
        { "not gzip", ApiReply::raw(good) },
        { "empty", ApiReply::raw("") },
        { "CR LF inside the Base64", ApiReply::raw(server.encodeScrambled(longJson, true)) },
        { "a stray character", ApiReply::raw(server.scrambleAndGzip(base64.substr(0, 8) + "*" + base64.substr(8))) },
        { "no frame", ApiReply::raw(*gzipCompress("12_13_14", 100)) },
        { "a part that is no number", ApiReply::raw(*gzipCompress("x120_1a_130y", 100)) },
        { "JSON null", ApiReply::withJson("null") },
        { "not JSON", ApiReply::withJson("{\"z\":") },
        { "500 with a good body", serverError },
        { "an unread content type", otherType },
        { "a stall past the time-out", stall },
        { "a dropped connection", drop },
    };
    LogCapture log;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply("Ttbpaynew/ttbnew", c.reply);
        auto outcome = post("Ttbpaynew/ttbnew", json(R"({"z":"ptb","f":"player","pwd":"s3cr3t-pass"})"));
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->failures, 1);
        server.releaseStalls();
    }
    // The good body itself decodes: the cases fail for their fault alone.
    server.replyJson("Ttbpaynew/ttbnew", good);
    EXPECT_EQ(post("Ttbpaynew/ttbnew", json("{}"))->successes, 1);
    EXPECT_EQ(log.text().find("s3cr3t-pass"), std::string::npos);
    EXPECT_EQ(log.text().find("player"), std::string::npos);
}

TEST_F(NetWorkManagerTest, NoCallbackOnceTheSdkIsGone)
{
    startSdk();
    ApiReply stall = ApiReply::withJson("{}");
    stall.fault = ApiReply::Fault::Stall;
    server.reply("login/setTime", stall);
    int calls = 0;
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/setTime", json("{}"), [&](const JsonValue&) { ++calls; }, [&](const platform::URLError&) { ++calls; });
    // Stopping has to hit a request already in flight, so wait until the server has received it.
    ASSERT_TRUE(runUntil([&] { return !server.requests().empty(); }));
    PLSdkContext::stop();
    // The reply is let go only after the stop; earlier, a callback would be legitimate and the
    // count would prove nothing.
    server.releaseStalls();
    runLoop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST(DecodeGzipBase64, AlphabetAsCharacters)
{
    // The split is by character, not by byte: "中" is three bytes in UTF-8 yet one entry, so six
    // bytes give four strings.
    EXPECT_EQ(DecodeGzipBase64::getArrayFromStr("ab中c"), (std::vector<std::string> { "a", "b", "中", "c" }));
    const auto alphabet = DecodeGzipBase64::getArray(PlatformSettings {});
    ASSERT_EQ(alphabet.size(), 64u);
    EXPECT_EQ(alphabet.front(), "/");
}

} // namespace
} // namespace vorel::test
