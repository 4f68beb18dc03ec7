// Free slots hold (next free index << 1) | 1 and are chained oldest first, so
// recycling needs no second array.
#include "rt2/base/HandleTable.h"

#include "rt2/base/Assert.h"

#include <algorithm>

namespace vorel {

uint32_t HandleTable::add(void* pointer)
{
    const auto entry = reinterpret_cast<uintptr_t>(pointer);
    VOREL_ASSERT(!(entry & 1) && "HandleTable stores only 2-byte aligned pointers");
    if (m_used == m_capacity) {
        // At least 101 slots are free here, so taking the head never empties the chain and
        // m_freeTail stays valid. With 4096 used, 3995 live ids recycle, 3996 grow.
        if (m_live + reuseThreshold < m_used) {
            const uint64_t index = m_freeHead;
            m_freeHead = m_slots[index] >> 1;
            m_slots[index] = entry;
            ++m_live;
            return uint32_t(index + 1);
        }
        grow();
    }
    m_slots[m_used] = entry;
    ++m_used;
    ++m_live;
    return uint32_t(m_used);
}

void HandleTable::remove(uint32_t id)
{
    // Id 0 becomes -1 and is rejected by the sign test.
    const int32_t index = int32_t(id - 1);
    if (index < 0 || uint64_t(index) >= m_used)
        return;
    // Chaining a free slot twice would corrupt the list.
    if (m_slots[index] & 1)
        return;
    // The link is a placeholder until the next removal: freeing index 5 then writes 11 here, which
    // add() shifts back to 5.
    m_slots[index] = 1;
    if (m_freeTail == noSlot)
        m_freeHead = uint64_t(index);
    else
        m_slots[m_freeTail] = (uintptr_t(index) << 1) | 1;
    m_freeTail = uint64_t(index);
    --m_live;
}

void HandleTable::grow()
{
    const uint64_t capacity = m_capacity ? m_capacity * 2 : initialCapacity;
    auto slots = std::make_unique_for_overwrite<uintptr_t[]>(capacity);
    if (m_used)
        std::copy_n(m_slots.get(), m_used, slots.get());
    m_slots = std::move(slots);
    m_capacity = capacity;
}

} // namespace vorel
