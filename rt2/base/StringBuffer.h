// StringBuffer: growable, always NUL-terminated text whose first 512 bytes live
// inside the object, so that most log lines and messages are formatted without
// touching the heap. Growth doubles up to 1 MiB, then adds 1 MiB at a time.
// Not thread-safe.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel {

class StringBuffer {
public:
    static constexpr uint64_t inlineCapacity = 512;

    StringBuffer() { m_inline[0] = '\0'; }
    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // Appends n bytes of text; n = -1 takes `text` as NUL-terminated.
    void append(const char* text, int64_t n = -1);
    void append(std::string_view text) { append(text.data(), int64_t(text.size())); }
    // Appends printf-formatted text. Text that cannot be encoded (EILSEQ) is not appended.
    void appendFormat(const char* format, va_list arguments);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Empties the text (keeping the storage), then appends as printf() does.
    void format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* data() const { return m_data; }
    uint64_t length() const { return m_length; }
    uint64_t capacity() const { return m_capacity; }
    std::string_view view() const { return { m_data, size_t(m_length) }; }

private:
    static uint64_t grownCapacity(uint64_t capacity);
    void reallocate(uint64_t capacity);

    char* m_data { m_inline };
    uint64_t m_capacity { inlineCapacity };
    uint64_t m_length { 0 };
    char m_inline[inlineCapacity];
};

} // namespace vorel
