/*
 * Reads loosely typed JSON values as 32-bit integers or as text, without keeping any state. Both
 * reply functions look the key up through member, then choose by the value's JSON type. Integers
 * taken from numbers and texts end in clamp32, so an oversized value becomes a bound instead of
 * wrapping.
 */
#include "plsdk/pay/PayReplyValues.h"

#include <cmath>
#include <limits>

namespace vorel {

namespace {

const JsonValue* member(const JsonValue& reply, std::string_view key)
{
    // RapidJSON's FindMember may only be called on an object.
    if (!reply.IsObject())
        return nullptr;
    auto found = reply.FindMember(JsonValue(rapidjson::StringRef(key.data(), rapidjson::SizeType(key.size()))));
    return found == reply.MemberEnd() ? nullptr : &found->value;
}

int32_t clamp32(long double value)
{
    // The bounds are tested before the cast, since converting an out-of-range floating value to an
    // integer is undefined.
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

int32_t textInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The extra 1 leaves room for the size of the lowest value: "-2147483648" passes the test
        // and negates exactly, while "99999999999" stops after ten digits and is clamped.
        value = value * 10 + (text[i] - '0');
        // Past 32 bits the answer is the bound; stop before 64 bits wrap.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    return clamp32(negative ? -value : value);
}

int32_t replyInteger(const JsonValue& reply, std::string_view key)
{
    const JsonValue* value = member(reply, key);
    if (!value)
        return 0;
    // Whole numbers are tried before the general number case, so 64-bit values do not lose digits
    // in a double.
    if (value->IsInt64())
        return clamp32(value->GetInt64());
    if (value->IsUint64())
        return clamp32(value->GetUint64());
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        // NaN fails both comparisons in clamp32 and would reach its cast, so it is turned into 0
        // here.
        return std::isnan(number) ? 0 : clamp32(std::trunc(number));
    }
    if (value->IsString())
        return textInteger(std::string_view(value->GetString(), value->GetStringLength()));
    if (value->IsBool())
        return value->GetBool() ? 1 : 0;
    return 0;
}

std::optional<std::string> valueText(const JsonValue& value)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsNumber())
        return toJsonText(value);
    if (value.IsBool())
        return value.GetBool() ? "1" : "0";
    return std::nullopt;
}

std::optional<std::string> replyText(const JsonValue& reply, std::string_view key)
{
    const JsonValue* value = member(reply, key);
    return value ? valueText(*value) : std::nullopt;
}

} // namespace vorel
