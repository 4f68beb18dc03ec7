// Reading the game's JSON messages the way the game expects its members to be
// read: every number is kept as the text the game wrote, so that money is never
// rounded through binary floating point on its way to the channel.
#pragma once

#include "platform/channel/AggregatorRecords.h"
#include "rt2/base/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// The message parsed with numbers kept as their text; nullopt when it is not JSON.
std::optional<JsonDocument> parseGameMessage(std::string_view text);
// The member as text: strings unchanged, numbers as written, true and false as
// "1" and "0", objects and arrays as compact JSON; a missing or null member
// (or a message that is not an object) gives the empty text.
std::string gameText(const JsonValue& message, const char* key);
// The member's integer value: the leading number of its text, truncated
// toward zero and clamped to 64 bits; 0 when there is none.
int64_t gameInteger(const JsonValue& message, const char* key);
// The member as an exact non-negative decimal text ("6", "6.5", "0.01"), or
// nullopt when it is missing or anything else (a sign, an exponent, letters).
std::optional<std::string> gameDecimal(const JsonValue& message, const char* key);
// The role fields of a pay or role-report message; with `forReport`, also the
// creation time and a fight power of "0".
AggregatorRoleInfo gameRoleInfo(const JsonValue& message, bool forReport);

} // namespace vorel
