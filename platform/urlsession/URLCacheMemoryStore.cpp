// A list in use order plus a map into it: finding, touching, storing and
// evicting are each constant time.
#include "platform/urlsession/URLCacheMemoryStore.h"

namespace vorel::platform {

// Each reply lives in one list entry, and the map holds an iterator to it. Moving an entry to the
// front keeps that iterator valid, so a lookup never has to update the map.
std::optional<CachedURLResponse> URLCacheMemoryStore::find(const std::string& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->response;
}

void URLCacheMemoryStore::store(const std::string& key, CachedURLResponse response)
{
    remove(key);
    const uint64_t cost = response.cost();
    if (cost > m_capacity)
        return;
    // Cost is at most the capacity here, so an emptied list ends the loop. With capacity 100,
    // usage 80 and cost 30, entries go until usage is 70 or less.
    while (m_usage + cost > m_capacity) {
        // Copied, because remove() takes a reference and erases the entry that owns this string.
        const std::string oldest = m_entries.back().key;
        remove(oldest);
    }
    m_entries.push_front({ key, std::move(response), cost });
    m_index.emplace(key, m_entries.begin());
    m_usage += cost;
}

void URLCacheMemoryStore::remove(const std::string& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    m_usage -= found->second->cost;
    m_entries.erase(found->second);
    m_index.erase(found);
}

void URLCacheMemoryStore::removeAll()
{
    m_entries.clear();
    m_index.clear();
    m_usage = 0;
}

} // namespace vorel::platform
