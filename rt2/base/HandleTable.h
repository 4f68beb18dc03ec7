// HandleTable: hands out 1-based 32-bit ids for native objects, so that scripts
// and command streams can name them by number (display-list nodes, GL batch
// objects, network tasks). Lookups are one bounds test and one load.
//
// Ids stay small and dense: freed slots are recycled only when the array is full
// and more than 100 of them are free, oldest first. The table never owns the
// objects it points to. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>

namespace vorel {

class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores `pointer` and returns its id (never 0).
    // REQUIRES: pointer is at least 2-byte aligned (the low bit marks free slots).
    uint32_t add(void* pointer);
    // Frees the slot of `id`; 0, ids past the high-water mark and free slots are ignored.
    void remove(uint32_t id);
    // The pointer stored under `id`, or null for 0, unknown and freed ids.
    void* get(uint32_t id) const
    {
        const uint64_t index = uint64_t(id) - 1;
        if (!id || index >= m_used || (m_slots[index] & 1))
            return nullptr;
        return reinterpret_cast<void*>(m_slots[index]);
    }
    template <typename T> T* getAs(uint32_t id) const { return static_cast<T*>(get(id)); }

    uint64_t capacity() const { return m_capacity; }
    uint64_t liveCount() const { return m_live; }

private:
    static constexpr uint64_t noSlot = ~uint64_t(0);
    static constexpr uint64_t initialCapacity = 4096;
    static constexpr uint64_t reuseThreshold = 100;

    void grow();

    std::unique_ptr<uintptr_t[]> m_slots;
    uint64_t m_capacity { 0 };
    uint64_t m_used { 0 };
    uint64_t m_live { 0 };
    uint64_t m_freeHead { 0 };
    uint64_t m_freeTail { noSlot };
};

} // namespace vorel
