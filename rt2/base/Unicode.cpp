// The UTF-8 side follows the lead byte's length alone and never rejects input,
// because script strings, file names and network text all pass through here
// and must not be lost. Each conversion counts first and writes second, so
// every output block is allocated once at its exact size.
// Composed-character cutting uses ICU's character break iterator directly on
// the UTF-8 bytes, so the prefix returned is a byte-exact prefix of the input.
#include "rt2/base/Unicode.h"

#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vorel {

namespace {

constexpr uint32_t replacementCharacter = 0xFFFD;

int sequenceLength(uint8_t lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    if (lead < 0xFE)
        return 6;
    return 1;
}

bool isLeadByte(uint8_t byte)
{
    return byte >= 0xC0 && byte <= 0xFD;
}

bool isHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// True when any of the `length` - 1 bytes after the lead is a NUL.
bool hasNulInside(const char* sequence, int length)
{
    for (int k = 1; k < length; ++k) {
        if (!sequence[k])
            return true;
    }
    return false;
}

// Calls emit(code point) for each code point of UTF-16 text.
template <typename Emit> void forEachUtf16CodePoint(const char16_t* units, ptrdiff_t n, Emit emit)
{
    uint32_t held = 0;
    for (ptrdiff_t i = 0; n < 0 ? units[i] != 0 : i < n; ++i) {
        const uint32_t unit = units[i];
        if (held) {
            const uint32_t high = held;
            held = 0;
            if (isLowSurrogate(unit)) {
                emit(((high - 0xD800) << 10) + (unit - 0xDC00) + 0x10000);
                continue;
            }
            // The held high surrogate is dropped; `unit` is read as usual.
        }
        if (isHighSurrogate(unit))
            held = unit;
        else if (isLowSurrogate(unit))
            emit(replacementCharacter); // no code point to encode; keep a visible mark
        else
            emit(unit);
    }
}

// Calls emit(unit) for each UTF-16 unit that UTF-8 text converts to.
template <typename Emit> void forEachUtf16Unit(const char* text, ptrdiff_t n, Emit emit)
{
    ptrdiff_t i = 0;
    while (n < 0 ? text[i] != 0 : i < n) {
        const auto lead = uint8_t(text[i]);
        if (!isLeadByte(lead)) {
            ++i;
            const uint32_t unit = lead & 0x7F;
            // Before, 0x80 became a zero unit and cut the text short.
            emit(unit || !lead ? unit : replacementCharacter);
            continue;
        }
        const int length = sequenceLength(lead);
        if (n >= 0 && length > n - i)
            return;
        if (hasNulInside(text + i, length))
            return;
        const uint32_t codePoint = utf8DecodeChar(text + i);
        i += length;
        if (!codePoint) {
            emit(replacementCharacter); // an overlong NUL must not end the text either
        } else if (codePoint >= 0x110000 || isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
            continue;
        } else if (codePoint >= 0x10000) {
            emit(0xD800 + ((codePoint - 0x10000) >> 10));
            emit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            emit(codePoint);
        }
    }
}

struct CloseBreakIterator {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
struct CloseText {
    void operator()(UText* text) const { utext_close(text); }
};

} // namespace

size_t utf8Length(const char* text, ptrdiff_t n)
{
    size_t count = 0;
    ptrdiff_t i = 0;
    while (n < 0 ? text[i] != 0 : i < n) {
        const int length = sequenceLength(uint8_t(text[i]));
        if (n < 0 ? hasNulInside(text + i, length) : length > n - i)
            break;
        ++count;
        i += length;
    }
    return count;
}

uint32_t utf8DecodeChar(const char* bytes)
{
    const auto lead = uint8_t(bytes[0]);
    if (!isLeadByte(lead))
        return lead & 0x7F;
    const int length = sequenceLength(lead);
    uint32_t codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length && bytes[k]; ++k)
        codePoint = codePoint << 6 | (uint8_t(bytes[k]) & 0x3F);
    return codePoint;
}

int utf8EncodeChar(uint32_t codePoint, char* out)
{
    static constexpr uint8_t leadMarkers[] = { 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC };
    int length = 6;
    if (codePoint < 0x80)
        length = 1;
    else if (codePoint < 0x800)
        length = 2;
    else if (codePoint < 0x10000)
        length = 3;
    else if (codePoint < 0x200000)
        length = 4;
    else if (codePoint < 0x4000000)
        length = 5;
    if (!out)
        return length;
    if (length == 1) {
        out[0] = char(codePoint);
        return 1;
    }
    const int leadShift = 6 * (length - 1);
    out[0] = char(leadMarkers[length - 1] | ((codePoint >> leadShift) & (0x7F >> length)));
    for (int k = 1; k < length; ++k)
        out[k] = char(0x80 | ((codePoint >> (6 * (length - 1 - k))) & 0x3F));
    return length;
}

std::unique_ptr<char[]> utf16ToUtf8(const char16_t* units, ptrdiff_t n, size_t* outLength)
{
    size_t length = 0;
    forEachUtf16CodePoint(units, n, [&](uint32_t codePoint) { length += size_t(utf8EncodeChar(codePoint, nullptr)); });
    auto block = std::make_unique<char[]>(length + 1);
    size_t written = 0;
    forEachUtf16CodePoint(
        units, n, [&](uint32_t codePoint) { written += size_t(utf8EncodeChar(codePoint, block.get() + written)); });
    block[written] = '\0';
    if (outLength)
        *outLength = written;
    return block;
}

std::string utf16ToUtf8String(const char16_t* units, ptrdiff_t n)
{
    size_t length = 0;
    auto block = utf16ToUtf8(units, n, &length);
    return std::string(block.get(), length);
}

std::unique_ptr<char16_t[]> utf8ToUtf16(const char* text, ptrdiff_t n, size_t* outCount)
{
    size_t count = 0;
    forEachUtf16Unit(text, n, [&](uint32_t) { ++count; });
    auto block = std::make_unique<char16_t[]>(count + 1);
    size_t written = 0;
    forEachUtf16Unit(text, n, [&](uint32_t unit) { block[written++] = char16_t(unit); });
    block[written] = 0;
    if (outCount)
        *outCount = written;
    return block;
}

std::string truncateToComposedCharacters(std::string_view text, size_t maxUnits)
{
    // Find the code point that holds UTF-16 unit `maxUnits`; none means the text fits.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    size_t units = 0;
    int32_t cut = -1;
    for (int32_t offset = 0; offset < length;) {
        const int32_t start = offset;
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        units += U16_LENGTH(codePoint < 0 ? UChar32(replacementCharacter) : codePoint);
        if (units > maxUnits) {
            cut = start;
            break;
        }
    }
    if (cut < 0)
        return std::string(text);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, CloseText> utext(utext_openUTF8(nullptr, text.data(), length, &status));
    std::unique_ptr<UBreakIterator, CloseBreakIterator> characters(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (U_FAILURE(status))
        return std::string(text.substr(0, size_t(cut))); // at least never split a code point
    ubrk_setUText(characters.get(), utext.get(), &status);
    if (U_FAILURE(status))
        return std::string(text.substr(0, size_t(cut)));
    int32_t boundary = cut;
    if (!ubrk_isBoundary(characters.get(), cut))
        boundary = ubrk_preceding(characters.get(), cut);
    if (boundary == UBRK_DONE)
        boundary = 0;
    return std::string(text.substr(0, size_t(boundary)));
}

std::string insertionWithinLength(
    std::string_view text, size_t location, size_t length, std::string_view inserted, size_t maxUnits)
{
    const std::u16string units = utf16FromWtf8(text);
    location = std::min(location, units.size());
    length = std::min(length, units.size() - location);
    const size_t kept = units.size() - length;
    if (kept >= maxUnits)
        return {};
    if (utf16LengthOfWtf8(inserted) <= maxUnits - kept)
        return std::string(inserted);
    // Cut with the text before it, so that a mark never comes apart from the
    // letter it follows.
    const std::string before = wtf8FromUtf16(units.data(), location);
    const std::string cut = truncateToComposedCharacters(before + std::string(inserted), location + maxUnits - kept);
    return cut.size() > before.size() ? cut.substr(before.size()) : std::string();
}

} // namespace vorel
