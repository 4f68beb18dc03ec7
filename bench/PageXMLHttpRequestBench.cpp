// The page's XMLHttpRequest of a fresh cached 1 MiB file (no request goes
// out: the cache answers from its file) against the same two natives called
// directly: vorel_native.loadResource, then readResource of the local file.
// Both read the answer as text on a worker and hand it to the script.
#include "PageBenchContext.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>

using namespace vorel;

namespace {

constexpr size_t fileSize = 1 << 20;

test::TestHttpServer& server()
{
    static auto* instance = [] {
        auto* made = new test::TestHttpServer;
        made->route("/game/level.txt",
            test::TestResponse { 200, { { "Cache-Control", "max-age=86400" } }, std::string(fileSize, 'x') });
        return made;
    }();
    return *instance;
}

// Runs `request` (a script that calls benchDone() once the text has arrived)
// once to fill the cache, then once per iteration.
void runCached(benchmark::State& state, const std::string& request)
{
    bench::PageBenchContext page(server().url("/game/index.html"), { "webgame/XMLHttpRequest" });
    page.evalString("var length = 0; function received(text) { length = text.length; benchDone(); }");
    page.evalString(request);
    if (!page.runUntilDone() || page.evalString("length") != std::to_string(fileSize)) {
        state.SkipWithError("the file never arrived");
        return;
    }
    const size_t served = server().requests().size();
    for (auto _ : state) {
        page.evalString(request);
        if (!page.runUntilDone()) {
            state.SkipWithError("the file never arrived");
            return;
        }
    }
    if (server().requests().size() != served)
        state.SkipWithError("the cache went back to the server");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileSize));
}

void BM_XMLHttpRequestOfCachedFile(benchmark::State& state)
{
    runCached(state,
        "var x = new XMLHttpRequest(); x.open('GET', 'level.txt', true);"
        "x.onload = function () { received(x.responseText); }; x.send();");
}

void BM_LoadAndReadResourceOfCachedFile(benchmark::State& state)
{
    runCached(state,
        "vorel_native.loadResource('level.txt', { onSuccess: function (url) {"
        "  vorel_native.readResource(url, { onSuccess: received }, 0, true); } });");
}

} // namespace

BENCHMARK(BM_XMLHttpRequestOfCachedFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadAndReadResourceOfCachedFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
