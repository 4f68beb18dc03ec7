// DecodeGzipBase64: the payload codec of the platform API's scrambled
// requests and replies. A request body is the parameters as compact JSON,
// in Base64 with 64-character CR LF lines, each character added to the key
// character at its position (the key alphabet repeating), the sums written in
// decimal, joined by "_", framed as "x...y" and gzipped. A reply is read
// the other way round, strictly: anything that is not exactly such a stream
// gives no value. Any thread.
#pragma once

#include "rt2/base/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

struct PlatformSettings;

class DecodeGzipBase64 {
public:
    // Bounds on what a request may hold and a reply may inflate to.
    static constexpr size_t maxJsonBytes = 8 << 20;
    static constexpr size_t maxScrambledBytes = 64 << 20;

    // The request body for `dictionary`, or nullopt (logged as
    // "JSON序列化失败----...") when it cannot be written as JSON.
    // REQUIRES: `alphabet` is a valid key alphabet (PlatformSettings).
    static std::optional<std::string> codingJSON(const JsonValue& dictionary, std::string_view alphabet);
    // The JSON of a scrambled reply, or nullopt.
    static std::optional<JsonDocument> decodingJSON(std::string_view reply, std::string_view alphabet);
    // The JSON of a gzipped reply without the scramble, or nullopt.
    static std::optional<JsonDocument> tsq_decodingJSON(std::string_view reply);

    // The key alphabet of `settings` as one-character texts.
    static std::vector<std::string> getArray(const PlatformSettings& settings);
    // `text` as one-character texts (UTF-8 characters kept whole).
    static std::vector<std::string> getArrayFromStr(std::string_view text);

    // The scramble alone, on both sides of gzip (the benchmark weighs it).
    static std::string scramble(std::string_view base64, std::string_view alphabet);
    static std::optional<std::string> unscramble(std::string_view scrambled, std::string_view alphabet);
};

} // namespace vorel
