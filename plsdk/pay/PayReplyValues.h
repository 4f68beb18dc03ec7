// How the pay screens read values of a platform reply, the way the replies'
// loose types demand: a code is an integer whether it came as 1 or "1", and
// a value is copied as its text whether it came as text or as a number.
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// `reply`[key] read as an integer: a number's whole part, a text's leading
// integer (after blanks, with an optional sign; "12abc" is 12), true as 1;
// 0 for anything else, a missing key or a reply that is not an object.
// Values beyond 32 bits are clamped.
int32_t replyInteger(const JsonValue& reply, std::string_view key);
// A text read as an integer the same way ("12abc" is 12, "" is 0).
int32_t textInteger(std::string_view text);
// `reply`[key] as text: a text as it is, a number in its shortest form,
// true and false as "1" and "0"; nullopt for a missing key, null, arrays
// and objects.
std::optional<std::string> replyText(const JsonValue& reply, std::string_view key);
// The same for a value itself.
std::optional<std::string> valueText(const JsonValue& value);

} // namespace vorel
