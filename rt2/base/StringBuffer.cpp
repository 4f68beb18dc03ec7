// Growth keeps the inline storage as the first home of the text and frees only
// heap storage, so a buffer that never grows never allocates.
#include "rt2/base/StringBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorel {

namespace {
constexpr uint64_t oneMiB = 1048576;
}

StringBuffer::~StringBuffer()
{
    if (m_data != m_inline)
        std::free(m_data);
}

uint64_t StringBuffer::grownCapacity(uint64_t capacity)
{
    return capacity < oneMiB ? capacity * 2 : capacity + oneMiB;
}

void StringBuffer::reallocate(uint64_t capacity)
{
    auto* storage = static_cast<char*>(std::malloc(capacity));
    std::memcpy(storage, m_data, m_length);
    storage[m_length] = '\0';
    if (m_data != m_inline)
        std::free(m_data);
    m_data = storage;
    m_capacity = capacity;
}

void StringBuffer::append(const char* text, int64_t n)
{
    const uint64_t count = n < 0 ? std::strlen(text) : uint64_t(n);
    if (!count)
        return;
    if (m_capacity - m_length < count + 1)
        reallocate(std::max(grownCapacity(m_capacity), (m_capacity + count + 32) & ~uint64_t(31)));
    std::memcpy(m_data + m_length, text, count);
    m_length += count;
    m_data[m_length] = '\0';
}

void StringBuffer::appendFormat(const char* format, va_list arguments)
{
    // The list is walked once per attempt; each attempt gets its own copy.
    for (;;) {
        const uint64_t room = m_capacity - m_length;
        va_list attempt;
        va_copy(attempt, arguments);
        errno = 0;
        const int written = std::vsnprintf(m_data + m_length, room, format, attempt);
        va_end(attempt);
        if (written >= 0 && uint64_t(written) < room) {
            m_length += uint64_t(written);
            return;
        }
        if (written < 0) {
            // An illegal byte sequence or any other formatter failure: keep the text as it was.
            m_data[m_length] = '\0';
            return;
        }
        const uint64_t needed = (m_length + uint64_t(written) + 1 + 31) & ~uint64_t(31);
        reallocate(std::max(grownCapacity(m_capacity), needed));
    }
}

void StringBuffer::printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    appendFormat(format, arguments);
    va_end(arguments);
}

void StringBuffer::format(const char* format, ...)
{
    m_length = 0;
    m_data[0] = '\0';
    va_list arguments;
    va_start(arguments, format);
    appendFormat(format, arguments);
    va_end(arguments);
}

} // namespace vorel
