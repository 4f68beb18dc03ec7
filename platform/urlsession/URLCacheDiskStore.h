// The disk half of a URL cache: one SQLite database, "Cache.db" in the
// cache's folder, one row per key, bounded by a capacity with the least
// recently used rows evicted first. It survives restarts. A store that
// cannot be read (a corrupt or foreign file) is discarded and made anew, with
// a logged error; the cache then simply starts empty.
// Not thread-safe: the owning URLCache serialises every call.
#pragma once

#include "platform/urlsession/CachedURLResponse.h"
#include "rt2/base/SqliteHandle.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vorel::platform {

class URLCacheDiskStore {
public:
    static constexpr const char* fileName = "Cache.db";

    // Opens the store in `folder` (made when missing), or a new one when the
    // file there is unreadable. Null, with a logged error, when no store can
    // be opened there at all.
    static std::unique_ptr<URLCacheDiskStore> open(const std::filesystem::path& folder, uint64_t capacity);

    // The reply kept under `key`, now the most recently used; nullopt when none.
    std::optional<CachedURLResponse> find(const std::string& key);
    // Keeps `response` under `key` in place of what was there, evicting the
    // least recently used rows until it fits. A reply above the capacity
    // only removes the old one.
    void store(const std::string& key, const CachedURLResponse& response);
    void remove(const std::string& key);
    void removeAll();

    // The summed cost of the kept replies.
    uint64_t usage() const { return m_usage; }

private:
    URLCacheDiskStore(std::filesystem::path file, uint64_t capacity);

    // Opens the file and checks it; false when it is unusable.
    bool connect();
    // Throws the file away and starts an empty store in its place.
    bool rebuild(const char* reason);
    // Runs `sql` (no result rows); false on failure, rebuilding a corrupt store.
    bool execute(const char* sql);
    SqliteStatement prepare(const char* sql);
    // Logs a failed step; a corrupt file is rebuilt.
    void failed(int result, const char* what);
    bool recountUsage();
    bool evictOldest();

    const std::filesystem::path m_file;
    const uint64_t m_capacity;
    SqliteDatabase m_db;
    uint64_t m_usage { 0 };
    int64_t m_lastUse { 0 };
    uint64_t m_rebuilds { 0 }; // how often the file was thrown away
};

} // namespace vorel::platform
