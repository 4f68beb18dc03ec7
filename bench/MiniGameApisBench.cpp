// The mini-game's wx.request and storage functions against the runtime
// functions under them, in one started context: JSON round trips per second
// to a loopback server through wx.request and through vorel_native.httpRequest
// (the answer parsed by the script the same way), and stored values per second
// through setStorageSync/getStorageSync and through the localStorage functions.
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Network.h"
#include "rt2/scripts/packer/ModuleBundle.h"
#include "tests/rt2/iOS/RecordingRuntime.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace {

// A file that can't be opened gives an empty string here, not an error, so a wrong module name
// shows up only later, when the bundle is built or run.
std::string moduleSource(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string wxScript()
{
    packer::ModuleBundle bundle;
    for (const char* name :
        { "common/Native", "common/Timers", "wagame/Callbacks", "wagame/Emitter", "wagame/Request", "wagame/Storage" })
        bundle.modules.push_back({ name, moduleSource(name) });
    // The entry module publishes what the benchmark scripts need as globals, since code passed to
    // eval later has no require of its own here. Its paths are relative to bench/, so
    // '../wagame/Request' finds the module bundled as wagame/Request.
    bundle.modules.push_back({ "bench/wx",
        "global.setTimeout = require('../common/Timers').setTimeout;"
        "var request = require('../wagame/Request'), storage = require('../wagame/Storage');"
        "global.wx = { request: request.request, setStorageSync: storage.setStorageSync,"
        " getStorageSync: storage.getStorageSync };" });
    bundle.entry = "bench/wx";
    std::string error;
    return packer::moduleBundleText(bundle, error);
}

// A started context with the platform's request and storage functions, a
// network manager on the real transport, and the wx functions loaded.
class BenchContext {
public:
    BenchContext()
    {
        // Options are process-wide, so each context starts from a cleared set and clears it again
        // on destruction.
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        m_services = std::make_shared<RecordingServices>();
        m_services->useNeighbours(m_native);
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        // The network manager that init leaves in the context is shut down before it is replaced
        // by one with its own cache directory and transport.
        m_context->network->shutdown();
        NetworkEnvironment environment;
        environment.cacheDirectory = (m_dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory("");
        m_context->network = std::make_unique<Network>(std::move(environment));
        m_context->network->applyPreloadPath();
        FileUtils::getInstance().setWorkDirectory(m_dir.withSlash());
        m_platformServices.initStorage("http://bench.example/game/index.html");
        // The lambda is called on the spot, so the route receives a finished response and not a
        // handler.
        m_server.route("/level.json", []() {
            TestResponse response = TestResponse::withBody(R"({"level":3,"names":["a","b","c"],"score":1234.5})");
            response.headers.push_back({ "Content-Type", "application/json" });
            return response;
        }());
        eval(wxScript());
        // These are script globals so that separate eval calls share them: done counts every
        // finished request, failed ones included, and failed counts only the bad ones.
        eval("var url = '" + m_server.url("/level.json") + "'; var done = 0, failed = 0;");
    }
    // Storage and the context go first, while the server and work directory still exist. The
    // temporary directory outlives this body because m_dir is the first member and so is destroyed
    // last.
    ~BenchContext()
    {
        m_platformServices.resetStorage();
        m_context.reset();
        m_server.stop();
        FileUtils::getInstance().reset();
        RuntimeOptions::clear();
    }

    // A result that isn't a JSValue becomes an empty string, so callers that need a number or a
    // boolean must pass source that evaluates to one.
    std::string eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "bench.js");
        JSContextRef ctx = m_context->scriptEngine->globalContext();
        return result.type() == ScriptValueType::JSValue ? jsValueToStdString(ctx, result.jsValue()) : std::string();
    }
    // Drains the main-thread list until `done` reaches `count`.
    bool waitFor(int count)
    {
        while (std::stoi(eval("done")) < count) {
            AsyncTaskPool::runMainThreadCallbacks();
            std::this_thread::yield();
        }
        // failed is never reset, so a single bad request makes this and each later call return
        // false.
        return eval("failed") == "0";
    }

private:
    TempDir m_dir;
    TestHttpServer m_server;
    EventList m_events;
    // Holds a reference to m_events, which must therefore stay declared above it.
    RecordingPlatform m_platform { m_events };
    iOSVorelNativeServices m_native;
    iOSRuntimeServices m_platformServices;
    std::shared_ptr<RecordingServices> m_services;
    std::unique_ptr<iOSNativeContext> m_context;
};

void runRoundTrips(benchmark::State& state, const char* start)
{
    BenchContext context;
    int sent = 0;
    for (auto _ : state) {
        context.eval(start);
        // done is cumulative, so the target grows by one per iteration: the third pass waits for
        // done to reach 3. Only one request is in flight at a time.
        if (!context.waitFor(++sent)) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_WxRequestJson(benchmark::State& state)
{
    // The script reads r.data.level directly, so parsing is left to wx.request. Each callback path
    // must raise done, or waitFor would loop forever.
    runRoundTrips(state,
        "wx.request({ url: url, success: function (r) { if (r.data.level === 3) ++done; else { ++failed; ++done; } },"
        " fail: function () { ++failed; ++done; } });");
}
BENCHMARK(BM_WxRequestJson)->UseRealTime();

void BM_HttpRequestJson(benchmark::State& state)
{
    runRoundTrips(state,
        "vorel_native.httpRequest(url, 'GET', '{}', '', false, {"
        " onHeader: function () {},"
        " onSuccess: function (u, text) { if (JSON.parse(text).level === 3) ++done; else { ++failed; ++done; } },"
        " onError: function () { ++failed; ++done; }, onTimeout: function () { ++failed; ++done; } }, 1000000);");
}
BENCHMARK(BM_HttpRequestJson)->UseRealTime();

// One set and one get of a small object per item.
void runStorage(benchmark::State& state, const char* loop)
{
    BenchContext context;
    // Must equal the loop bound written inside the script text below, or the reported item rate is
    // wrong.
    constexpr int perIteration = 100;
    for (auto _ : state) {
        if (context.eval(std::string("(function () { var ok = true; for (var i = 0; i < 100; ++i) { ") + loop
                + " } return ok; })()")
            != "true") {
            state.SkipWithError("a value came back wrong");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * perIteration);
}

void BM_WxStorageSync(benchmark::State& state)
{
    // Ten keys are reused, so i = 37 overwrites k7 and must read back level 37. After one mismatch
    // ok stays false and the short circuit skips the remaining reads.
    runStorage(state,
        "wx.setStorageSync('k' + (i % 10), { level: i, name: 'hero' });"
        " ok = ok && wx.getStorageSync('k' + (i % 10)).level === i;");
}
BENCHMARK(BM_WxStorageSync);

void BM_LocalStorageFunctions(benchmark::State& state)
{
    runStorage(state,
        "vorel_native.localStorageSetItem('k' + (i % 10), JSON.stringify({ level: i, name: 'hero' }));"
        " ok = ok && JSON.parse(vorel_native.localStorageGetItem('k' + (i % 10))).level === i;");
}
BENCHMARK(BM_LocalStorageFunctions);

} // namespace
