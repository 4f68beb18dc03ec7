// One scanner serves the check and the repair, so that a text the check
// passes is exactly a text the repair leaves alone.
#include "rt2/base/ValidUtf8.h"

namespace vorel {

namespace {

// The number of bytes of the valid UTF-8 sequence at `bytes[0, size)`, or 0
// with `invalid` set to the length of its longest valid start (at least 1).
size_t validSequenceLength(const unsigned char* bytes, size_t size, size_t& invalid)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // ED A0 to ED BF: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        invalid = 1;
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const bool fits = i < size && bytes[i] >= (i == 1 ? low : 0x80) && bytes[i] <= (i == 1 ? high : 0xBF);
        if (!fits) {
            invalid = i;
            return 0;
        }
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        size_t invalid = 0;
        const size_t length = validSequenceLength(bytes + i, text.size() - i, invalid);
        if (!length)
            return false;
        i += length;
    }
    return true;
}

std::string validUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        size_t invalid = 0;
        if (const size_t length = validSequenceLength(bytes + i, text.size() - i, invalid)) {
            valid.append(text.substr(i, length));
            i += length;
        } else {
            valid += "\xEF\xBF\xBD";
            i += invalid;
        }
    }
    return valid;
}

} // namespace vorel
