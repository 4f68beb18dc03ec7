/*
 * Reads single members out of the game's messages. Parsing with parseGameMessage comes first,
 * because it turns numbers into strings and the readers then return them as written. gameText is
 * the lenient reader on which gameInteger and gameRoleInfo build; gameDecimal is strict and looks
 * at the member itself, so a missing or malformed amount differs from a real one.
 */
#include "host/GameMessageFields.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorel {

namespace {

constexpr size_t maximumDecimalLength = 40;

// FindMember may be called only on an object, hence the first test. The result points into
// `message`.
const JsonValue* memberOf(const JsonValue& message, const char* key)
{
    if (!message.IsObject())
        return nullptr;
    auto member = message.FindMember(key);
    return member == message.MemberEnd() ? nullptr : &member->value;
}

} // namespace

std::optional<JsonDocument> parseGameMessage(std::string_view text)
{
    return parseJson(text, JsonNumbers::AsText);
}

std::string gameText(const JsonValue& message, const char* key)
{
    const JsonValue* value = memberOf(message, key);
    if (!value || value->IsNull())
        return {};
    if (value->IsString())
        return std::string(value->GetString(), value->GetStringLength());
    if (value->IsBool())
        return std::string(1, value->GetBool() ? '1' : '0');
    return toJsonText(*value);
}

int64_t gameInteger(const JsonValue& message, const char* key)
{
    const std::string text = gameText(message, key);
    // Takes the longest leading number: "12.9x" gives 12.9 and in the end 12; text without one
    // gives 0.
    const double number = std::strtod(text.c_str(), nullptr);
    // strtod also accepts the text "nan", which has no integer value.
    if (std::isnan(number))
        return 0;
    // Converting a double outside the 64-bit range is undefined, so clamping starts a little
    // inside it, below 2^63 (about 9.22e18).
    if (number >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(std::trunc(number));
}

std::optional<std::string> gameDecimal(const JsonValue& message, const char* key)
{
    const JsonValue* value = memberOf(message, key);
    if (!value || !value->IsString())
        return std::nullopt;
    const std::string_view text(value->GetString(), value->GetStringLength());
    if (text.empty() || text.size() > maximumDecimalLength)
        return std::nullopt;
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    auto allDigits = [](std::string_view part) {
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        return !part.empty();
    };
    // Refuses "6." and ".5" for their empty part, and "1.2.3" because the second point falls in
    // the fraction.
    if (!allDigits(whole) || (point != std::string_view::npos && !allDigits(fraction)))
        return std::nullopt;
    return std::string(text);
}

// A missing member just leaves its field empty; nothing here fails.
AggregatorRoleInfo gameRoleInfo(const JsonValue& message, bool forReport)
{
    AggregatorRoleInfo role;
    role.serverName = gameText(message, "serverName");
    role.roleName = gameText(message, "roleName");
    role.serverId = gameText(message, "serverID");
    role.roleId = gameText(message, "roleID");
    role.balance = gameText(message, "moneyNum");
    role.vipLevel = gameText(message, "vip");
    role.roleLevel = gameText(message, "roleLevel");
    role.partyName = gameText(message, "guildName");
    if (forReport) {
        role.createTime = gameText(message, "roleCreateTime");
        role.fightPower.assign(1, '0'); // "0"; assigned this way to spare GCC 12 a false -Wrestrict
    }
    return role;
}

} // namespace vorel
