// Parsing a generated page of 1 MB and of 5 MB through the page document, as
// the runtime does: the time of the whole parse, and the longest stretch the
// main thread spent in one call (the start, or one posted continuation), which
// is the longest frame the parse can cause. Also a 40,000-deep page.
#include "rt2/core/DomParserHost.h"
#include "rt2/media/HtmlDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;

namespace {

using Clock = std::chrono::steady_clock;

class BenchHost final : public DomParserHost {
public:
    void loadScript(const std::string&, std::unique_ptr<ScriptLoadCompletion>) override { }
    void runScript(const std::string&) override { }
    void runInlineScript(const std::string&, const std::string&, int) override { }
    void documentFinished() override { finished = true; }
    void logError(const char*, const char*) override { }
    void postParseStep(std::function<void()> step) { steps.push_back(std::move(step)); }

    std::vector<std::function<void()>> steps;
    bool finished { false };
};

// Rows of nested blocks with attributes and text, as a long game page might
// carry (menus, tables of levels, inline data), until `bytes` are reached.
std::string typicalPage(size_t bytes)
{
    std::string page = "<!DOCTYPE html><html><head><title>bench</title></head><body>";
    for (size_t row = 0; page.size() < bytes; ++row) {
        const std::string id = std::to_string(row);
        page += "<div class=\"row\" id=\"r" + id + "\" data-level=\"" + id + "\"><ul>";
        for (int item = 0; item < 4; ++item)
            page += "<li><a href=\"#l" + id + "\"><span class=\"name\">Level " + id
                + "</span></a> <em>stars</em> 3 of 3, best time 01:23.45</li>";
        page += "</ul><p>Some longer text of the row, with <b>bold</b> words and more.</p></div>\n";
    }
    return page + "</body></html>";
}

std::string deepPage(size_t depth)
{
    std::string page = "<body>";
    for (size_t i = 0; i < depth; ++i)
        page += "<div>";
    return page;
}

void parsePage(benchmark::State& state, const std::string& page)
{
    const std::string path = "/tmp/vorel-page-parse-bench.html";
    std::ofstream(path, std::ios::binary) << page;
    double totalMs = 0;
    double longestMs = 0;
    size_t ticks = 0;
    for (auto _ : state) {
        auto owned = std::make_unique<BenchHost>();
        BenchHost& host = *owned;
        ObjectRef<HtmlDocument> document = HtmlDocument::create(std::move(owned), nullptr);
        document->setReady();
        const auto start = Clock::now();
        document->parseFile("http://bench.test/index.html", path);
        longestMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        totalMs = longestMs;
        ticks = 1;
        while (!host.steps.empty()) {
            auto steps = std::move(host.steps);
            host.steps.clear();
            const auto tick = Clock::now();
            for (auto& step : steps)
                step();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - tick).count();
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++ticks;
        }
        if (!host.finished)
            state.SkipWithError("the document never finished");
        document->close();
    }
    state.counters["parse_ms"] = totalMs;
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["ticks"] = double(ticks);
    std::remove(path.c_str());
}

void BM_ParsePage1MB(benchmark::State& state)
{
    parsePage(state, typicalPage(1 << 20));
}
void BM_ParsePage5MB(benchmark::State& state)
{
    parsePage(state, typicalPage(5 << 20));
}
void BM_ParseDeepPage40k(benchmark::State& state)
{
    parsePage(state, deepPage(40000));
}

} // namespace

BENCHMARK(BM_ParsePage1MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParsePage5MB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ParseDeepPage40k)->Unit(benchmark::kMillisecond)->Iterations(1);
