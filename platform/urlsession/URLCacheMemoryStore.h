// The memory half of a URL cache: replies by key, bounded by a capacity, the
// least recently used evicted first. Not thread-safe: the owning URLCache
// serialises every call.
#pragma once

#include "platform/urlsession/CachedURLResponse.h"

#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace vorel::platform {

class URLCacheMemoryStore {
public:
    explicit URLCacheMemoryStore(uint64_t capacity)
        : m_capacity(capacity)
    {
    }

    // The reply kept under `key`, now the most recently used; nullopt when none.
    std::optional<CachedURLResponse> find(const std::string& key);
    // Keeps `response` under `key` in place of what was there, evicting the
    // least recently used until it fits. A reply above the capacity only
    // removes the old one.
    void store(const std::string& key, CachedURLResponse response);
    void remove(const std::string& key);
    void removeAll();

    uint64_t capacity() const { return m_capacity; }
    // The summed cost of the kept replies.
    uint64_t usage() const { return m_usage; }

private:
    struct Entry {
        std::string key;
        CachedURLResponse response;
        uint64_t cost { 0 };
    };

    const uint64_t m_capacity;
    uint64_t m_usage { 0 };
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

} // namespace vorel::platform
