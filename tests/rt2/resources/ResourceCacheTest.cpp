// The resource cache on its own: lookup order, freshness from saved headers
// under a settable clock, header files and their damage, and a restart over
// the same folder.
#include "rt2/resources/ResourceCache.h"

#include "rt2/base/RuntimeOptions.h"
#include "rt2/resources/CacheFileName.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Seconds since the Unix epoch for 14 Nov 2023 22:13:20 GMT. The Date lines in the tests name the
// same second, so ages can be worked out by hand.
constexpr int64_t now = 1700000000;
const std::string gameUrl = "http://game.test/g/index.html";
const std::string assetUrl = "http://game.test/g/img/a.png";

// A header file as the cache writes it: the lines, then our response time.
std::string headerText(const std::vector<std::string>& lines, int64_t saved = now)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    // A header file without a readable response time counts as damaged (see
    // CorruptHeaderFilesAreReplaced), so the line is added for every caller, with the CRLF end the
    // reader demands.
    text += "Vorel-Response-Time: " + std::to_string(saved) + "\r\n";
    text += "Vorel-Save-Time: " + std::to_string(saved) + "\r\n";
    return text;
}

// Gives each test a temporary folder, a clock it can move and helpers that put files where the
// cache looks for them. The cache folder is not made up front: store() creates what it needs, and
// tests that write there by hand must do the same.
class ResourceCacheTest : public testing::Test {
protected:
    void SetUp() override { RuntimeOptions::clear(); }
    void TearDown() override
    {
        // Packages, resource path and options are shared by the whole process. Left in place, they
        // would answer lookups in later tests.
        FileUtils::getInstance().unmountAllPackages();
        setResourcePath("");
        RuntimeOptions::clear();
    }

    // Sets the game URL too, since without one nothing is fresh. Each call starts with an empty
    // index over the same files, which is how tests model a restart.
    std::unique_ptr<ResourceCache> makeCache(int32_t mode = 0)
    {
        // The clock reads m_now on each call, so a test can move time after the cache is made. It
        // captures the fixture, so the cache must not outlive the test.
        auto cache = std::make_unique<ResourceCache>(mode, cacheDir().string(), [this] { return m_now; });
        cache->setBaseUrl(gameUrl);
        return cache;
    }
    fs::path cacheDir() const { return dir.path() / "cache"; }
    std::string cachePath(const std::string& url) const { return (cacheDir() / makeCacheFileName(url).full).string(); }
    // Writes a body and its header file for `url`; returns the body path.
    std::string store(const std::string& url, const std::string& header, const std::string& body = "body")
    {
        const std::string path = cachePath(url);
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, body);
        // The header file sits beside the body, under the body's path plus "#header". A repeated
        // call overwrites both, so a loop can reuse one URL.
        writeFile(path + "#header", header);
        return path;
    }

    TempDir dir;
    int64_t m_now { now };
};

// Each row saves its headers savedAgo seconds before the clock and expects isFresh and find to
// agree. A lifetime includes its last second: with max-age=60, age 60 is fresh and 61 is not.
TEST_F(ResourceCacheTest, FreshnessFromSavedHeaders)
{
    // Both dated lifetimes below come to this value. Expires minus Date is 23:13:20 - 22:13:20 =
    // 3600 s. For the heuristic, Date minus Last-Modified is 10 h = 36000 s, and a tenth of that
    // is 3600 s.
    const int64_t hour = 3600;
    const std::string date = "Date: Tue, 14 Nov 2023 22:13:20 GMT"; // == now
    struct {
        const char* name;
        std::vector<std::string> lines;
        int64_t savedAgo;
        bool fresh;
    } cases[] = {
        { "max-age at its end", { "Cache-Control: max-age=60" }, 60, true },
        { "max-age one second past", { "Cache-Control: max-age=60" }, 61, false },
        { "max-age with no-cache", { "Cache-Control: max-age=60, no-cache" }, 0, false },
        { "no-store", { "Cache-Control: no-store, max-age=600" }, 0, false },
        { "Pragma no-cache", { "Pragma: No-Cache" }, 0, false },
        { "Pragma ignored beside Cache-Control", { "Cache-Control: max-age=60", "Pragma: no-cache" }, 0, true },
        { "nothing to go by", {}, 0, false },
        { "ETag alone", { "ETag: \"v1\"" }, 0, false },
        { "ETag and Cache-Control public", { "ETag: \"v1\"", "Cache-Control: public" }, 0, true },
        { "Expires within", { date, "Expires: Tue, 14 Nov 2023 23:13:20 GMT" }, hour, true },
        { "Expires past", { date, "Expires: Tue, 14 Nov 2023 23:13:20 GMT" }, hour + 1, false },
        { "Expires before Date", { date, "Expires: Tue, 14 Nov 2023 21:13:20 GMT", "ETag: \"v\"" }, 0, false },
        { "heuristic within, with ETag", { date, "Last-Modified: Tue, 14 Nov 2023 12:13:20 GMT", "ETag: \"v\"" }, hour,
            true },
        { "heuristic past", { date, "Last-Modified: Tue, 14 Nov 2023 12:13:20 GMT", "ETag: \"v\"" }, hour + 1, false },
        { "heuristic within, no ETag", { date, "Last-Modified: Tue, 14 Nov 2023 12:13:20 GMT" }, 0, false },
        { "unparsable Last-Modified, no Cache-Control", { date, "Last-Modified: soon", "ETag: \"v\"" }, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache for each row, since an index entry from the row before would hide the
        // rewritten files.
        auto cache = makeCache();
        const std::string path = store(assetUrl, headerText(c.lines, now - c.savedAgo));
        EXPECT_EQ(cache->isFresh(path, nullptr), c.fresh);
        CacheRecord record;
        // find succeeds even without a usable copy: the code is then MustDownload, and the path
        // tells where the body belongs.
        ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
        EXPECT_EQ(record.code, c.fresh ? CacheRecord::Fresh : CacheRecord::MustDownload);
        EXPECT_EQ(record.path, path);
    }
}

// With no save time, age runs from the body's modification time, now - 30. At `now` it is 30 of 60
// s; at now + 31 it is 61 and the copy is stale. Counting from the response time would give 31
// there, still fresh, so the last check tells the two apart.
TEST_F(ResourceCacheTest, MaxAgeWithoutSaveTimeCountsFromTheFileTime)
{
    auto cache = makeCache();
    const std::string path
        = store(assetUrl, "Cache-Control: max-age=60\r\nVorel-Response-Time: " + std::to_string(now) + "\r\n");
    const timespec times[2] = { { time_t(now - 30), 0 }, { time_t(now - 30), 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_TRUE(cache->isFresh(path, nullptr));
    m_now = now + 31;
    EXPECT_FALSE(cache->isFresh(path, nullptr));
}

// One file, saved this second with 600 s to live, is judged by three caches. Mode 1 refuses it,
// mode 2 accepts it, and a cache with no base URL refuses it even in mode 0. makeCache sets that
// URL, so the last cache is built by hand.
TEST_F(ResourceCacheTest, NothingIsFreshInModeOneOrBeforeTheGameUrl)
{
    const std::string path = store(assetUrl, headerText({ "Cache-Control: max-age=600" }));
    EXPECT_FALSE(makeCache(1)->isFresh(path, nullptr));
    EXPECT_TRUE(makeCache(2)->isFresh(path, nullptr));
    ResourceCache withoutGame(0, cacheDir().string(), [] { return now; });
    EXPECT_FALSE(withoutGame.isFresh(path, nullptr));
}

// Every row also keeps a copy in the cache folder with 600 s to live, so an expected source must
// win over it. Modes 1 and 2 both pass over preload and bundle; the saved copy then gives
// MustDownload in mode 1 and Fresh in mode 2.
TEST_F(ResourceCacheTest, LookupOrderIsPreloadPackageBundleCache)
{
    const fs::path preload = dir.path() / "preload";
    const fs::path bundle = dir.path() / "bundle";
    writeZip(dir.path() / "game.zip", { { "img/a.png", "from package" } });
    struct {
        const char* name;
        int32_t mode;
        bool inPreload, inPackage, inBundle;
        int32_t code;
        // The form depends on the source: preload and cache give a full path, a package gives its
        // entry name, and the bundle gives a path under the resource folder, with "game/" in
        // front.
        std::string path;
    } cases[] = {
        { "all four", 0, true, true, true, CacheRecord::Preloaded, (preload / "img/a.png").string() },
        { "package over bundle", 0, false, true, true, CacheRecord::InPackage, "img/a.png" },
        { "bundle", 0, false, false, true, CacheRecord::InBundleAssets, "game/img/a.png" },
        { "cache", 0, false, false, false, CacheRecord::Fresh, cachePath(assetUrl) },
        { "mode 1 skips preload and bundle", 1, true, false, true, CacheRecord::MustDownload, cachePath(assetUrl) },
        { "mode 2 skips preload for the package", 2, true, true, true, CacheRecord::InPackage, "img/a.png" },
        { "mode 2 skips bundle", 2, false, false, true, CacheRecord::Fresh, cachePath(assetUrl) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders and mounts from the row before would still answer, so each row starts with none
        // of them.
        fs::remove_all(preload);
        fs::remove_all(bundle);
        FileUtils::getInstance().unmountAllPackages();
        if (c.inPreload) {
            fs::create_directories(preload / "img");
            writeFile(preload / "img/a.png", "preloaded");
        }
        if (c.inPackage) {
            ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "game.zip").string()));
        }
        if (c.inBundle) {
            fs::create_directories(bundle / "game/img");
            writeFile(bundle / "game/img/a.png", "bundled");
        }
        setResourcePath(bundle.string());
        store(assetUrl, headerText({ "Cache-Control: max-age=600" }));
        auto cache = makeCache(c.mode);
        cache->setPreloadPath(preload.string());
        CacheRecord record;
        ASSERT_TRUE(cache->lookup("img/a.png", record));
        EXPECT_EQ(record.url, assetUrl);
        EXPECT_EQ(record.code, c.code);
        EXPECT_EQ(record.path, c.path);
    }
}

// Besides the name relative to the game, the preload folder may hold a file under the path part of
// its cache name.
TEST_F(ResourceCacheTest, PreloadAlsoMatchesTheWholeCacheName)
{
    auto cache = makeCache();
    const fs::path preload = dir.path() / "preload";
    const fs::path file = preload / makeCacheFileName(assetUrl).pathPart;
    fs::create_directories(file.parent_path());
    writeFile(file, "preloaded");
    // The added slash must not be doubled: the expected path has just one.
    cache->setPreloadPath(preload.string() + "/");
    CacheRecord record;
    ASSERT_TRUE(cache->find(assetUrl + "?v=2", record, nullptr)); // the query plays no part
    EXPECT_EQ(record.code, CacheRecord::Preloaded);
    EXPECT_EQ(record.path, file.string());
}

// The first answer for a URL is kept in memory, and find does not go back to the disk for it.
// markCached is the step that makes the saved files count; without it the URL goes on giving
// MustDownload.
TEST_F(ResourceCacheTest, IndexKeepsTheFirstAnswerUntilADownload)
{
    auto cache = makeCache();
    CacheRecord record;
    ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::MustDownload);
    // A file that appears later is not seen by the indexed URL ...
    store(assetUrl, headerText({ "Cache-Control: max-age=600" }));
    ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::MustDownload);
    // ... until its download is marked done.
    cache->markCached(assetUrl);
    ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::Fresh);

    // An empty URL makes find return false, unlike an uncached URL, which succeeds with
    // MustDownload.
    EXPECT_FALSE(cache->find("", record, nullptr));
    ResourceCache withoutGame(0, cacheDir().string());
    EXPECT_FALSE(withoutGame.lookup("::", record)); // no scheme, nothing to resolve against
}

// The URL is indexed as MustDownload first, then its files appear and markCached is called.
// Because the saved headers forbid reuse, the entry must stay as it was instead of turning Fresh.
TEST_F(ResourceCacheTest, ResponsesThatForbidReuseAreNotMarkedCached)
{
    for (const char* control : { "Cache-Control: no-store", "Cache-Control: no-cache", "Pragma: no-cache" }) {
        SCOPED_TRACE(control);
        auto cache = makeCache();
        CacheRecord record;
        ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
        store(assetUrl, headerText({ control }));
        cache->markCached(assetUrl);
        ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
        EXPECT_EQ(record.code, CacheRecord::MustDownload);
    }
}

// A 301 is answered from its header file alone; no body is written here. The headers give no
// lifetime and the response time is one second after the epoch, yet the redirect is still used.
TEST_F(ResourceCacheTest, SavedPermanentRedirectNeedsNoBody)
{
    auto cache = makeCache();
    const std::string path = cachePath(assetUrl);
    fs::create_directories(fs::path(path).parent_path());
    HttpResponseHeader headers;
    headers.addLine("Location: ../moved/a.png");
    headers.addLine("Vorel-Response-Code: 301");
    headers.addLine("Vorel-Response-Time: 1");
    EXPECT_EQ(cache->saveHeaders(path, headers, 301), 0);
    CacheRecord record;
    std::string location;
    ASSERT_TRUE(cache->find(assetUrl, record, &location));
    EXPECT_EQ(record.code, CacheRecord::SavedRedirect);
    // Location is resolved against the asset's own URL: from /g/img/, "../moved/a.png" gives
    // /g/moved/a.png. Against the game URL it would have been /moved/a.png.
    EXPECT_EQ(location, "http://game.test/g/moved/a.png");
    // A second lookup of the indexed URL still gives the location.
    location.clear();
    ASSERT_TRUE(cache->find(assetUrl, record, &location));
    EXPECT_EQ(location, "http://game.test/g/moved/a.png");
}

// Each row damages the header file in one way and leaves the body intact. The file is refused as a
// whole: no lifetime, validator, JSON or charset is taken from it, even where most lines are
// sound.
TEST_F(ResourceCacheTest, CorruptHeaderFilesAreReplaced)
{
    const std::string good
        = headerText({ "Cache-Control: max-age=600", "ETag: \"v1\"", "Content-Type: text/plain; charset=GBK" });
    struct {
        const char* name;
        // Rows with a NUL pass an explicit length, because a plain literal would end there. The 7
        // characters cut off in the second row are the CRLF and five digits, leaving
        // "Vorel-Save-Time: 17000" with no line end.
        std::string text;
    } cases[] = {
        { "empty", "" },
        { "cut inside a line", good.substr(0, good.size() - 7) },
        { "cut between lines", good.substr(0, good.find("Vorel-Response-Time")) },
        { "binary", std::string("ETag: \"v1\"\r\n\0\x01\x02\xff\r\n", 18) + good },
        { "a NUL inside a value", std::string("ETag: \"v\0\"\r\n", 12) + good },
        { "bare LF line ends", "Cache-Control: max-age=600\nETag: \"v1\"\nVorel-Response-Time: 1\n" },
        { "a line that is no header", "garbage\r\n" + good },
        { "a name that is no token", "Bad Name: 1\r\n" + good },
        { "response time not a number", "Cache-Control: max-age=600\r\nVorel-Response-Time: soon\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = store(assetUrl, c.text);
        auto cache = makeCache();
        EXPECT_FALSE(cache->isFresh(path, nullptr));
        const CacheValidators validators = cache->readValidators(path);
        EXPECT_EQ(validators.etag, "");
        EXPECT_EQ(validators.lastModified, "");
        EXPECT_EQ(cache->getHeadersJson(assetUrl), "{}");
        EXPECT_EQ(cache->getCharset(assetUrl), "");

        // The next download's headers (even a 304's) replace the damaged file.
        HttpResponseHeader headers;
        headers.addLine("ETag: \"v2\"");
        headers.addLine("Vorel-Response-Time: 5");
        // With a sound file a 304 is merged into the saved lines. Here there is nothing to merge
        // with, so the file must hold just the two new lines.
        cache->saveHeaders(path, headers, 304);
        EXPECT_EQ(readFile(path + "#header"), "ETag: \"v2\"\r\nVorel-Response-Time: 5\r\n");
        EXPECT_EQ(cache->readValidators(path).etag, "\"v2\"");
    }

    // The same text whole is read as it should be, so the cases above fail
    // for their damage alone.
    const std::string path = store(assetUrl, good);
    auto cache = makeCache();
    EXPECT_TRUE(cache->isFresh(path, nullptr));
    EXPECT_EQ(cache->readValidators(path).etag, "\"v1\"");
    EXPECT_EQ(cache->getCharset(assetUrl), "GBK");
}

// The headers alone would be fresh for 600 s. Unlike a saved redirect, an ordinary response counts
// for nothing once its body is gone.
TEST_F(ResourceCacheTest, MissingBodyIsNotCached)
{
    const std::string path = store(assetUrl, headerText({ "Cache-Control: max-age=600", "ETag: \"v1\"" }));
    fs::remove(path);
    auto cache = makeCache();
    CacheRecord record;
    ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::MustDownload);
    EXPECT_EQ(cache->readValidators(path).etag, ""); // no conditional request for a missing body
    EXPECT_EQ(cache->getHeadersJson(assetUrl), "{}");
}

// Names are matched whole. The two X- lines come first and contain "Etag" and "Last-Modified", so
// a loose search would pick up their values instead. The weak mark W/ stays part of the ETag.
TEST_F(ResourceCacheTest, ValidatorsComeFromTheirOwnHeaders)
{
    const std::string path = store(assetUrl,
        headerText({ "X-Etag-Source: cdn", "X-Last-Modified-By: ann", "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT",
            "ETag: W/\"v1\"" }));
    auto cache = makeCache();
    const CacheValidators validators = cache->readValidators(path);
    EXPECT_EQ(validators.etag, "W/\"v1\"");
    EXPECT_EQ(validators.lastModified, "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(cache->readValidators("relative/path").etag, "");
}

// One URL goes through 200, 304, 200 and then two errors. Each step builds on the file the one
// before left, so their order matters.
TEST_F(ResourceCacheTest, FullResponseReplacesSavedHeadersAndNotModifiedUpdatesThem)
{
    auto cache = makeCache();
    // Needed for the body, whose modification time is read further down. The empty header file
    // does not stop the first save.
    const std::string path = store(assetUrl, "");
    HttpResponseHeader first;
    first.addLine("Content-Type: text/html; charset=\"utf-8\"");
    first.addLine("ETag: \"v1\"");
    first.addLine("Cache-Control: max-age=600");
    first.addLine("Vorel-Response-Time: 100");
    first.addLine("Vorel-Save-Time: 100");
    cache->saveHeaders(path, first, 200);
    EXPECT_EQ(cache->getCharset(assetUrl), "utf-8");

    HttpResponseHeader notModified;
    notModified.addLine("Cache-Control: max-age=60");
    notModified.addLine("X-Checked: yes");
    notModified.addLine("Vorel-Response-Time: 200");
    notModified.addLine("Vorel-Save-Time: 200");
    cache->saveHeaders(path, notModified, 304);
    // Merged by name: Cache-Control and both times keep their places with new values, Content-Type
    // and ETag stay, and the new X-Checked goes to the end.
    EXPECT_EQ(readFile(path + "#header"),
        "Content-Type: text/html; charset=\"utf-8\"\r\nETag: \"v1\"\r\nCache-Control: max-age=60\r\n"
        "Vorel-Response-Time: 200\r\nVorel-Save-Time: 200\r\nX-Checked: yes\r\n");
    EXPECT_EQ(getModificationTime(path), now); // renewed by the cache's clock

    HttpResponseHeader second;
    second.addLine("Content-Type: text/plain");
    second.addLine("Vorel-Response-Time: 300");
    cache->saveHeaders(path, second, 200);
    EXPECT_EQ(readFile(path + "#header"), "Content-Type: text/plain\r\nVorel-Response-Time: 300\r\n");
    // Had the first response's ETag been kept, it would describe a body that the second response
    // replaced.
    EXPECT_EQ(cache->readValidators(path).etag, "");

    // Error statuses leave the saved headers alone.
    HttpResponseHeader error;
    error.addLine("Vorel-Response-Time: 400");
    cache->saveHeaders(path, error, 404);
    cache->saveHeaders(path, error, 500);
    EXPECT_EQ(readFile(path + "#header"), "Content-Type: text/plain\r\nVorel-Response-Time: 300\r\n");
    EXPECT_EQ(cache->getHeadersJson(assetUrl), "{\"Content-Type\":\"text/plain\",\"Vorel-Response-Time\":\"300\"}");
}

// Headers go to "#header#temp" beside the target, which then takes the target's place. A folder
// under that name makes the write fail.
TEST_F(ResourceCacheTest, HeaderFileIsReplacedWhole)
{
    auto cache = makeCache();
    const std::string good = headerText({ "ETag: \"v1\"" });
    const std::string path = store(assetUrl, good);
    HttpResponseHeader headers;
    headers.addLine("ETag: \"v2\"");
    headers.addLine("Vorel-Response-Time: 5");
    // A write that cannot finish leaves the old file as it was, not half a new one.
    fs::create_directory(path + "#header#temp");
    cache->saveHeaders(path, headers, 200);
    EXPECT_EQ(readFile(path + "#header"), good);
    fs::remove(path + "#header#temp");
    // A temporary file a crash left behind is simply written over.
    writeFile(path + "#header#temp", "half a fi");
    cache->saveHeaders(path, headers, 200);
    EXPECT_EQ(readFile(path + "#header"), "ETag: \"v2\"\r\nVorel-Response-Time: 5\r\n");
    EXPECT_FALSE(fs::exists(path + "#header#temp"));
}

// set() is given raw names and values here. Written out, the first would read back as two headers,
// and the second would make the whole file count as damaged. They are dropped one by one, and the
// other lines are still saved.
TEST_F(ResourceCacheTest, HeaderValuesThatCannotBeReadBackAreNotWritten)
{
    auto cache = makeCache();
    const std::string path = store(assetUrl, "");
    HttpResponseHeader headers;
    headers.set("X-Split", "a\r\nInjected: yes");
    headers.set("Bad Name", "x");
    headers.addLine("ETag: \"v1\"");
    headers.addLine("Vorel-Response-Time: 5");
    cache->saveHeaders(path, headers, 200);
    EXPECT_EQ(readFile(path + "#header"), "ETag: \"v1\"\r\nVorel-Response-Time: 5\r\n");
}

// The first cache follows the steps of a download: find gives the path, the body is written there,
// then the headers are saved. It is destroyed with its block, so the second cache has only the
// folder to go by.
TEST_F(ResourceCacheTest, CacheSurvivesARestart)
{
    {
        auto cache = makeCache();
        CacheRecord record;
        ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
        fs::create_directories(fs::path(record.path).parent_path());
        writeFile(record.path, "downloaded");
        HttpResponseHeader headers;
        headers.addLine("Cache-Control: max-age=600");
        headers.addLine("Vorel-Response-Time: " + std::to_string(now));
        headers.addLine("Vorel-Save-Time: " + std::to_string(now));
        cache->saveHeaders(record.path, headers, 200);
    }
    // The age is now 600, the last second that max-age=600 allows.
    m_now = now + 600;
    auto restarted = makeCache();
    CacheRecord record;
    ASSERT_TRUE(restarted->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::Fresh);
    EXPECT_EQ(readFile(record.path), "downloaded");
}

// Leading spaces are dropped, "/root.js" replaces the whole path, "//cdn.test/x.js" takes only the
// scheme from the game URL, a full URL is left alone, and "../up.png" climbs from /g/ to the root.
TEST_F(ResourceCacheTest, BaseUrlAndRelativeNames)
{
    auto cache = makeCache();
    struct {
        const char* relative;
        const char* absolute;
    } cases[] = {
        { "img/a.png", "http://game.test/g/img/a.png" },
        { "  /root.js", "http://game.test/root.js" },
        { "//cdn.test/x.js", "http://cdn.test/x.js" },
        { "https://other.test/y?q", "https://other.test/y?q" },
        { "../up.png", "http://game.test/up.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(cache->resolveUrl(c.relative), c.absolute);
    }
    // In cache names, scheme and host are leading folders. Under the game's own folder that prefix
    // is cut, while a name on another host is kept whole. With no game URL, just scheme and host
    // are dropped.
    EXPECT_EQ(cache->relativeName("http/game.test/g/img/a.png"), "img/a.png");
    EXPECT_EQ(cache->relativeName("http/cdn.test/x.js"), "http/cdn.test/x.js");
    ResourceCache withoutGame(0, cacheDir().string());
    EXPECT_EQ(withoutGame.relativeName("http/cdn.test/x.js"), "x.js");
    // reset forgets the base URL, so a relative name resolves to an empty text.
    cache->reset();
    EXPECT_EQ(cache->resolveUrl("img/a.png"), "");
}

// The option takes the place of the default "game/" folder inside the bundle, and its trailing
// slash is not doubled in the record's path.
TEST_F(ResourceCacheTest, AssetsRootOption)
{
    RuntimeOptions::set("assetsRoot", "assets/");
    const fs::path bundle = dir.path() / "bundle";
    fs::create_directories(bundle / "assets/img");
    writeFile(bundle / "assets/img/a.png", "bundled");
    setResourcePath(bundle.string());
    auto cache = makeCache();
    CacheRecord record;
    ASSERT_TRUE(cache->find(assetUrl, record, nullptr));
    EXPECT_EQ(record.code, CacheRecord::InBundleAssets);
    EXPECT_EQ(record.path, "assets/img/a.png");
}

} // namespace
} // namespace vorel::test
