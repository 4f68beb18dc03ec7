// Element queries of a 2,000-element page: through the window shim's
// `document` (which gives each element its style object and the list its
// item()) against the native document alone. The "us_per_query" counter is
// the figure to compare.
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/DomParserHost.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/media/DomNodeBindings.h"
#include "rt2/media/DomParserBinding.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/scripts/BuiltinScriptBundle.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace vorel;

namespace {

constexpr int elementCount = 2000;
// Must equal the loop bound of 100 written into each script below, since query() divides by it to
// get the time of one query.
constexpr double queriesPerIteration = 100;

// Answers the parser without running any script: loads fail at once, script text is dropped, and
// continuations wait in `steps` until the Page constructor runs them.
class QuietHost final : public DomParserHost {
public:
    void loadScript(const std::string&, std::unique_ptr<ScriptLoadCompletion> completion) override
    {
        completion->onFailed("{}");
    }
    void runScript(const std::string&) override { }
    void runInlineScript(const std::string&, const std::string&, int) override { }
    void documentFinished() override { }
    void logError(const char*, const char*) override { }
    void postParseStep(std::function<void()> step) override { steps.push_back(std::move(step)); }
    // The parse's continuations, which the runtime's ticks would run.
    std::vector<std::function<void()>> steps;
};

// An exception is only printed to stderr under the script's name; the caller gets no result and
// carries on.
void evaluate(JSContextRef ctx, const char* text, const char* name)
{
    JSString source(text);
    JSString url(name);
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, source.get(), nullptr, url.get(), 0, &exception);
    if (exception)
        std::fprintf(stderr, "%s threw\n", name);
}

// A context with the runtime's document over a page of `elementCount`
// elements (half div, half span, every one of class "item") and the window shim.
struct Page {
    // The order matters: the natives object must exist before the bindings and the document are
    // attached to it, and the built-in scripts run before the page is parsed.
    Page()
        : context(Adopt, JSGlobalContextCreate(nullptr))
    {
        JSContextRef ctx = context.get();
        ScriptPropertyName::createAll();
        probeValueEncoding(context.get(), {});
        // A top-level `var` becomes a property of the global object, which is how the next
        // statement finds it from C++.
        evaluate(ctx,
            "var vorel_native = { global: this, jsengine: 'jsc', nativeConsole: true, mode: 0,"
            " getWindowInnerWidth: function () { return 960; }, getWindowInnerHeight: function () { return 540; },"
            " getDevicePixelRatio: function () { return 1; }, getUserAgent: function () { return 'bench/1'; },"
            " getPlatform: function () { return 'Linux'; }, getSystemInfo: function () { return '{}'; } };",
            "natives");
        JSObjectRef native
            = JSValueToObject(ctx, getJSPropertyByName(ctx, JSContextGetGlobalObject(ctx), "vorel_native"), nullptr);
        registerDomParserBinding(ctx, native);
        registerDomNodeBindings(ctx, native);
        auto host = std::make_unique<QuietHost>();
        // Taken before the move below empties `host`; the queue is still needed after the document
        // has been given the host.
        QuietHost* quietHost = host.get();
        document = HtmlDocument::create(std::move(host), nullptr);
        setJSPropertyByName(ctx, native, "DomParser", coreObjectToJSValue(ctx, document.get()));
        const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        if (bundle) {
            for (BuiltinScriptId id : { BuiltinScriptId::XmlParser, BuiltinScriptId::WindowShim }) {
                const BuiltinScript script = bundle->script(id);
                evaluate(ctx, script.text.data(), script.sourceName);
            }
        }
        document->setReady();
        // The process id keeps benchmarks running at the same time from sharing a page file.
        const auto path
            = std::filesystem::temp_directory_path() / ("document-bench-" + std::to_string(getpid()) + ".html");
        {
            // The inner block closes the stream, so the whole page is on disk before parseFile is
            // given its path.
            std::ofstream page(path);
            page << "<html><body>";
            // Even indexes give a div and odd ones a span, so 2,000 elements hold 1,000 of each.
            for (int i = 0; i < elementCount; ++i)
                page << (i % 2 ? "<span class=\"item\"></span>" : "<div class=\"item\"></div>");
            page << "</body></html>";
        }
        document->parseFile("http://127.0.0.1/index.html", path.string());
        // A step may post further steps. Swapping the queue out first keeps the loop's vector from
        // changing under it, and the rounds end once one posts nothing.
        while (!quietHost->steps.empty()) {
            auto steps = std::exchange(quietHost->steps, {});
            for (auto& step : steps)
                step();
        }
        std::filesystem::remove(path);
    }
    // The document and the script objects' bindings go while the context is still alive: members
    // are destroyed only after this body, and `context`, declared first, goes last.
    ~Page()
    {
        document->close();
        document = {};
        unbindAllScriptObjects();
        resetAllHolders();
        releaseAllHandedOverObjects();
    }

    JSGlobalContext context;
    ObjectRef<HtmlDocument> document;
};

// Building the page stays outside the measured time. As an example, 50 iterations taking 1,000,000
// us make 5,000 queries, so the counter reads 200.
void query(benchmark::State& state, const char* loop)
{
    Page page;
    JSString source(loop);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSEvaluateScript(page.context.get(), source.get(), nullptr, nullptr, 0, nullptr));
    const double us = double(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    state.counters["us_per_query"] = us / (double(state.iterations()) * queriesPerIteration);
}

void tagNameThroughShim(benchmark::State& state)
{
    // Each query should match the 1,000 divs, so `n` ends at 100,000; as the script's last
    // expression it is the value handed to DoNotOptimize.
    query(state, "var n = 0; for (var i = 0; i < 100; i++) n += document.getElementsByTagName('div').length; n");
}
void tagNameNative(benchmark::State& state)
{
    // The same loop on the object the Page constructor stored as `DomParser`, so the difference
    // from the variant above is the shim's cost.
    query(state,
        "var n = 0; for (var i = 0; i < 100; i++) n += vorel_native.DomParser.getElementsByTagName('div').length; n");
}
void selectorThroughShim(benchmark::State& state)
{
    // Every element has the class, so each query should match all 2,000, twice as many as the tag
    // name queries.
    query(state, "var n = 0; for (var i = 0; i < 100; i++) n += document.querySelectorAll('.item').length; n");
}
void selectorNative(benchmark::State& state)
{
    query(state,
        "var n = 0; for (var i = 0; i < 100; i++) n += vorel_native.DomParser.querySelectorAll('.item').length; n");
}

} // namespace

// Wall time here matches the steady clock behind us_per_query.
BENCHMARK(tagNameThroughShim)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tagNameNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(selectorThroughShim)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(selectorNative)->Unit(benchmark::kMillisecond)->UseRealTime();
