/*
 * Copies values out of a JSON row into variables the caller owns. mapDictionaryToModel looks up
 * each key, and std::visit picks the fill overload that matches the target's pointer type. A value
 * the chosen overload rejects leaves its target as it was, so defaults set beforehand survive.
 */
#include "plsdk/ucenter/PLModelMapper.h"

#include "plsdk/core/PLReplyFields.h"

#include <charconv>
#include <cmath>

namespace vorel {

namespace {

void fill(const JsonValue& value, std::string* text)
{
    if (auto found = replyValueText(value); found && !value.IsBool())
        *text = std::move(*found);
}

void fill(const JsonValue& value, int64_t* number)
{
    if (value.IsInt64()) {
        *number = value.GetInt64();
        return;
    }
    if (value.IsNumber()) {
        const double real = value.GetDouble();
        // Converting a double outside int64_t's range is undefined, so NaN, infinities and
        // magnitudes from 9.0e18 up are dropped; 12.7 becomes 12.
        if (std::isfinite(real) && std::fabs(real) < 9.0e18)
            *number = int64_t(real);
        return;
    }
    if (!value.IsString())
        return;
    std::string_view text(value.GetString(), value.GetStringLength());
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int64_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole trimmed text must parse: " 42 " gives 42, while "42x" and "4.2" change nothing.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size())
        *number = parsed;
}

void fill(const JsonValue& value, std::vector<std::string>* texts)
{
    if (!value.IsArray())
        return;
    // Cleared only once the value is known to be an array, so an empty array empties the list.
    texts->clear();
    for (const JsonValue& element : value.GetArray()) {
        if (element.IsString())
            texts->emplace_back(element.GetString(), element.GetStringLength());
    }
}

} // namespace

void mapDictionaryToModel(const JsonValue& row, std::initializer_list<PLModelField> fields)
{
    if (!row.IsObject())
        return;
    for (const PLModelField& field : fields) {
        auto found = row.FindMember(field.key);
        if (found == row.MemberEnd())
            continue;
        std::visit([&](auto* target) { fill(found->value, target); }, field.target);
    }
}

} // namespace vorel
