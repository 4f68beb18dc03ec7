// The page document over the network manager and a loopback server: the page
// and its scripts download through the HTTP cache, as the runtime's page host
// does it. The test's thread plays the main thread and drains the main-thread
// task list by hand.
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/Network.h"
#include "tests/rt2/media/DocumentTestHost.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <chrono>
#include <map>
#include <thread>

namespace vorel::test {
namespace {

// Hands a download's outcome to the document's completion: loaded for a 200
// answer, failed for any other answer or a network error.
class ScriptListener final : public RequestListener {
public:
    // The completion is owned here, but `files` and `answers` are references into the fixture. The
    // network holds the listener, so the fixture drops the network in TearDown, before those
    // members are destroyed.
    ScriptListener(
        std::unique_ptr<ScriptLoadCompletion> completion, std::map<std::string, std::string>& files, int& answers)
        : m_completion(std::move(completion))
        , m_files(files)
        , m_answers(answers)
    {
    }
    void onSuccess(const RequestInfo& request, const std::string& localPath) override
    {
        // Counted before the status check, so that a refused script still counts as answered. That
        // is how four requests, one of them for a route that does not exist, give four answers.
        ++m_answers;
        // The status comes from an earlier onHeader. If none was reported it is still 0, which
        // takes the failure path too.
        if (m_status != 200) {
            m_completion->onFailed("{}");
            return;
        }
        // The path is stored before the completion runs, because the host's reader looks the
        // script's text up in `files` by this URL.
        m_files[request.url] = localPath;
        m_completion->onLoaded(request);
    }
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    void onError(const std::string& json) override
    {
        ++m_answers;
        m_completion->onFailed(json);
    }
    void onTimeout(const std::string& json) override
    {
        ++m_answers;
        m_completion->onTimeout(json);
    }
    void onHeader(const std::string&, int32_t status) override { m_status = status; }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override { }

private:
    std::unique_ptr<ScriptLoadCompletion> m_completion;
    std::map<std::string, std::string>& m_files;
    int& m_answers;
    int32_t m_status { 0 };
};

// The entry page's download: keeps the local file.
class PageListener final : public RequestListener {
public:
    // The reference is to a local of load(), which drains until the string is filled before it
    // goes on.
    explicit PageListener(std::string& path)
        : m_path(path)
    {
    }
    void onSuccess(const RequestInfo&, const std::string& localPath) override { m_path = localPath; }
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    // A non-empty path is what ends the wait in load(). This marker ends it as a real path would,
    // and the assertion there then reports the failure.
    void onError(const std::string&) override { m_path = "error"; }
    void onTimeout(const std::string&) override { m_path = "error"; }
    void onHeader(const std::string&, int32_t) override { }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override { }

private:
    std::string& m_path;
};

// Fixture that joins a document host, a real Network and a local server. Downloads are answered
// only while the test's thread drains, so a test starts a load and then drains until the effect it
// waits for shows.
class DocumentLoopbackTest : public DocumentScriptTest {
protected:
    void SetUp() override
    {
        DocumentScriptTest::SetUp();
        AsyncTaskPool::create();
        RuntimeOptions::clear();
        NetworkEnvironment environment;
        // The cache lives in the fixture's own temporary directory, so its files are kept apart
        // from those of other tests.
        environment.cacheDirectory = (dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory("");
        network = std::make_unique<Network>(std::move(environment));
        network->applyPreloadPath();
    }
    void TearDown() override
    {
        // The document side goes first, then the network that feeds it, then the server. The
        // network is reset by hand because as a member it would otherwise outlive the pool
        // destroyed below.
        DocumentScriptTest::TearDown();
        network.reset();
        server.stop();
        AsyncTaskPool::destroy();
    }

    static void drainUntil(const std::function<bool()>& done) { test::drainUntil(done, "the network never answered"); }

    std::unique_ptr<RequestInfo> request(const std::string& url)
    {
        // The page and its scripts both use the cached method, since each listener needs a local
        // file path rather than the bytes.
        auto info = std::make_unique<RequestInfo>();
        info->url = url;
        info->method = HttpMethodCode::CachedGet;
        return info;
    }

    // Downloads the page at `path` and parses it with a host that loads
    // through the network manager.
    void load(const std::string& path)
    {
        std::string pagePath;
        network->request(request(server.url(path)), std::make_unique<PageListener>(pagePath));
        drainUntil([&] { return !pagePath.empty(); });
        // A fatal assertion in a helper returns from the helper only, so the calling test carries
        // on after it.
        ASSERT_NE("error", pagePath);

        // The host gets two callbacks. The first starts a download and returns at once, with the
        // answer arriving through ScriptListener during a later drain; the second reads the text
        // of a script already stored on disk.
        auto testHost = std::make_unique<DocumentTestHost>(
            ctx(),
            [this](const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion) {
                ++asked;
                network->request(request(url), std::make_unique<ScriptListener>(std::move(completion), files, answers));
            },
            [this](const std::string& url) {
                const DataBuffer text = readDiskFile(files[url]);
                // The length is passed explicitly, so the file's bytes need no terminating zero.
                return std::string(reinterpret_cast<const char*>(text.getBytes()), size_t(text.getSize()));
            });
        HtmlDocument& created = makeDocument(std::move(testHost));
        created.setReady();
        // The document gets both the server's URL and the local copy: it is parsed from the file
        // but keeps the address it was fetched from.
        created.parseFile(server.url(path), pagePath);
    }

    TempDir dir;
    TestHttpServer server;
    std::unique_ptr<Network> network;
    std::map<std::string, std::string> files;
    int asked { 0 };
    int answers { 0 };
};

TEST_F(DocumentLoopbackTest, ScriptsRunInDocumentOrderAndAFailedOneIsSkipped)
{
    server.route("/a.js", TestResponse::withBody("log('a')"));
    server.route("/w.js", TestResponse::withBody("log('written external')"));
    server.route("/late.js", TestResponse::withBody("log('late')"));
    // The written script's closing tag is spelled `<\/script>` in the page. The HTML parser
    // therefore does not end the outer script there, while the script's string literal drops the
    // backslash and writes a normal closing tag.
    const std::string page = "<html><head>"
                             "<script>log('inline')</script>"
                             "<script src='"
        + server.url("/a.js")
        + "'></script>"
          "<script src='"
        + server.url("/missing.js")
        + "'></script>"
          "<script>doc.write('<script src=\""
        + server.url("/w.js")
        + "\"><\\/script>'); log('writer')</script>"
          "<script src='"
        + server.url("/late.js")
        + "'></script>"
          "</head><body><p id=end></p></body></html>";
    server.route("/index.html", TestResponse::withBody(page));
    // Defined before the page loads, so that the callback exists when the document finishes.
    eval("var loaded = 0; function onHtmlLoaded() { loaded++; log('loaded'); }");

    load("/index.html");
    drainUntil([&] { return host->finishedCount > 0; });
    // "writer" precedes "written external" because the writing script runs to its end first. The
    // written script still runs before late.js, since it is inserted at the point of writing.
    // missing.js has no route and leaves no entry.
    EXPECT_EQ("inline,a,writer,written external,late,loaded", calls());
    // a.js, missing.js, w.js and late.js; inline scripts are never requested.
    EXPECT_EQ(4, asked);
    EXPECT_EQ(4, answers);
    EXPECT_TRUE(evalBool("doc.getElementById('end') !== null"));
    // Nothing fires twice, however long the loop runs on.
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ(1, int(JSValueToNumber(ctx(), eval("loaded"), nullptr)));
    EXPECT_TRUE(host->exceptions.empty());
}

} // namespace
} // namespace vorel::test
