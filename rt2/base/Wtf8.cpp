// One decoder serves both the count and the conversion, so that the length
// checked against the engine's limit is exactly the length then made.
#include "rt2/base/Wtf8.h"

#include <cstdint>

namespace vorel {

namespace {

// Converts between UTF-16 units and WTF-8 bytes, and measures WTF-8 in UTF-16 units. The functions
// that read WTF-8 walk it with decodeOne, which moves the offset by at least one byte per call, so
// their loops end on malformed input too. They count a code point from 0x10000 up as two units and
// any other as one, which keeps lengths and offsets in step with the converted text.
constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the sequence at `at`, moving `at` past it; an invalid lead or
// sequence gives U+FFFD and moves one byte.
char32_t decodeOne(std::string_view text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms of values below 0x80, so they match no branch and
    // keep length 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    // Callers pass `at` below the size, so the subtraction cannot wrap; the test keeps the loop
    // below inside the text.
    if (!length || text.size() - at < length) {
        ++at;
        return replacementCharacter;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(at + i))) {
            ++at;
            return replacementCharacter;
        }
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 gives 0x110000
    // and is refused as too large. The surrogate ED A0 80 (0xD800) passes, as WTF-8 requires.
    if (codePoint < minimum || codePoint > 0x10FFFF) {
        ++at;
        return replacementCharacter;
    }
    at += length;
    return codePoint;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string wtf8FromUtf16(const char16_t* units, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
            continue;
        }
        appendUtf8(out, unit); // a lone surrogate keeps its own three bytes
    }
    return out;
}

std::u16string utf16FromWtf8(std::string_view text)
{
    std::u16string out;
    // A sequence gives no more units than it has bytes, so the string does not grow past this.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const char32_t codePoint = decodeOne(text, at);
        if (codePoint >= 0x10000) {
            out += char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            out += char16_t(codePoint);
        }
    }
    return out;
}

size_t utf16LengthOfWtf8(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();)
        count += decodeOne(text, at) >= 0x10000 ? 2 : 1;
    return count;
}

size_t wtf8OffsetOfUtf16(std::string_view text, size_t units)
{
    size_t count = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = at;
        count += decodeOne(text, next) >= 0x10000 ? 2 : 1;
        // With "a" then U+1F600 and `units` 2, the count goes 1, then 3, and the loop stops with
        // `at` 1, the first byte of the pair.
        if (count > units)
            break;
        at = next;
    }
    return at;
}

} // namespace vorel
