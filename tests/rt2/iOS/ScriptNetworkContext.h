// A started context whose vorel_native request and file functions are the
// platform's, over a real network manager with the real transport and a cache
// in the test's own folder, against a loopback server. The test's thread is the
// main thread: it drains the main-thread task list by hand.
//
// Scripts record handler calls with rec(): each call appends "success",
// "error", "timeout", "header:<status>", "abort:<argument count>" or "progress"
// to r.calls and keeps its arguments.
#pragma once

#include "RunningContext.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Network.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorel::test {

class ScriptNetworkContextTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        services->useNeighbours(nativeServices);
        context->network->shutdown();
        NetworkEnvironment environment;
        environment.cacheDirectory = (dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory("");
        environment.clock = [] { return int64_t(1700000000); };
        context->network = std::make_unique<Network>(std::move(environment));
        context->network->applyPreloadPath();
        context->network->getResourceCache().setBaseUrl(server.url("/game/index.html"));
        eval(R"(
            function rec() {
                var r = { calls: [] };
                r.onSuccess = function (url, data) { r.calls.push('success'); r.url = url; r.data = data; r.count = arguments.length; };
                r.onError = function (json) { r.calls.push('error'); r.json = json; };
                r.onTimeout = function (json) { r.calls.push('timeout'); r.json = json; };
                r.onHeader = function (json, status) { r.calls.push('header:' + status); r.headers = json; r.statusType = typeof status; };
                r.onAbort = function () { r.calls.push('abort:' + arguments.length); };
                r.onProgress = function () { r.calls.push('progress'); };
                return r;
            }
            function finished(r) {
                return r.calls.some(function (c) { return c != 'progress' && c.indexOf('header') != 0; });
            })");
    }
    void TearDown() override
    {
        RunningContextTest::TearDown();
        server.stop();
        FileUtils::getInstance().unmountAllPackages();
        FileUtils::getInstance().reset();
    }

    // Drains the main-thread list until the script expression `condition` is
    // true; fails after a long while rather than hanging the suite.
    void drainUntil(const std::string& condition)
    {
        test::drainUntil([&] { return evalString(condition) == "true"; }, "never true: " + condition);
        // Anything queued behind the final call would show up now.
        AsyncTaskPool::runMainThreadCallbacks();
    }
    void drainUntilFinished(const std::string& recorder) { drainUntil("finished(" + recorder + ")"); }
    // Waits until everything the clients reported so far on the context's
    // script queue has run, so that it is on the main-thread list.
    void flushClientQueue()
    {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        context->jsQueue->async([&] {
            std::lock_guard lock(mutex);
            done = true;
            ran.notify_all();
        });
        std::unique_lock lock(mutex);
        ran.wait(lock, [&] { return done; });
    }
    // The text of the local file that the cache keeps for `url`.
    std::string cachedText(const std::string& url)
    {
        CacheRecord record;
        EXPECT_TRUE(context->network->getResourceCache().lookup(url, record));
        return readFile(record.path);
    }

    TempDir dir;
    TestHttpServer server;
    iOSVorelNativeServices nativeServices;
};

} // namespace vorel::test
