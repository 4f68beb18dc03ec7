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
// The field as a flag: true, a non-zero number or a text of a non-zero integer.
bool replyFlag(const JsonValue& reply, std::string_view key);
// The integer value of field `key`: an integral number, or a text that is an
// integer (blanks around it allowed); nullopt for anything else.
std::optional<long long> replyStatus(const JsonValue& reply, std::string_view key);
// Whether field `key` has the integer value `expected`.
bool replyStatusIs(const JsonValue& reply, std::string_view key, long long expected);

} // namespace vorel
