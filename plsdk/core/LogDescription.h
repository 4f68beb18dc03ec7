// How the SDK writes dictionaries and arrays into its log: the contents as
// they are, Chinese included, one entry per line:
//   "{\n\tkey : value,\n...}" and "[\n\telement,\n...]", with the last ","
// of the whole text removed. Nested dictionaries and arrays are written the
// same way (each without its own last ","); texts appear without quotes.
#pragma once

#include "rt2/base/Json.h"

#include <string>

namespace vorel {

std::string descriptionWithLocale(const JsonValue& value);

} // namespace vorel
