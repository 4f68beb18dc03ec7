// The platform SDK's text operations: MD5 digests, the SDK's resource bundle,
// the time stamp and client order number, number and URL tests, text
// measuring and trimming. The time comes from the SDK's wall clock and the
// bundle from its context (PLSdkContext).
// REQUIRES: the SDK's run-loop thread for the operations that read the context.
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/uikit/AttributedText.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorel {

// The MD5 digest of the text's UTF-8 bytes as 32 lowercase hexadecimal digits.
std::string md5String(std::string_view text);
// Each byte as two lowercase hexadecimal digits; a count below 1 gives "".
std::string stringFromBytesLength(const uint8_t* bytes, ptrdiff_t count);

// "PLSDK.bundle/<name>" when the application bundle holds the resource bundle
// "PLSDK.bundle", else `name` unchanged.
std::string getImagePath(std::string_view name);
// The path of "PLSDK.bundle", or the application bundle's own path.
std::filesystem::path getBundlePath();
// The bundle at getBundlePath(): where the SDK's screens and images are.
Bundle getSdkBundle();

// The wall clock's seconds since 1970 as a whole number ("%0.f").
std::string getNowTimeTimestamp();
// A client order number: the wall clock's milliseconds since 1970 ("%.f")
// followed by a number from 0 to 9999 taken from the system's random source.
std::string getOrderNumber();
// The order number for a time and a random 32-bit value:
// ((random + 1000) mod 2^32) mod 10000 after the milliseconds.
std::string orderNumberFrom(double secondsSince1970, uint32_t random);

// True when the text is not empty and holds only "0123456789.".
bool isNumber(std::string_view text);
// True when the whole text matches "[a-zA-z]+://[^\s]*", where "\s" is any
// Unicode white space (a no-break or ideographic space too).
bool isURL(std::string_view text);

// The height, rounded up, of `text` in the system font of `fontSize` points
// (13 when 0 or less) wrapped to `width`; an empty text is measured as "无".
// REQUIRES: main thread (text layout).
double getHeightWithTextWidthFont(std::string_view text, double width, double fontSize);

// `text` in `color` with its first character alone in `font` (the yuan sign
// of a price); the rest keeps the label's font.
AttributedText getPriceAttributeFirstFont(std::string_view text, const UIFont& font, UIColor color);

// The text without leading and trailing spaces and tabs (and line ends).
std::string trimmedWhitespaceString(std::string_view text);
std::string trimmedWhitespaceAndNewlineString(std::string_view text);

} // namespace vorel
