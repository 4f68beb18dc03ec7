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

// Parses `text`; nullopt when it is not valid JSON.
std::optional<JsonDocument> parseJson(std::string_view text);
// Compact JSON text of `value`.
std::string toJsonText(const JsonValue& value);

} // namespace vorel
