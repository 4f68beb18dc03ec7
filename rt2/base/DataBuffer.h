// DataBuffer: an owned block of bytes with its size, the currency for file
// contents, downloads, encoded images and script byte arrays. Bytes come from
// the C allocator so that blocks made by C libraries can be adopted as they are.
// Not thread-safe: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorel {

class DataBuffer {
public:
    DataBuffer() = default;
    ~DataBuffer() { clear(); }
    DataBuffer(DataBuffer&& other) noexcept { move(other); }
    DataBuffer& operator=(DataBuffer&& other) noexcept
    {
        if (this != &other)
            move(other);
        return *this;
    }
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    // Takes other's bytes and size; other becomes empty.
    void move(DataBuffer& other) noexcept;
    // Frees the bytes; the size becomes 0.
    void clear() noexcept;
    void swap(DataBuffer& other) noexcept;
    // Replaces the contents by a copy of n bytes at source (n = 0 leaves the buffer empty).
    // REQUIRES: source does not lie inside this buffer.
    void copy(const void* source, uint64_t n);
    // Frees the old bytes, then takes ownership of `block` (from malloc) without copying.
    void adopt(void* block, uint64_t n) noexcept;
    // Drops the first n bytes, keeping the allocation unless nothing remains.
    void eraseFront(uint64_t n) noexcept;

    uint8_t* getBytes() const { return m_bytes; }
    uint64_t getSize() const { return m_size; }
    // True when there are no bytes or the size is 0.
    bool isNull() const { return !m_bytes || !m_size; }

private:
    uint8_t* m_bytes { nullptr };
    uint64_t m_size { 0 };
};

} // namespace vorel
