/*
 * Turns a JSON value into a scrambled, gzipped request body, and such a reply back into a JSON
 * document. The way out is writer, Base64, scramble, gzip; the way in undoes these in reverse and
 * ends with nullopt at the first step that fails. Replies that are only gzipped JSON go from
 * gunzip straight to the parser. No state is kept between calls, so reading needs the alphabet
 * that was used for writing.
 */
#include "plsdk/core/DecodeGzipBase64.h"

#include "plsdk/core/PlatformSettings.h"
#include "rt2/base/Base64.h"
#include "rt2/base/Gzip.h"
#include "rt2/base/Log.h"

#include <charconv>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

// With the alphabet "k1", "QUI" becomes 81+107, 85+49 and 73+107, so the result is
// "x188_134_180y". The alphabet must not be empty, since its size is the divisor that repeats it.
std::string DecodeGzipBase64::scramble(std::string_view base64, std::string_view alphabet)
{
    std::string text;
    // A sum is at most 255 + 255 = 510, so three digits and a separator per character plus the
    // frame fit without a reallocation.
    text.reserve(base64.size() * 4 + 2);
    text += 'x';
    char number[8];
    for (size_t i = 0; i < base64.size(); ++i) {
        if (i)
            text += '_';
        const unsigned sum = unsigned(uint8_t(base64[i])) + unsigned(uint8_t(alphabet[i % alphabet.size()]));
        auto [end, error] = std::to_chars(number, number + sizeof number, sum);
        text.append(number, end);
    }
    text += 'y';
    return text;
}

std::optional<std::string> DecodeGzipBase64::unscramble(std::string_view scrambled, std::string_view alphabet)
{
    // An empty alphabet would make the modulus below divide by zero. A bare "xy" is refused too,
    // so what scramble makes of an empty text does not read back.
    if (alphabet.empty() || scrambled.size() < 3 || scrambled.front() != 'x' || scrambled.back() != 'y')
        return std::nullopt;
    std::string_view parts = scrambled.substr(1, scrambled.size() - 2);
    std::string text;
    text.reserve(parts.size() / 3);
    size_t index = 0;
    for (size_t start = 0;; ++index) {
        const size_t stop = std::min(parts.find('_', start), parts.size());
        const std::string_view part = parts.substr(start, stop - start);
        uint32_t value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that is not a digit, so the end test refuses
        // "12a". An empty part comes from "1__2" or from a trailing "_".
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        // 188 - 107 gives 81, "Q". A value below its key character wraps, 100 - 107 to 0xFFF9, and
        // fails the ASCII test.
        const uint32_t code = (value - uint8_t(alphabet[index % alphabet.size()])) & 0xFFFF;
        // Only ASCII can be Base64; anything else fails here rather than later.
        if (code > 0x7F)
            return std::nullopt;
        text += char(code);
        if (stop == parts.size())
            break;
        start = stop + 1;
    }
    return text;
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const JsonValue& dictionary, std::string_view alphabet)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!dictionary.Accept(writer)) {
        log(LogLevel::Error, "JSON序列化失败----%s", "the value cannot be written as JSON");
        return std::nullopt;
    }
    const std::string_view json(buffer.GetString(), buffer.GetSize());
    // At the limit of 8 MiB, Base64 with its line breaks takes about 11 MiB and the scramble four
    // times that, 44 MiB, which stays under maxScrambledBytes.
    if (json.size() > maxJsonBytes) {
        log(LogLevel::Error, "JSON序列化失败----%s", "the parameters are too large");
        return std::nullopt;
    }
    const std::string base64 = base64EncodeWithLineBreaks(json.data(), json.size());
    Result<std::string> body = gzipCompress(scramble(base64, alphabet), maxScrambledBytes);
    if (!body) {
        log(LogLevel::Error, "JSON序列化失败----%s", body.status().toString().c_str());
        return std::nullopt;
    }
    return std::move(*body);
}

std::optional<JsonDocument> DecodeGzipBase64::decodingJSON(std::string_view reply, std::string_view alphabet)
{
    Result<std::string> scrambled = gunzip(reply, maxScrambledBytes);
    if (!scrambled || scrambled->empty())
        return std::nullopt;
    auto base64 = unscramble(*scrambled, alphabet);
    if (!base64)
        return std::nullopt;
    auto json = base64DecodeStrict(*base64);
    if (!json)
        return std::nullopt;
    std::string reason;
    auto document = parseJson(*json, JsonNumbers::AsNumbers, &reason);
    if (!document) {
        log(LogLevel::Error, "JSON序列化失败----%s", reason.c_str());
        return std::nullopt;
    }
    return document;
}

std::optional<JsonDocument> DecodeGzipBase64::tsq_decodingJSON(std::string_view reply)
{
    Result<std::string> json = gunzip(reply, maxScrambledBytes);
    if (!json || json->empty())
        return std::nullopt;
    std::string reason;
    auto document = parseJson(*json, JsonNumbers::AsNumbers, &reason);
    if (!document) {
        log(LogLevel::Error, "JSON序列化失败----%s", reason.c_str());
        return std::nullopt;
    }
    return document;
}

std::vector<std::string> DecodeGzipBase64::getArray(const PlatformSettings& settings)
{
    return getArrayFromStr(settings.keyAlphabet);
}

std::vector<std::string> DecodeGzipBase64::getArrayFromStr(std::string_view text)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const auto lead = uint8_t(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A text cut off inside a character gives its remaining bytes as the last entry instead of
        // reading past the end.
        length = std::min(length, text.size() - i);
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

} // namespace vorel
