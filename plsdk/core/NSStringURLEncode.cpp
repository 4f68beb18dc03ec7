/*
 * Gathers small text helpers for the SDK: digests and hexadecimal, resource paths, time stamps and
 * order numbers, tests of user text, and the measuring and styling of labels. Most work on their
 * arguments alone; those for time and bundles ask the SDK for its clock or resource location on
 * each call and keep nothing.
 */
#include "plsdk/core/NSStringURLEncode.h"

#include "platform/crypto/Md5.h"
#include "platform/uikit/NSStringDrawing.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vorel {

namespace {

std::string wholeNumber(double value)
{
    // "%.f" rounds to the nearest whole number instead of cutting off, so 1700000000.6 gives
    // "1700000001".
    char text[64];
    std::snprintf(text, sizeof text, "%.f", value);
    return text;
}

std::string trimmed(std::string_view text, std::string_view blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone must stop here, because there is no first or last position to cut
    // between. For "  a b " these are 2 and 4, which gives "a b".
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string md5String(std::string_view text)
{
    return md5Hex(text);
}

std::string stringFromBytesLength(const uint8_t* bytes, ptrdiff_t count)
{
    if (count < 1 || !bytes)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t(count) * 2);
    for (ptrdiff_t i = 0; i < count; ++i) {
        // The high half of the byte comes first: 0xAF gives "a", then "f".
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

std::string getImagePath(std::string_view name)
{
    // This asks the same question as getBundlePath, so the image prefix and the chosen bundle
    // change together.
    if (PLSDKResources::sdkBundle())
        return "PLSDK.bundle/" + std::string(name);
    return std::string(name);
}

std::filesystem::path getBundlePath()
{
    if (auto path = PLSDKResources::sdkBundle())
        return *path;
    return PLSDKResources::applicationBundle();
}

Bundle getSdkBundle()
{
    return Bundle(getBundlePath());
}

std::string getNowTimeTimestamp()
{
    return wholeNumber(PLSdkContext::current().wallClock().secondsSince1970());
}

// For 1.5 seconds and the random value 4294967295, the addition wraps to 999 and the result is
// "1500999". The second number is not padded with zeros, so the length of the order number varies.
std::string orderNumberFrom(double secondsSince1970, uint32_t random)
{
    const uint32_t k = (random + 1000u) % 10000u; // unsigned: wraps mod 2^32
    return wholeNumber(secondsSince1970 * 1000) + std::to_string(k);
}

std::string getOrderNumber()
{
    std::random_device random;
    return orderNumberFrom(PLSdkContext::current().wallClock().secondsSince1970(), uint32_t(random()));
}

bool isNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool isURL(std::string_view text)
{
    // "A-z" in the pattern spans "[\]^_`" too, as the pattern is written.
    size_t scheme = 0;
    while (scheme < text.size()
        && ((text[scheme] >= 'a' && text[scheme] <= 'z') || (text[scheme] >= 'A' && text[scheme] <= 'z')))
        ++scheme;
    if (scheme == 0 || text.substr(scheme, 3) != "://")
        return false;
    // U8_NEXT works with 32-bit offsets, so a longer text is refused before its size is narrowed.
    if (text.size() > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    // "\s" is Unicode's White_Space, as the system's patterns read it.
    const int32_t length = int32_t(text.size());
    for (int32_t at = int32_t(scheme) + 3; at < length;) {
        UChar32 c = 0;
        // The macro moves `at` past the character itself. Malformed UTF-8 gives a negative c,
        // which does not count as white space.
        U8_NEXT(text.data(), at, length, c);
        if (c >= 0 && u_isUWhiteSpace(c))
            return false;
    }
    return true;
}

AttributedText getPriceAttributeFirstFont(std::string_view text, const UIFont& font, UIColor color)
{
    AttributedText attributed;
    if (text.empty())
        return attributed;
    // U8_NEXT moves `first` past the first character's bytes.
    int32_t first = 0;
    [[maybe_unused]] UChar32 character = 0;
    // Four bytes are the longest UTF-8 character, so the limit never cuts the first one. In "¥12"
    // the sign takes two bytes, `first` becomes 2 and "12" is appended without the font.
    U8_NEXT(text.data(), first, int32_t(std::min(text.size(), size_t(4))), character);
    attributed.append(text.substr(0, size_t(first)), color, false, font);
    attributed.append(text.substr(size_t(first)), color);
    return attributed;
}

double getHeightWithTextWidthFont(std::string_view text, double width, double fontSize)
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIFont font = UIFont::systemFontOfSize(float(fontSize > 0 ? fontSize : 13));
    const CGRect box
        = boundingRectWithSize(text.empty() ? std::string_view("无") : text, CGSize { float(width), 0 }, font);
    return std::ceil(double(box.height));
}

std::string trimmedWhitespaceString(std::string_view text)
{
    return trimmed(text, " \t");
}

std::string trimmedWhitespaceAndNewlineString(std::string_view text)
{
    return trimmed(text, " \t\n\r\v\f");
}

} // namespace vorel
