// Hand-written rather than taken from a library because decoding must skip
// every character outside the alphabet wherever it appears (line breaks and
// spaces inside data URLs, padding in the middle of concatenated texts), which
// strict decoders refuse.
#include "rt2/base/Base64.h"

#include "rt2/base/Unicode.h"

#include <array>
#include <cstdint>

namespace vorel {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t notInAlphabet = -1;

constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table {};
    // Zero cannot mark an invalid character, because it is the value of "A".
    table.fill(notInAlphabet);
    for (int i = 0; i < 64; ++i)
        table[uint8_t(alphabet[i])] = int8_t(i);
    return table;
}

constexpr std::array<int8_t, 256> decodeTable = makeDecodeTable();

} // namespace

ptrdiff_t base64Encode(const void* bytes, size_t n, char* out, size_t outCapacity)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t length = 0;
    for (size_t i = 0; i < n; i += 3) {
        // Checked before each group, so a return of -1 can leave earlier groups in `out` without a
        // NUL.
        if (outCapacity < 5 || length > outCapacity - 5) // length + 4 < outCapacity, without overflow
            return -1;
        const size_t left = n - i;
        // Missing bytes count as zero: the single byte 0x4D gives the group 0x4D0000, whose first
        // two values are 19 and 16, so the text is "TQ==".
        const uint32_t group
            = uint32_t(in[i]) << 16 | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0) | (left > 2 ? uint32_t(in[i + 2]) : 0);
        out[length++] = alphabet[group >> 18 & 63];
        out[length++] = alphabet[group >> 12 & 63];
        out[length++] = left > 1 ? alphabet[group >> 6 & 63] : '=';
        out[length++] = left > 2 ? alphabet[group & 63] : '=';
    }
    // False only when `n` and `outCapacity` are both 0; after any group the check above has kept
    // room for the NUL.
    if (length < outCapacity)
        out[length] = '\0';
    return ptrdiff_t(length);
}

std::string base64EncodeToString(const void* bytes, size_t n)
{
    // The extra character is the NUL's room, without which base64Encode() would refuse the last
    // group; the resize below cuts it off. Four bytes need 9 here and leave 8.
    std::string text((n + 2) / 3 * 4 + 1, '\0');
    const ptrdiff_t length = base64Encode(bytes, n, text.data(), text.size());
    text.resize(size_t(length));
    return text;
}

ptrdiff_t base64Decode(const char* text, size_t n, void* out, size_t outCapacity)
{
    auto* bytes = static_cast<uint8_t*>(out);
    size_t total = 0;
    size_t position = 0;
    while (position < n) {
        uint32_t slots[4] {};
        size_t valid = 0;
        // Collects four alphabet characters however many others lie between them. "=" is skipped
        // too and does not end a group: characters after it fill the remaining slots.
        while (valid < 4 && position < n) {
            const int8_t value = decodeTable[uint8_t(text[position++])];
            if (value != notInAlphabet)
                slots[valid++] = uint32_t(value);
        }
        if (valid < 2)
            break; // a lone trailing character gives no byte
        // Two, three or four characters carry one, two or three whole bytes; the leftover bits are
        // dropped.
        const size_t count = valid - 1;
        // `total` never exceeds `outCapacity`, so the subtraction cannot wrap.
        if (count > outCapacity - total)
            return -1;
        bytes[total++] = uint8_t(slots[0] << 2 | slots[1] >> 4);
        if (count > 1)
            bytes[total++] = uint8_t(slots[1] << 4 | slots[2] >> 2);
        if (count > 2)
            bytes[total++] = uint8_t(slots[2] << 6 | slots[3]);
    }
    return ptrdiff_t(total);
}

std::string base64DecodeToString(const char* text, size_t n)
{
    // An upper bound that counts skipped characters as data; the resize trims it to what was
    // decoded.
    std::string bytes((n + 3) / 4 * 3, '\0');
    const ptrdiff_t length = base64Decode(text, n, bytes.data(), bytes.size());
    bytes.resize(length < 0 ? 0 : size_t(length));
    return bytes;
}

std::string btoaAtob(std::string_view text, bool encode)
{
    if (!encode) {
        const std::string bytes = base64DecodeToString(text.data(), text.size());
        std::string characters;
        // Bytes from 0x80 up take two bytes in UTF-8, the rest one.
        characters.reserve(bytes.size() * 2);
        for (unsigned char byte : bytes) {
            char sequence[6];
            characters.append(sequence, size_t(utf8EncodeChar(byte, sequence)));
        }
        return characters;
    }
    // Code points from 0x10000 become surrogate pairs, which are above 255 too.
    size_t count = 0;
    const std::unique_ptr<char16_t[]> units = utf8ToUtf16(text.data(), ptrdiff_t(text.size()), &count);
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // One such unit empties the whole result. U+00E9 is encoded as the single byte 0xE9, while
        // U+20AC gives the empty text, just as empty input does.
        if (units[i] > 0xFF)
            return {};
        bytes[i] = char(units[i]);
    }
    return base64EncodeToString(bytes.data(), bytes.size());
}

std::string base64EncodeWithLineBreaks(const void* bytes, size_t n)
{
    static constexpr size_t lineLength = 64;
    const std::string plain = base64EncodeToString(bytes, n);
    std::string text;
    text.reserve(plain.size() + plain.size() / lineLength * 2);
    for (size_t start = 0; start < plain.size(); start += lineLength) {
        // Written before every line but the first, so 48 bytes (64 characters) get no break and 49
        // bytes (68 characters) get one.
        if (start)
            text += "\r\n";
        text.append(plain, start, lineLength);
    }
    return text;
}

std::optional<std::string> base64DecodeStrict(std::string_view text)
{
    if (text.size() % 4)
        return std::nullopt;
    size_t padding = 0;
    // Stops at two, so in "====" the first two stay in the data and are refused below. Empty text
    // passes every check and decodes to no bytes.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    const size_t dataLength = text.size() - padding;
    for (size_t i = 0; i < dataLength; ++i) {
        if (decodeTable[uint8_t(text[i])] == notInAlphabet)
            return std::nullopt;
    }
    // Padding bits must be zero, or two texts would decode to the same bytes.
    if (padding == 1 && (decodeTable[uint8_t(text[dataLength - 1])] & 0x03))
        return std::nullopt;
    // Only the top two bits of the last character are data here: "TQ==" passes (Q is 16), "TR=="
    // does not (R is 17), though both would decode to 0x4D.
    if (padding == 2 && (decodeTable[uint8_t(text[dataLength - 1])] & 0x0F))
        return std::nullopt;
    // Only the final padding is left for the lenient decoder to skip.
    std::string bytes = base64DecodeToString(text.data(), text.size());
    return bytes;
}

} // namespace vorel
