// The common case, UTF-8 without a mark, leaves the buffer untouched. Every
// buffer this hands back keeps a NUL after its bytes so callers can use it as a
// C string.
#include "rt2/resources/TextDecoding.h"

#include "rt2/base/Charset.h"
#include "rt2/base/Log.h"
#include "rt2/base/Unicode.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace vorel {

namespace {

void replaceWithText(DataBuffer& buffer, const std::string& text)
{
    if (text.empty()) {
        buffer.clear();
        return;
    }
    auto* bytes = static_cast<uint8_t*>(std::malloc(text.size() + 1));
    if (!bytes) {
        buffer.clear();
        return;
    }
    std::memcpy(bytes, text.data(), text.size() + 1);
    buffer.adopt(bytes, text.size());
}

// The UTF-16 text after a byte-order mark, as UTF-8.
std::string decodeUtf16(const uint8_t* bytes, uint64_t size, bool bigEndian)
{
    const uint64_t count = (size & ~uint64_t(1)) / 2 - 1; // whole units, less the mark
    std::vector<char16_t> units(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* pair = bytes + 2 + 2 * i;
        units[i] = bigEndian ? char16_t(pair[0] << 8 | pair[1]) : char16_t(pair[1] << 8 | pair[0]);
    }
    return utf16ToUtf8String(units.data(), ptrdiff_t(count));
}

bool isUtf8Name(std::string_view charset)
{
    return (charset.size() == 5 && !strncasecmp(charset.data(), "utf-8", 5))
        || (charset.size() == 4 && !strncasecmp(charset.data(), "utf8", 4));
}

} // namespace

void decodeTextToUtf8(DataBuffer& text, std::string_view charset, std::string_view path)
{
    const uint64_t size = text.getSize();
    const uint8_t* bytes = text.getBytes();
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text.eraseFront(3);
        if (!text.isNull())
            text.getBytes()[text.getSize()] = 0; // the allocation still holds the old tail
        return;
    }
    const bool littleEndianMark = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool bigEndianMark = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (size >= 3 && (littleEndianMark || bigEndianMark)) {
        replaceWithText(text, decodeUtf16(bytes, size, bigEndianMark));
        return;
    }
    if (size == 2 && (littleEndianMark || bigEndianMark)) {
        text.clear();
        return;
    }
    if (text.isNull()) {
        text.clear();
        return;
    }
    if (charset.empty() || isUtf8Name(charset))
        return;

    const std::string name(charset);
    size_t length = 0;
    char* converted = convertCharsetToUtf8(bytes, size, &length, name.c_str());
    if (!converted) {
        log(LogLevel::Error, "File %.*s Covert to charset \"%s\" failed", int(path.size()), path.data(), name.c_str());
        return;
    }
    if (!length) {
        std::free(converted);
        text.clear();
        return;
    }
    text.adopt(converted, length);
}

} // namespace vorel
