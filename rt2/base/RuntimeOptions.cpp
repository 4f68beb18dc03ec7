/*
 * Keeps the options in one map that is built on first use and shared by all the static methods.
 * Reads go through find(), which tells an absent key from an empty value; the typed getters then
 * parse the stored text. Writes go through set(), which setAll() calls for each text member, so a
 * later duplicate replaces an earlier one.
 */
#include "rt2/base/RuntimeOptions.h"

#include "rt2/base/Log.h"

#include <cstdlib>
#include <strings.h>
#include <unordered_map>

namespace vorel {

namespace {

// Together with std::equal_to<>, is_transparent lets find() take a string_view without building a
// std::string for each lookup.
struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using OptionMap = std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>>;

OptionMap& options()
{
    static OptionMap map;
    return map;
}

// The pointer refers into the map: it survives later insertions but not clear().
const std::string* find(std::string_view key)
{
    auto it = options().find(key);
    return it == options().end() ? nullptr : &it->second;
}

} // namespace

std::string RuntimeOptions::get(std::string_view key, std::string_view fallback)
{
    const std::string* value = find(key);
    return value ? *value : std::string(fallback);
}

bool RuntimeOptions::getBool(std::string_view key, bool fallback)
{
    const std::string* value = find(key);
    if (!value)
        return fallback;
    // A present but unrecognised value, such as "on" or "", gives false rather than the fallback.
    return !strcasecmp(value->c_str(), "YES") || !strcasecmp(value->c_str(), "TRUE") || *value == "1";
}

int RuntimeOptions::getInt(std::string_view key, int fallback)
{
    const std::string* value = find(key);
    return value ? std::atoi(value->c_str()) : fallback;
}

bool RuntimeOptions::has(std::string_view key)
{
    return find(key);
}

void RuntimeOptions::set(std::string_view key, std::string_view value)
{
    options().insert_or_assign(std::string(key), std::string(value));
}

void RuntimeOptions::setAll(const JsonValue& dictionary)
{
    if (!dictionary.IsObject()) {
        log(LogLevel::Error, "RuntimeOptions: options must be an object of texts");
        return;
    }
    for (const auto& member : dictionary.GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsString()) {
            log(LogLevel::Error, "RuntimeOptions: value of option \"%.*s\" is not text; ignored", int(key.size()),
                key.data());
            continue;
        }
        set(key, { member.value.GetString(), member.value.GetStringLength() });
    }
}

void RuntimeOptions::clear()
{
    options() = OptionMap();
}

} // namespace vorel
