// DataBuffer keeps its block in malloc'ed memory so that buffers filled by C
// libraries (zlib, libpng, stb) are handed on without a copy.
#include "rt2/base/DataBuffer.h"

#include "rt2/base/Assert.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vorel {

// The self test matters because clear() would otherwise free the very bytes about to be taken
// over.
void DataBuffer::move(DataBuffer& other) noexcept
{
    if (&other == this)
        return;
    clear();
    m_bytes = std::exchange(other.m_bytes, nullptr);
    m_size = std::exchange(other.m_size, 0);
}

void DataBuffer::clear() noexcept
{
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

void DataBuffer::swap(DataBuffer& other) noexcept
{
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_size, other.m_size);
}

void DataBuffer::copy(const void* source, uint64_t n)
{
    // clear() runs before the memcpy, so a source inside the block would already be freed when it
    // is read.
    VOREL_ASSERT(!(source >= m_bytes && source < m_bytes + m_size) && "copy() from inside the buffer itself");
    clear();
    if (!n)
        return;
    m_bytes = static_cast<uint8_t*>(std::malloc(n));
    std::memcpy(m_bytes, source, n);
    m_size = n;
}

void DataBuffer::adopt(void* block, uint64_t n) noexcept
{
    // Re-adopting the block already held only changes its size; clearing first would free the
    // memory being kept.
    if (block == m_bytes) {
        m_size = n;
        return;
    }
    clear();
    m_bytes = static_cast<uint8_t*>(block);
    m_size = n;
}

void DataBuffer::eraseFront(uint64_t n) noexcept
{
    if (!n)
        return;
    if (n >= m_size) {
        clear();
        return;
    }
    // Source and target overlap, hence memmove: with 10 bytes and n = 3, bytes 3 to 9 move down to
    // 0 to 6.
    std::memmove(m_bytes, m_bytes + n, m_size - n);
    m_size -= n;
}

} // namespace vorel
