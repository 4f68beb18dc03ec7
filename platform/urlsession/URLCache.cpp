// The cache keeps every reply in both tiers it fits (write-through), so a
// reply read from disk after a restart comes back into memory on first use.
// One lock serialises the two stores: they are small and fast next to the
// transfers they serve, and it keeps memory and disk consistent.
#include "platform/urlsession/URLCache.h"

#include "platform/urlsession/CachePolicyRules.h"
#include "platform/urlsession/URLCacheDiskStore.h"
#include "platform/urlsession/URLCacheMemoryStore.h"
#include "rt2/base/Log.h"

namespace vorel::platform {

namespace {

// The largest cost a tier keeps: 5 % of its capacity, as the platform does.
uint64_t storableCost(uint64_t capacity)
{
    return capacity / 20;
}

std::shared_ptr<const WallClock> clockOrSystem(std::shared_ptr<const WallClock> clock)
{
    return clock ? std::move(clock) : std::shared_ptr<const WallClock>(WallClock::createSystem());
}

// The folder of `diskPath` inside the caches folder; nullopt for a path that
// could lead anywhere else.
std::optional<std::filesystem::path> cacheFolder(std::string_view diskPath, const ApplicationPaths& paths)
{
    const std::filesystem::path relative(diskPath);
    if (relative.empty() || relative.has_root_path())
        return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    return paths.library() / "Caches" / relative;
}

std::mutex sharedLock;
std::shared_ptr<URLCache> sharedCache;

} // namespace

URLCache::URLCache(uint64_t memoryCapacity, std::shared_ptr<const WallClock> clock)
    : m_clock(clockOrSystem(std::move(clock)))
    , m_memoryCapacity(memoryCapacity)
    , m_memory(std::make_unique<URLCacheMemoryStore>(memoryCapacity))
{
}

URLCache::URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::string_view diskPath,
    const ApplicationPaths& paths, std::shared_ptr<const WallClock> clock)
    : URLCache(memoryCapacity, std::move(clock))
{
    auto folder = cacheFolder(diskPath, paths);
    if (!folder) {
        log(LogLevel::Error, "URL cache: refused the disk path \"%.*s\": it must stay inside the caches folder",
            int(diskPath.size()), diskPath.data());
        return;
    }
    m_disk = URLCacheDiskStore::open(*folder, diskCapacity);
    if (m_disk)
        m_diskCapacity = diskCapacity;
}

URLCache::~URLCache() = default;

std::shared_ptr<URLCache> URLCache::sharedURLCache()
{
    std::lock_guard guard(sharedLock);
    if (!sharedCache)
        sharedCache = std::make_shared<URLCache>(defaultMemoryCapacity);
    return sharedCache;
}

void URLCache::setSharedURLCache(std::shared_ptr<URLCache> cache)
{
    std::lock_guard guard(sharedLock);
    sharedCache = std::move(cache);
}

std::optional<CachedURLResponse> URLCache::cachedResponseForRequest(const MutableURLRequest& request)
{
    const std::string key = cacheKeyForURL(request.url());
    std::lock_guard guard(m_lock);
    auto found = m_memory->find(key);
    if (!found && m_disk) {
        found = m_disk->find(key);
        if (found && found->cost() <= storableCost(m_memoryCapacity))
            m_memory->store(key, *found);
    }
    if (found && !matchesVary(*found, request))
        return std::nullopt;
    return found;
}

void URLCache::storeCachedResponseForRequest(CachedURLResponse response, const MutableURLRequest& request)
{
    response.storedAt = now();
    response.varyingRequestFields = varyingRequestFields(response.response, request);
    const std::string key = cacheKeyForURL(request.url());
    const uint64_t cost = response.cost();
    std::lock_guard guard(m_lock);
    if (m_disk) {
        if (cost <= storableCost(m_diskCapacity))
            m_disk->store(key, response);
        else
            m_disk->remove(key);
    }
    if (cost <= storableCost(m_memoryCapacity))
        m_memory->store(key, std::move(response));
    else
        m_memory->remove(key);
}

void URLCache::removeCachedResponseForRequest(const MutableURLRequest& request)
{
    const std::string key = cacheKeyForURL(request.url());
    std::lock_guard guard(m_lock);
    m_memory->remove(key);
    if (m_disk)
        m_disk->remove(key);
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard guard(m_lock);
    m_memory->removeAll();
    if (m_disk)
        m_disk->removeAll();
}

uint64_t URLCache::currentMemoryUsage() const
{
    std::lock_guard guard(m_lock);
    return m_memory->usage();
}

uint64_t URLCache::currentDiskUsage() const
{
    std::lock_guard guard(m_lock);
    return m_disk ? m_disk->usage() : 0;
}

uint64_t URLCache::maximumStorableCost() const
{
    return std::max(storableCost(m_memoryCapacity), storableCost(m_diskCapacity));
}

} // namespace vorel::platform
