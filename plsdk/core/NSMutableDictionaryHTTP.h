// Setters of request parameters that differ only in what a missing value
// becomes: "" (setObjectForField), null (ForFKField), 0 (ForTMField) or
// nothing at all (ForOPField: the dictionary stays as it was, an earlier
// value of the key included). A present value replaces the key's value.
#pragma once

#include "rt2/base/Json.h"

#include <optional>
#include <string_view>

namespace vorel {

// REQUIRES: `dictionary` is an object.
void setObjectForField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key);
void setObjectForFKField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key);
void setObjectForTMField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key);
void setObjectForOPField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key);

} // namespace vorel
