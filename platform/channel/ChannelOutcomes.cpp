// Strict on purpose: a misspelt outcome in a test's configuration would
// otherwise fall back to success and hide the case the test meant to play.
#include "platform/channel/ChannelOutcomes.h"

#include "rt2/base/Json.h"

#include <fstream>
#include <sstream>

namespace vorel {

namespace {

// Turns a JSON configuration into the answers a scripted channel will give. fromFile reads the
// bytes and hands them to fromJson, which walks the object's members and sends each to the check
// for its kind: a word table for the four outcomes, a digit test for the channel type, readUser
// for the nested user object. Values land in a local ChannelOutcomes that starts from the
// defaults, and the first bad member ends the parse with nullopt, so a half-filled result never
// reaches the caller.
template <typename Outcome, size_t count>
bool readOutcome(const JsonValue& value, const std::pair<const char*, Outcome> (&words)[count], Outcome& outcome)
{
    if (!value.IsString())
        return false;
    for (const auto& [word, candidate] : words) {
        if (value.GetString() == std::string_view(word)) {
            outcome = candidate;
            return true;
        }
    }
    return false;
}

// Accepts one to nine digits and no sign, so the largest value, 999999999, still fits an int32_t.
// "977" passes; an empty text, "-1" and a ten-digit number do not.
bool isDecimal(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Writes straight into outcomes, so members read before a bad one stay changed on failure;
// fromJson discards the whole object then.
bool readUser(const JsonValue& user, ChannelOutcomes& outcomes, std::string& error)
{
    if (!user.IsObject()) {
        error = "\"user\" must be an object";
        return false;
    }
    for (const auto& member : user.GetObject()) {
        const std::string_view name = member.name.GetString();
        // A null target marks a name outside the three known ones; the check below must come
        // before the value is stored through it.
        std::string* target = name == "id" ? &outcomes.userId
            : name == "nick"               ? &outcomes.userNick
            : name == "session"            ? &outcomes.sessionId
                                           : nullptr;
        if (!target) {
            error = "unknown member \"user." + std::string(name) + "\"";
            return false;
        }
        if (!member.value.IsString()) {
            error = "\"user." + std::string(name) + "\" must be text";
            return false;
        }
        *target = member.value.GetString();
    }
    return true;
}

} // namespace

std::optional<ChannelOutcomes> ChannelOutcomes::fromJson(std::string_view text, std::string& error)
{
    static constexpr std::pair<const char*, Init> initWords[] = { { "ok", Init::Ok }, { "failed", Init::Failed } };
    static constexpr std::pair<const char*, Login> loginWords[]
        = { { "ok", Login::Ok }, { "cancelled", Login::Cancelled }, { "failed", Login::Failed } };
    static constexpr std::pair<const char*, Logout> logoutWords[]
        = { { "ok", Logout::Ok }, { "failed", Logout::Failed } };
    static constexpr std::pair<const char*, Pay> payWords[]
        = { { "ok", Pay::Ok }, { "cancelled", Pay::Cancelled }, { "failed", Pay::Failed } };

    auto document = parseJson(text);
    if (!document || !document->IsObject()) {
        error = "the channel configuration is not a JSON object";
        return std::nullopt;
    }
    ChannelOutcomes outcomes;
    for (const auto& member : document->GetObject()) {
        const std::string name = member.name.GetString();
        const JsonValue& value = member.value;
        bool ok = true;
        if (name == "init")
            ok = readOutcome(value, initWords, outcomes.init);
        else if (name == "login")
            ok = readOutcome(value, loginWords, outcomes.login);
        else if (name == "logout")
            ok = readOutcome(value, logoutWords, outcomes.logout);
        else if (name == "pay")
            ok = readOutcome(value, payWords, outcomes.pay);
        else if (name == "channelType") {
            // The type has to be quoted: "977" is taken, the bare number 977 is refused.
            ok = value.IsString() && isDecimal(value.GetString());
            if (ok)
                outcomes.channelType = value.GetString();
        } else if (name == "user") {
            // Returns directly because readUser has already set a precise error, which the general
            // message below would overwrite.
            if (!readUser(value, outcomes, error))
                return std::nullopt;
        } else {
            error = "unknown member \"" + name + "\"";
            return std::nullopt;
        }
        if (!ok) {
            error = "\"" + name + "\" has a value the channel does not know";
            return std::nullopt;
        }
    }
    return outcomes;
}

std::optional<ChannelOutcomes> ChannelOutcomes::fromFile(const std::filesystem::path& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto outcomes = fromJson(text.str(), error);
    // Puts the path in front of fromJson's message, so the error tells which file was bad.
    if (!outcomes)
        error = path.string() + ": " + error;
    return outcomes;
}

} // namespace vorel
