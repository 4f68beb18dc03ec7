// RuntimeOptions: the process-wide string-to-string option map through which the
// host configures the runtime and every part reads its settings. Values are kept
// as text; booleans and integers are parsed at each read.
// REQUIRES: used on the main thread only (the host's options arrive before start).
#pragma once

#include "rt2/base/Json.h"

#include <string>
#include <string_view>

namespace vorel {

class RuntimeOptions {
public:
    RuntimeOptions() = delete;

    // The value of `key`, or `fallback` when it is absent.
    static std::string get(std::string_view key, std::string_view fallback = {});
    // True exactly when the value is "YES" or "TRUE" in any case, or "1".
    static bool getBool(std::string_view key, bool fallback = false);
    // The leading integer of the value (0 for text that is no number).
    static int getInt(std::string_view key, int fallback = 0);
    static bool has(std::string_view key);

    static void set(std::string_view key, std::string_view value);
    // Sets every member of a JSON object whose value is text; other values are
    // refused with a logged error and leave their key as it was.
    static void setAll(const JsonValue& dictionary);
    static void clear();
};

} // namespace vorel
