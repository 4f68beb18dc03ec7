// The compact JSON text of a value (RapidJSON writer: no spaces, strings
// escaped), under the name the runtime's callers use.
#pragma once

#include "rt2/base/Json.h"

#include <string>

namespace vorel {

inline std::string jsonValueToString(const JsonValue& value)
{
    return toJsonText(value);
}

} // namespace vorel
