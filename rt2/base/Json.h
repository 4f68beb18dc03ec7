// The project's JSON value type: RapidJSON's DOM, used wherever the platform
// hands over dictionaries and arrays of JSON-like data (options, messages,
// events, "game.json").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace vorel {

using JsonDocument = rapidjson::Document;
using JsonValue = rapidjson::Value;

// The deepest nesting of arrays and objects parseJson accepts. Scripts and
// servers hand us JSON text, and everything that walks a document afterwards
// (writers, conversions to script values) recurses once per level.
inline constexpr unsigned maxJsonDepth = 512;

// How parseJson keeps numbers: as numbers, or as their text (strings).
enum class JsonNumbers { AsNumbers, AsText };

// Parses `text` without recursion; nullopt when it is not valid JSON or nests
// deeper than maxJsonDepth. `error` (may be null) then gets the reason and
// the offset.
std::optional<JsonDocument> parseJson(
    std::string_view text, JsonNumbers numbers = JsonNumbers::AsNumbers, std::string* error = nullptr);
// Compact JSON text of `value`.
std::string toJsonText(const JsonValue& value);

} // namespace vorel
