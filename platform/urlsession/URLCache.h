// URLCache: the replies URL sessions keep so that a later GET of the same URL
// is answered without the network (or with a short 304), in memory and
// optionally on disk, each bounded by its capacity with the least recently
// used replies evicted first. A reply costing more than 5 % of a tier's
// capacity is not kept in that tier. The process has one shared cache, which
// sessions use unless their configuration names another (or none).
// All members may be called from any thread; transfer threads use the cache
// while the owner reads its figures.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/WallClock.h"
#include "platform/urlsession/CachedURLResponse.h"
#include "platform/urlsession/MutableURLRequest.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace vorel::platform {

class URLCacheDiskStore;
class URLCacheMemoryStore;

class URLCache {
public:
    // The memory capacity of the shared cache until one is installed (the
    // platform's default); that one keeps nothing on disk.
    static constexpr uint64_t defaultMemoryCapacity = 512000;

    // A cache in memory only. `clock` dates the replies (the system clock
    // when null).
    explicit URLCache(uint64_t memoryCapacity, std::shared_ptr<const WallClock> clock = nullptr);
    // A cache with a disk store in `diskPath` under the application's caches
    // folder (Library/Caches of `paths`' data folder), made when missing. A
    // path that is empty, absolute or holds ".." is refused, as is a folder
    // that cannot be made: the cache then keeps replies in memory only and
    // its disk capacity is 0 (logged).
    URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::string_view diskPath, const ApplicationPaths& paths,
        std::shared_ptr<const WallClock> clock = nullptr);
    ~URLCache();
    URLCache(const URLCache&) = delete;
    URLCache& operator=(const URLCache&) = delete;

    // The process's shared cache; never null.
    static std::shared_ptr<URLCache> sharedURLCache();
    // Installs `cache` as the shared cache for requests that start from now
    // on; null puts back a memory-only cache of the default capacity.
    static void setSharedURLCache(std::shared_ptr<URLCache> cache);

    // The reply kept for `request`'s URL when the request repeats the values
    // of the fields its Vary names, fresh or not; nullopt otherwise.
    std::optional<CachedURLResponse> cachedResponseForRequest(const MutableURLRequest& request);
    // Keeps `response` as the reply for `request`'s URL, dated now and with
    // the request's values of the fields its Vary names, replacing what was
    // kept. The caller has checked that the HTTP rules allow it.
    void storeCachedResponseForRequest(CachedURLResponse response, const MutableURLRequest& request);
    void removeCachedResponseForRequest(const MutableURLRequest& request);
    void removeAllCachedResponses();

    uint64_t memoryCapacity() const { return m_memoryCapacity; }
    uint64_t diskCapacity() const { return m_diskCapacity; }
    uint64_t currentMemoryUsage() const;
    uint64_t currentDiskUsage() const;
    // The cost above which neither tier keeps a reply.
    uint64_t maximumStorableCost() const;
    // Seconds since 1970 on the cache's clock.
    double now() const { return m_clock->secondsSince1970(); }

private:
    const std::shared_ptr<const WallClock> m_clock;
    const uint64_t m_memoryCapacity;
    uint64_t m_diskCapacity { 0 };
    mutable std::mutex m_lock;
    std::unique_ptr<URLCacheMemoryStore> m_memory;
    std::unique_ptr<URLCacheDiskStore> m_disk;
};

} // namespace vorel::platform
