/*
 * Tests a loopback HTTP server that serves one game folder, from two sides. The first test hands
 * raw request targets straight to bundledFileForTarget and compares the resolved paths, with no
 * server running. The others start a server on a temporary folder and talk to it with libcurl
 * through fetch, which makes one blocking request and returns its status, body and content type.
 * Each test declares its TempDir before any server, so the server is destroyed before the folder.
 */
#include "host/BundledGameServer.h"
#include "tests/support/TempDir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

namespace {

struct Fetched {
    // Stays 0 when the transfer itself fails, so a refused connection can't pass for an HTTP
    // answer.
    long status { 0 };
    std::string body;
    std::string contentType;
};

// libcurl may deliver a body in several pieces, so each call adds to the string given as
// CURLOPT_WRITEDATA.
size_t append(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // Any other count makes libcurl abort the transfer with a write error.
    return size * count;
}

Fetched fetch(const std::string& url, const char* method = nullptr)
{
    Fetched fetched;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // HEAD needs CURLOPT_NOBODY: as a custom request only the method word would change, and
    // libcurl would still wait for the body that Content-Length announces.
    if (method && std::string_view(method) == "HEAD")
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    else if (method)
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &fetched.body);
    // Without this libcurl removes dot segments before sending, and "/../etc/passwd" would reach
    // the server as "/etc/passwd".
    curl_easy_setopt(curl.get(), CURLOPT_PATH_AS_IS, 1L);
    if (curl_easy_perform(curl.get()) == CURLE_OK) {
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &fetched.status);
        char* type = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type);
        // The string belongs to the curl handle and is null when the answer has no Content-Type,
        // so it is copied before the handle is freed.
        fetched.contentType = type ? type : "";
    }
    return fetched;
}

} // namespace

TEST(BundledGameServer, TargetsResolveOnlyInsideTheRoot)
{
    TempDir dir;
    const auto root = dir.path() / "game";
    writeFile(root / "index.html", "<p>");
    writeFile(root / "js" / "a b.js", "1");
    // A real file one level above the root, so a target that escaped would find something.
    writeFile(dir.path() / "secret.txt", "no");
    std::filesystem::create_symlink(dir.path() / "secret.txt", root / "link.txt");
    // The expected paths are canonical while the call below gets the root as it was made, so the
    // test also holds where the temporary folder is reached through a symlink.
    const auto base = std::filesystem::canonical(root);
    struct {
        const char* target;
        // Empty means the target must be refused. For example, "/js%2f..%2f..%2fsecret.txt"
        // decodes to "/js/../../secret.txt", which climbs from js past the root.
        std::filesystem::path file;
    } cases[] = {
        { "/index.html", base / "index.html" },
        { "/index.html?v=2#top", base / "index.html" },
        { "/js/a%20b.js", base / "js" / "a b.js" },
        { "//index.html", base / "index.html" },
        { "/../secret.txt", {} },
        { "/js/../../secret.txt", {} },
        { "/%2e%2e/secret.txt", {} },
        { "/js%2f..%2f..%2fsecret.txt", {} },
        { "/%2E%2E%2Fsecret.txt", {} },
        { "/link.txt", {} },
        { "/js", {} },
        { "/", {} },
        { "/missing.js", {} },
        { "/index.html%00.png", {} },
        { "/js%5c..%5csecret.txt", {} },
        { "/bad%2", {} },
        { "index.html", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(bundledFileForTarget(root, c.target), c.file);
    }
}

TEST(BundledGameServer, ServesTheBundledFilesOverLoopback)
{
    TempDir dir;
    writeFile(dir.path() / "index.html", "<script src=\"game.js\"></script>");
    writeFile(dir.path() / "game.js", "var x = 1;");
    auto server = BundledGameServer::start(dir.path());
    ASSERT_TRUE(server);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the port open.
    EXPECT_EQ(server->baseUrl().rfind("http://127.0.0.1:", 0), 0u) << server->baseUrl();

    Fetched page = fetch(server->baseUrl() + "index.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<script src=\"game.js\"></script>");
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    Fetched script = fetch(server->baseUrl() + "game.js");
    EXPECT_EQ(script.body, "var x = 1;");
    EXPECT_EQ(fetch(server->baseUrl() + "../etc/passwd").status, 404);
    EXPECT_EQ(fetch(server->baseUrl() + "nothing.js").status, 404);
}

// Only reading is served: a method that would change or probe the folder gets
// 405 and nothing else; HEAD answers with the headers alone.
TEST(BundledGameServer, RefusesMethodsOtherThanGetAndHead)
{
    TempDir dir;
    writeFile(dir.path() / "index.html", "<p>page</p>");
    auto server = BundledGameServer::start(dir.path());
    ASSERT_TRUE(server);
    const std::string url = server->baseUrl() + "index.html";
    struct {
        const char* method;
        long status;
        const char* body;
    } cases[] = {
        { "GET", 200, "<p>page</p>" },
        { "HEAD", 200, "" },
        { "POST", 405, "Method Not Allowed\n" },
        { "PUT", 405, "Method Not Allowed\n" },
        { "DELETE", 405, "Method Not Allowed\n" },
        { "OPTIONS", 405, "Method Not Allowed\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Fetched fetched = fetch(url, c.method);
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, c.body);
    }
    // The PUT and DELETE above named this very file, so its text shows that neither took effect.
    EXPECT_EQ(vorel::test::readFile(dir.path() / "index.html"), "<p>page</p>");
}

// A game keeps its origin from one launch to the next: a server started again
// for the same folder, after one that served a page, listens on the same port.
// While that port is held, another server for the folder still serves, on a
// port of its own.
TEST(BundledGameServer, ServesAFolderOnTheSamePortAtEveryStart)
{
    TempDir dir;
    writeFile(dir.path() / "index.html", "<p>page</p>");
    std::string firstUrl;
    {
        auto server = BundledGameServer::start(dir.path());
        ASSERT_TRUE(server);
        firstUrl = server->baseUrl();
        EXPECT_EQ(firstUrl, "http://127.0.0.1:" + std::to_string(preferredPort(dir.path())) + "/");
        // Below the system's ephemeral range, where no connection takes it.
        EXPECT_LT(preferredPort(dir.path()), 32768);
        // A served connection can linger in TIME_WAIT on this port after the server is gone, and
        // the restart below must still get the port.
        EXPECT_EQ(fetch(firstUrl + "index.html").status, 200);
    }
    auto again = BundledGameServer::start(dir.path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->baseUrl(), firstUrl);
    EXPECT_EQ(fetch(again->baseUrl() + "index.html").body, "<p>page</p>");

    // The server in `again` is still alive here and holds the preferred port.
    auto beside = BundledGameServer::start(dir.path());
    ASSERT_TRUE(beside);
    EXPECT_NE(beside->baseUrl(), firstUrl);
    EXPECT_EQ(fetch(beside->baseUrl() + "index.html").body, "<p>page</p>");
}
