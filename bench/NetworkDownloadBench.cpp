// Downloads from a loopback HTTP server through the network manager and its
// transport (into cache files), against plain libcurl fetching the same files
// into files with its multi interface in one process: 200 small files at once,
// and one 50 MB file.
#include "platform/urlsession/CurlHandles.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/resources/Network.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int smallFileCount = 200;
constexpr size_t smallFileSize = 8 << 10;
constexpr size_t largeFileSize = 50 << 20;

struct Served {
    Served()
    {
        for (int i = 0; i < smallFileCount; ++i)
            server.route(
                "/small/" + std::to_string(i), TestResponse::withBody(std::string(smallFileSize, char('a' + i % 26))));
        server.route("/large", TestResponse::withBody(std::string(largeFileSize, 'L')));
    }
    TestHttpServer server;
};

// The first call comes from urlsFor, ahead of the timed loop, so building the bodies is not
// measured. The instance is never deleted and serves all four benchmarks.
Served& served()
{
    static Served* instance = new Served;
    return *instance;
}

std::vector<std::string> urlsFor(bool large)
{
    std::vector<std::string> urls;
    if (large)
        urls.push_back(served().server.url("/large"));
    else
        for (int i = 0; i < smallFileCount; ++i)
            urls.push_back(served().server.url("/small/" + std::to_string(i)));
    return urls;
}

// The counters are locals of runNetwork's loop body and must outlive the listener's last call.
// They are plain ints, so the calls have to come on the thread that polls them. A failure counts
// as done too, and the wait relies on one ending per request: with none it would not finish, with
// two it would finish early.
class CountingListener final : public RequestListener {
public:
    CountingListener(int& done, int& failed)
        : m_done(done)
        , m_failed(failed)
    {
    }
    void onSuccess(const RequestInfo&, const std::string&) override { m_done++; }
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { m_done++; }
    void onError(const std::string&) override { m_failed++, m_done++; }
    void onTimeout(const std::string&) override { m_failed++, m_done++; }
    void onHeader(const std::string&, int32_t) override { }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override { m_failed++, m_done++; }

private:
    int& m_done;
    int& m_failed;
};

void runNetwork(benchmark::State& state, bool large)
{
    const auto urls = urlsFor(large);
    AsyncTaskPool::create();
    for (auto _ : state) {
        // A new folder per iteration keeps files cached by an earlier one from answering. It is
        // declared before the network, so it goes only after the network is destroyed.
        TempDir dir;
        NetworkEnvironment environment;
        environment.cacheDirectory = (dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory();
        Network network(std::move(environment));
        network.applyPreloadPath();
        int done = 0;
        int failed = 0;
        for (const auto& url : urls) {
            auto info = std::make_unique<RequestInfo>();
            info->url = url;
            network.request(std::move(info), std::make_unique<CountingListener>(done, failed));
        }
        // This thread runs the main-thread list itself. Each pass sleeps at least 100
        // microseconds, which is part of the measured time.
        while (done < int(urls.size())) {
            AsyncTaskPool::runMainThreadCallbacks();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (failed)
            state.SkipWithError("a download failed");
    }
    AsyncTaskPool::destroy();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
    // Five iterations of the small files give 5 * 200 * 8192 = 8,192,000 bytes.
    state.SetBytesProcessed(
        int64_t(state.iterations()) * int64_t(urls.size()) * int64_t(large ? largeFileSize : smallFileSize));
}

struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libcurl passes size as 1 and takes a return value other than the number of bytes offered as a
// failed write, so fwrite's item count serves as the byte count.
size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

void runCurl(benchmark::State& state, bool large)
{
    const auto urls = urlsFor(large);
    platform::ensureCurlInitialized();
    for (auto _ : state) {
        TempDir dir;
        platform::CurlMulti multi(curl_multi_init());
        std::vector<platform::CurlEasy> easies;
        std::vector<std::unique_ptr<FILE, CloseFile>> files;
        std::vector<platform::CurlAttachment> attachments;
        for (size_t i = 0; i < urls.size(); ++i) {
            files.emplace_back(std::fopen((dir.path() / std::to_string(i)).c_str(), "wb"));
            easies.emplace_back(curl_easy_init());
            CURL* easy = easies.back().get();
            curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
            // The raw FILE and easy handle pointers stay valid while the vectors grow, since only
            // their owners move.
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, files.back().get());
            curl_multi_add_handle(multi.get(), easy);
            attachments.emplace_back(multi.get(), easy);
        }
        // Starts at 1 only to enter the loop; curl_multi_perform overwrites it with the number of
        // unfinished transfers. At 0 the poll, which can wait up to 100 ms, is skipped, so it does
        // not delay the end.
        int running = 1;
        while (running) {
            curl_multi_perform(multi.get(), &running);
            if (running)
                curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
        }
        // The attachments go while the handles they were given still exist. At the end of the body
        // the files are closed, then the easy handles, the multi handle and the folder go, so
        // flushing the files is measured too.
        attachments.clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
    state.SetBytesProcessed(
        int64_t(state.iterations()) * int64_t(urls.size()) * int64_t(large ? largeFileSize : smallFileSize));
}

void networkSmallFiles(benchmark::State& state)
{
    runNetwork(state, false);
}
void networkLargeFile(benchmark::State& state)
{
    runNetwork(state, true);
}
void curlSmallFiles(benchmark::State& state)
{
    runCurl(state, false);
}
void curlLargeFile(benchmark::State& state)
{
    runCurl(state, true);
}

} // namespace

// Real time counts the waiting for transfers, which this thread's CPU time would leave out.
BENCHMARK(networkSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(curlSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(networkLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(curlLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
