/*
 * Turns loosely typed reply fields into text, flags or integers. The field readers share one
 * lookup, which treats a reply that is not an object like a missing field, and then hand the value
 * to a converter. Unfit input comes back as nullopt, false or empty text, and no state is kept
 * between calls.
 */
#include "plsdk/core/PLReplyFields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vorel {

namespace {

const JsonValue* member(const JsonValue& reply, std::string_view key)
{
    if (!reply.IsObject())
        return nullptr;
    // The lookup key borrows the caller's characters with their length, so they need no
    // terminating zero.
    auto found = reply.FindMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
    return found == reply.MemberEnd() ? nullptr : &found->value;
}

std::optional<long long> integerOf(const JsonValue& value)
{
    // Tried before the double path, which could not hold integers beyond 2^53 exactly.
    if (value.IsInt64())
        return value.GetInt64();
    if (value.IsNumber()) {
        const double number = value.GetDouble();
        // 3.0 passes as 3 and 3.5 is refused. The bound stays below 2^63, about 9.22e18, beyond
        // which the cast would be undefined.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e18)
            return static_cast<long long>(number);
        return std::nullopt;
    }
    if (!value.IsString())
        return std::nullopt;
    std::string_view text(value.GetString(), value.GetStringLength());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so " +12 " is cut down to "12" first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The end check refuses trailing text: "12a" parses as 12 but stops at the "a".
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<std::string> replyValueText(const JsonValue& value)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsBool())
        return value.GetBool() ? "1" : "0";
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    if (value.IsNumber()) {
        char text[32];
        // Fifteen significant digits hide binary rounding, so 0.1 gives "0.1".
        std::snprintf(text, sizeof text, "%.15g", value.GetDouble());
        return std::string(text);
    }
    return std::nullopt;
}

std::optional<std::string> replyText(const JsonValue& reply, std::string_view key)
{
    const JsonValue* value = member(reply, key);
    return value ? replyValueText(*value) : std::nullopt;
}

std::string replyTextOrEmpty(const JsonValue& reply, std::string_view key)
{
    return replyText(reply, key).value_or(std::string());
}

// " -007" skips the blank, sign and zeros and is true at the 7; "000" runs out and is false; "0.5"
// stops at the point and is false.
bool textBoolValue(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at == text.size())
        return false;
    const char c = text[at];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

bool replyFlag(const JsonValue& reply, std::string_view key)
{
    const JsonValue* value = member(reply, key);
    if (!value)
        return false;
    if (value->IsBool())
        return value->GetBool();
    if (value->IsNumber())
        return value->GetDouble() != 0;
    return value->IsString() && textBoolValue({ value->GetString(), value->GetStringLength() });
}

std::optional<long long> replyStatus(const JsonValue& reply, std::string_view key)
{
    const JsonValue* value = member(reply, key);
    return value ? integerOf(*value) : std::nullopt;
}

bool replyStatusIs(const JsonValue& reply, std::string_view key, long long expected)
{
    // An empty optional equals no number, so a missing or unreadable field gives false.
    return replyStatus(reply, key) == expected;
}

} // namespace vorel
