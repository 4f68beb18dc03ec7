// How the account and pay replies are read: fields by their text whatever
// JSON type the server used, and statuses by their integer value, so that 1
// and "1" both count as success.
#pragma once

#include "rt2/base/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// The text of `value`: a string as it is, an integer in decimal, another
// number in its shortest form, a boolean as "1" or "0"; nullopt for null,
// arrays and objects.
std::optional<std::string> replyValueText(const JsonValue& value);
// The text of field `key` of `reply` (an object), or nullopt.
std::optional<std::string> replyText(const JsonValue& reply, std::string_view key);
// replyText, or "" when the field is missing.
std::string replyTextOrEmpty(const JsonValue& reply, std::string_view key);
// The boolean value of a text as the platform's clients read it: after
// blanks, an optional sign and zeros, a digit 1 to 9 or a Y or T in either
// case is true ("1", "true", "yes"); anything else ("0", "", "no") is false.
// Whatever follows does not count.
bool textBoolValue(std::string_view text);
// The field as a flag: true, a non-zero number or a text that textBoolValue
// reads as true; false when missing, null, an array or an object.
bool replyFlag(const JsonValue& reply, std::string_view key);
// The integer value of field `key`: an integral number, or a text that is an
// integer (blanks around it allowed); nullopt for anything else.
std::optional<long long> replyStatus(const JsonValue& reply, std::string_view key);
// Whether field `key` has the integer value `expected`.
bool replyStatusIs(const JsonValue& reply, std::string_view key, long long expected);

} // namespace vorel
