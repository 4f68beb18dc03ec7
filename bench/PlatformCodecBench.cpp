// The platform API's payload codec on 1 KB and 64 KB dictionaries, beside
// gzip plus Base64 alone (so the difference is the scramble's own cost), and
// one scrambled and one form request round trip on loopback.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "plsdk/core/DecodeGzipBase64.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "rt2/base/Base64.h"
#include "rt2/base/Gzip.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

// A reply-like dictionary of about `bytes` of JSON: short keys, Chinese and
// ASCII texts, numbers.
JsonDocument dictionaryOf(size_t bytes)
{
    // The document has to be an object before AddMember may be called on it, because a new
    // RapidJSON document holds null.
    JsonDocument document;
    document.SetObject();
    auto& allocator = document.GetAllocator();
    // The whole document is serialised again before each entry to measure it, so the loop stops at
    // the first size that reaches `bytes` and overshoots by less than one entry. The cost grows
    // with the square of the size, so callers build dictionaries outside their timed loops.
    for (size_t i = 0; toJsonText(document).size() < bytes; ++i) {
        const std::string key = "k" + std::to_string(i);
        JsonValue entry(rapidjson::kObjectType);
        entry.AddMember("name", JsonValue("玩家账号 player", allocator), allocator);
        entry.AddMember("amount", JsonValue(int64_t(i * 37)), allocator);
        entry.AddMember("note", JsonValue("order-2024-0001/ok", allocator), allocator);
        // `key` dies at the end of this round, so the name is built with the allocator, which
        // copies the characters into the document's memory. Moving `entry` leaves it null.
        document.AddMember(JsonValue(key.c_str(), allocator), std::move(entry), allocator);
    }
    return document;
}

// The codec benchmarks and the loopback server share this one alphabet, since text scrambled with
// one alphabet can't be read back with another.
const std::string alphabet(PlatformSettings::defaultKeyAlphabet);

void encode(benchmark::State& state)
{
    const JsonDocument dictionary = dictionaryOf(size_t(state.range(0)));
    // codingJSON takes the document itself, so turning it into JSON text is part of the timed
    // work, as it is in gzipBase64Encode.
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeGzipBase64::codingJSON(dictionary, alphabet));
    // The rate is reckoned on the requested size, not on the slightly larger real one. All four
    // codec benchmarks do the same, so their rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void decode(benchmark::State& state)
{
    const JsonDocument dictionary = dictionaryOf(size_t(state.range(0)));
    // A reply: one Base64 line, scrambled and gzipped.
    const std::string json = toJsonText(dictionary);
    const std::string base64 = base64EncodeToString(json.data(), json.size());
    // The scramble works on the Base64 text and gzip comes last, so decoding has to gunzip first.
    // The reply is built once, before timing starts.
    const std::string reply = *gzipCompress(DecodeGzipBase64::scramble(base64, alphabet), 1 << 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeGzipBase64::decodingJSON(reply, alphabet));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void gzipBase64Encode(benchmark::State& state)
{
    const JsonDocument dictionary = dictionaryOf(size_t(state.range(0)));
    for (auto _ : state) {
        const std::string json = toJsonText(dictionary);
        // The encoder with line breaks is used here, while the decoding benchmarks start from
        // unbroken Base64. Before the breaks, 1024 bytes become 4 × 342 = 1368 characters.
        benchmark::DoNotOptimize(gzipCompress(base64EncodeWithLineBreaks(json.data(), json.size()), 1 << 30));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void gzipBase64Decode(benchmark::State& state)
{
    const std::string json = toJsonText(dictionaryOf(size_t(state.range(0))));
    const std::string reply = *gzipCompress(base64EncodeToString(json.data(), json.size()), 1 << 30);
    for (auto _ : state) {
        // The same stages as a scrambled reply, without the unscrambling: gunzip, Base64, then the
        // JSON parse, which stays inside the timed loop because decodingJSON is given text too.
        auto base64 = gunzip(reply, 1 << 30);
        benchmark::DoNotOptimize(parseJson(*base64DecodeStrict(*base64)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The argument reaches each benchmark as state.range(0): 1 << 10 is 1024 bytes and 64 << 10 is
// 65536.
BENCHMARK(encode)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(decode)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(gzipBase64Encode)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(gzipBase64Decode)->Arg(1 << 10)->Arg(64 << 10);

// The SDK on a run loop of this thread, against the loopback API.
struct LoopbackSdk {
    // The members are built before this body runs, so the server already has a base URL to give to
    // the settings. The two canned replies answer the paths that the round-trip benchmarks post
    // to.
    LoopbackSdk()
    {
        PlatformSettings settings;
        settings.baseURL = server.baseURL();
        PLSdkContext::start(
            runLoop, wallClock, ApplicationPaths(folder.path() / "bundle", folder.path() / "data"), settings);
        server.replyJson("login/dologin", R"({"z":1,"b":"player8","x":"登录成功","sid":"abc"})");
        server.replyJson("Sdkhome/yzm", R"({"a":1,"b":"ok"})");
    }
    // The SDK stops in the destructor's body, while the run loop and the wall clock it was started
    // with still exist.
    ~LoopbackSdk() { PLSdkContext::stop(); }

    // Runs the loop until the request's one callback came.
    template <typename Send> void roundTrip(benchmark::State& state, Send send)
    {
        // Either callback ends the wait, so a request that fails also counts as a finished trip;
        // only silence is reported as an error. Both lambdas refer to this local flag.
        bool done = false;
        send([&](const JsonValue&) { done = true; }, [&](const platform::URLError&) { done = true; });
        if (!runLoop.runUntil([&] { return done; }, 30))
            state.SkipWithError("no reply");
    }

    test::PlatformApiServer server { alphabet };
    test::TempDir folder;
    // The run loop is built on this clock, so the clock is declared before it and destroyed after
    // it.
    ManualClock clock;
    RunLoop runLoop { clock };
    ManualWallClock wallClock { 1700000000 };
};

void scrambledRoundTrip(benchmark::State& state)
{
    LoopbackSdk sdk;
    // One dictionary of at least 256 bytes serves all iterations, so building it is not timed;
    // sending it and handling the reply are.
    const JsonDocument parameters = dictionaryOf(256);
    for (auto _ : state) {
        sdk.roundTrip(state, [&](PlatformSuccess success, PlatformFailure failure) {
            NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
                "login/dologin", parameters, std::move(success), std::move(failure));
        });
    }
}

void formRoundTrip(benchmark::State& state)
{
    LoopbackSdk sdk;
    // Parsed once, ahead of the loop; each trip passes the same object by reference.
    auto parameters = parseJson(R"({"tel":"13800000000","type":"8","appid":"77"})");
    for (auto _ : state) {
        sdk.roundTrip(state, [&](PlatformSuccess success, PlatformFailure failure) {
            TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
                "Sdkhome/yzm", *parameters, std::move(success), std::move(failure));
        });
    }
}

BENCHMARK(scrambledRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(formRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
