// The URL cache's stores: memory and disk bounds with least-recently-used
// eviction, the 5 % rule, the disk store across a new cache and after
// damage, and disk paths that would leave the caches folder.
#include "platform/urlsession/URLCache.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/urlsession/URLCacheDiskStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

using namespace vorel::platform;

// Each test gets its own temporary folder and a wall clock that moves only when set, so storage
// times are exact and no store is left over from another test.
class URLCacheTest : public testing::Test {
protected:
    // URLs of one length, so that replies of one body size cost the same.
    static MutableURLRequest request(int number)
    {
        // Three digits keep the URLs equally long for numbers up to 999, which the capacity sums
        // below rely on.
        char path[16];
        std::snprintf(path, sizeof path, "%03d", number);
        return MutableURLRequest(std::string("http://example.test/item/") + path);
    }
    // A reply whose body is `size` bytes of the digit of `number`.
    static CachedURLResponse reply(int number, size_t size)
    {
        CachedURLResponse entry;
        entry.response = HTTPURLResponse(request(number).url(), 200, { { "Cache-Control", "max-age=60" } });
        // Numbers ten apart get the same bytes: 3 and 13 both fill the body with '3'.
        entry.data.assign(size, uint8_t('0' + number % 10));
        return entry;
    }
    // A lookup counts as a use, so calling this changes which reply is evicted next, and a disk
    // hit may load the reply into memory. The comparison takes its length from the reply found, so
    // it checks the bytes but not the size.
    static bool holds(URLCache& cache, int number)
    {
        auto found = cache.cachedResponseForRequest(request(number));
        return found && found->data == reply(number, found->data.size()).data;
    }
    std::filesystem::path caches() const { return paths.library() / "Caches"; }

    TempDir data;
    ApplicationPaths paths { data.path() / "bundle", data.path() };
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1700000000);
};

TEST_F(URLCacheTest, MemoryKeepsTheMostRecentlyUsedWithinItsCapacity)
{
    URLCache cache(20000, clock); // 1,000 bytes per reply at most
    // The cost covers more than the 900 body bytes. The division below gives 20 for a cost from
    // 953 to 1000 bytes.
    const uint64_t cost = reply(0, 900).cost();
    ASSERT_EQ(20000 / cost, 20u) << "the cases below expect room for 20 replies";
    for (int number = 0; number < 10; ++number)
        cache.storeCachedResponseForRequest(reply(number, 900), request(number));
    EXPECT_EQ(cache.currentMemoryUsage(), 10 * cost);
    // Not just a check: reading reply 0 makes it the most recently used, which later saves it from
    // eviction while 1 goes.
    EXPECT_TRUE(holds(cache, 0));
    for (int number = 10; number < 28; ++number)
        cache.storeCachedResponseForRequest(reply(number, 900), request(number));

    // In use order: 27 down to 10, then 0 (read), then 9 down to 1.
    EXPECT_EQ(cache.currentMemoryUsage(), 20 * cost);
    // Of 28 replies 20 fit, so the eight least recently used, 1 to 8, are gone. The numbers tried
    // here and in the next loop are the ends of the dropped and kept ranges.
    for (int number : { 1, 8 })
        EXPECT_FALSE(holds(cache, number)) << number;
    for (int number : { 0, 9, 10, 27 })
        EXPECT_TRUE(holds(cache, number)) << number;
    EXPECT_EQ(cache.diskCapacity(), 0u);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
}

TEST_F(URLCacheTest, DiskKeepsTheMostRecentlyUsedWithinItsCapacity)
{
    // With no room in memory, each hit below has to come from the disk store.
    URLCache cache(0, 40000, "bounded", paths, clock); // 2,000 bytes per reply at most on disk
    const uint64_t cost = reply(0, 1800).cost();
    // Holds for a cost from 1819 to 1904 bytes. 29 replies are stored, so again eight have to go:
    // 28 down to 10 make 19, and 0 and 9 fill the last two places.
    ASSERT_EQ(40000 / cost, 21u) << "the cases below expect room for 21 replies";
    for (int number = 0; number < 10; ++number)
        cache.storeCachedResponseForRequest(reply(number, 1800), request(number));
    // Reads from disk count as use too: this moves reply 0 ahead of 1 to 9.
    EXPECT_TRUE(holds(cache, 0));
    for (int number = 10; number < 29; ++number)
        cache.storeCachedResponseForRequest(reply(number, 1800), request(number));

    // In use order: 28 down to 10, then 0 (read), then 9 down to 1.
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_EQ(cache.currentDiskUsage(), 21 * cost);
    for (int number : { 1, 8 })
        EXPECT_FALSE(holds(cache, number)) << number;
    for (int number : { 0, 9, 10, 28 })
        EXPECT_TRUE(holds(cache, number)) << number;
    EXPECT_TRUE(std::filesystem::is_regular_file(caches() / "bounded" / URLCacheDiskStore::fileName));
}

// The two tiers decide separately. 5 % of 20,000 is 1,000 bytes and 5 % of 1,000,000 is 50,000, so
// a body of 1,100 bytes is kept on disk but not in memory.
TEST_F(URLCacheTest, EachTierKeepsOnlyRepliesUpToFivePercentOfItsCapacity)
{
    URLCache cache(20000, 1000000, "five", paths, clock);
    struct {
        size_t body;
        bool inMemory;
        bool onDisk;
    } cases[] = {
        { 900, true, true }, { 1100, false, true }, // over 1,000 bytes: too much for memory
        { 49000, false, true }, { 51000, false, false }, // over 50,000 bytes: too much for disk too
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " bytes");
        // Starts from empty tiers, so any usage found afterwards belongs to this row's reply.
        cache.removeAllCachedResponses();
        cache.storeCachedResponseForRequest(reply(number, c.body), request(number));
        // Usage is read before holds(), whose lookup could otherwise change what memory contains.
        EXPECT_EQ(cache.currentMemoryUsage() > 0, c.inMemory);
        EXPECT_EQ(cache.currentDiskUsage() > 0, c.onDisk);
        EXPECT_EQ(holds(cache, number), c.inMemory || c.onDisk);
        ++number;
    }
    // A reply too big to keep also drops the older one kept for its URL.
    cache.storeCachedResponseForRequest(reply(7, 900), request(7));
    // At 60,000 bytes this passes both limits. Keeping the 900 byte reply would go on serving
    // content that the server has since replaced.
    cache.storeCachedResponseForRequest(reply(7, 60000), request(7));
    EXPECT_FALSE(cache.cachedResponseForRequest(request(7)));
}

TEST_F(URLCacheTest, TheDiskStoreSurvivesANewCacheOnTheSameFolder)
{
    CachedURLResponse kept = reply(3, 500);
    // Values that a careless format would lose: a status other than 200, one field name twice, and
    // a value containing colons and a space.
    kept.response = HTTPURLResponse(request(3).url(), 203,
        { { "Cache-Control", "max-age=60" }, { "X-Value", "a:b: c" }, { "X-Value", "two" }, { "Vary", "X-Mode" } });
    MutableURLRequest asked = request(3);
    ASSERT_TRUE(asked.setValueForHTTPHeaderField("m1", "X-Mode"));
    {
        // The inner scope closes the first cache, so the second one below has to read everything
        // back from the folder.
        URLCache cache(100000, 1000000, "kept/nested", paths, clock);
        cache.storeCachedResponseForRequest(kept, asked);
        cache.storeCachedResponseForRequest(reply(4, 0), request(4));
    }
    // Moves the clock so that the storage time checked below can only have come from the store.
    // The reply is now past its 60 s, yet the lookup still returns it: judging freshness is left
    // to the caller.
    clock->set(1700000100);
    URLCache cache(100000, 1000000, "kept/nested", paths, clock);
    // An empty memory tier shows that the next lookup is answered from disk.
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_GT(cache.currentDiskUsage(), 0u);

    auto found = cache.cachedResponseForRequest(asked);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->response.url(), kept.response.url());
    EXPECT_EQ(found->response.statusCode(), 203);
    EXPECT_EQ(found->response.allHeaderFields(), kept.response.allHeaderFields());
    EXPECT_EQ(found->data, kept.data);
    EXPECT_EQ(found->storedAt, 1700000000);
    EXPECT_EQ(found->varyingRequestFields, (HTTPHeaderFields { { "X-Mode", "m1" } }));
    EXPECT_GT(cache.currentMemoryUsage(), 0u) << "a disk hit comes back into memory";
    EXPECT_FALSE(cache.cachedResponseForRequest(request(3))) << "the Vary field differs";
    // A reply with an empty body is still a reply and must not read back as a miss.
    auto empty = cache.cachedResponseForRequest(request(4));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->data.empty());

    cache.removeCachedResponseForRequest(request(4));
    EXPECT_FALSE(cache.cachedResponseForRequest(request(4)));
    cache.removeAllCachedResponses();
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_FALSE(cache.cachedResponseForRequest(asked));
}

// Each row damages the file in its own way, then opens a cache on it. The cache must come up
// empty, with its full disk capacity, and be able to store again.
TEST_F(URLCacheTest, AnUnreadableStoreIsReplacedByAnEmptyOne)
{
    const auto file = caches() / "store" / URLCacheDiskStore::fileName;
    struct {
        const char* name;
        // Run inside the loop, after the folder has been wiped and created anew, so no row sees
        // another's file.
        std::function<void()> make;
        bool logged;
    } cases[] = {
        { "text", [&] { writeFile(file, "this is not a database at all, only some text that is long enough"); }, true },
        { "a database header over garbage",
            [&] { writeFile(file, std::string("SQLite format 3") + '\0' + std::string(4096, '\x5a')); }, true },
        { "a truncated store",
            [&] {
                {
                    // Closed by the inner scope before the file is cut in half, so that no open
                    // store works on it at that time.
                    URLCache cache(0, 1000000, "store", paths, clock);
                    for (int number = 0; number < 20; ++number)
                        cache.storeCachedResponseForRequest(reply(number, 4000), request(number));
                }
                std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
            },
            true },
        { "an empty file", [&] { writeFile(file, ""); }, false },
    };
    // SQLite takes a file of zero length for a new database, so the last row opens without a
    // message, unlike the damaged ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(caches());
        std::filesystem::create_directories(file.parent_path());
        c.make();
        // Starts after make(), so messages from the cache that the truncated row builds there are
        // not captured.
        LogCapture log;
        URLCache cache(0, 1000000, "store", paths, clock);
        EXPECT_EQ(log.text().find("starting an empty one") != std::string::npos, c.logged) << log.text();
        EXPECT_EQ(cache.diskCapacity(), 1000000u);
        EXPECT_EQ(cache.currentDiskUsage(), 0u);
        cache.storeCachedResponseForRequest(reply(1, 100), request(1));
        EXPECT_TRUE(holds(cache, 1));
        EXPECT_GT(cache.currentDiskUsage(), 0u);
    }
}

// A refused path costs the cache its disk tier but not its memory tier. "a/../../escaped" begins
// inside the folder and still ends outside it, so looking at the first component would not be
// enough.
TEST_F(URLCacheTest, ADiskPathLeavingTheCachesFolderIsRefused)
{
    for (const char* path : { "../escaped", "a/../../escaped", "..", "/tmp/escaped", "" }) {
        SCOPED_TRACE(path);
        LogCapture log;
        URLCache cache(20000, 1000000, path, paths, clock);
        EXPECT_NE(log.text().find("refused the disk path"), std::string::npos) << log.text();
        EXPECT_EQ(cache.diskCapacity(), 0u);
        cache.storeCachedResponseForRequest(reply(1, 100), request(1));
        EXPECT_TRUE(holds(cache, 1)) << "memory still serves";
        EXPECT_EQ(cache.currentDiskUsage(), 0u);
    }
    // From the caches folder, "../escaped" leads here, so a folder at this place would mean that
    // the path had been followed after all.
    EXPECT_FALSE(std::filesystem::exists(paths.library() / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "escaped"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped" / std::filesystem::path(URLCacheDiskStore::fileName)));
}

// The shared cache belongs to the whole process, so the test has to put the standard one back.
// Setting null does that, and repeated calls then return the same object.
TEST_F(URLCacheTest, TheSharedCacheCanBeReplacedAndPutBack)
{
    auto installed = std::make_shared<URLCache>(1000, clock);
    URLCache::setSharedURLCache(installed);
    EXPECT_EQ(URLCache::sharedURLCache(), installed);
    URLCache::setSharedURLCache(nullptr);
    auto standard = URLCache::sharedURLCache();
    ASSERT_TRUE(standard);
    EXPECT_NE(standard, installed);
    EXPECT_EQ(standard->memoryCapacity(), URLCache::defaultMemoryCapacity);
    EXPECT_EQ(standard->diskCapacity(), 0u);
    EXPECT_EQ(URLCache::sharedURLCache(), standard);
}

} // namespace
} // namespace vorel::test
