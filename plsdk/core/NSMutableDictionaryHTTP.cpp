#include "plsdk/core/NSMutableDictionaryHTTP.h"

namespace vorel {

namespace {

void store(JsonDocument& dictionary, std::string_view key, JsonValue&& value)
{
    auto& allocator = dictionary.GetAllocator();
    // The lookup key only borrows the caller's characters, as it is gone after this statement.
    // AddMember does not look for duplicates, so without this search a second call would write the
    // key twice.
    auto member = dictionary.FindMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
    if (member != dictionary.MemberEnd())
        member->value = std::move(value);
    else
        dictionary.AddMember(
            JsonValue(key.data(), rapidjson::SizeType(key.size()), allocator), std::move(value), allocator);
}

void storeText(JsonDocument& dictionary, std::string_view key, std::string_view text)
{
    store(dictionary, key, JsonValue(text.data(), rapidjson::SizeType(text.size()), dictionary.GetAllocator()));
}

} // namespace

void setObjectForField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key)
{
    storeText(dictionary, key, value.value_or(""));
}

void setObjectForFKField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key)
{
    if (value)
        storeText(dictionary, key, *value);
    else
        store(dictionary, key, JsonValue(rapidjson::kNullType));
}

void setObjectForTMField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key)
{
    if (value)
        storeText(dictionary, key, *value);
    else
        store(dictionary, key, JsonValue(0));
}

void setObjectForOPField(JsonDocument& dictionary, std::optional<std::string_view> value, std::string_view key)
{
    if (value)
        storeText(dictionary, key, *value);
}

} // namespace vorel
