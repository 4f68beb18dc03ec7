// ChannelOutcomes: what the scripted channel answers, set by a test or read
// from a configuration file such as
//   {"init": "ok", "login": "ok", "logout": "ok", "pay": "ok", "channelType": "977",
//    "user": {"id": "10001", "nick": "player", "session": "s-10001"}}
// Every member is optional; a missing one keeps its default (everything succeeds).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

struct ChannelOutcomes {
    enum class Init { Ok, Failed };
    enum class Login { Ok, Cancelled, Failed };
    enum class Logout { Ok, Failed };
    enum class Pay { Ok, Cancelled, Failed };

    Init init { Init::Ok };
    Login login { Login::Ok };
    Logout logout { Logout::Ok };
    Pay pay { Pay::Ok };
    std::string channelType { "977" }; // decimal text
    std::string userId { "10001" };
    std::string userNick { "player" };
    std::string sessionId { "s-10001" };

    // The outcomes of a configuration text; nullopt with `error` set when the
    // text is not a JSON object, names an unknown member or outcome, or gives
    // a channel type that is not decimal.
    static std::optional<ChannelOutcomes> fromJson(std::string_view text, std::string& error);
    // As fromJson, for the content of `path`.
    static std::optional<ChannelOutcomes> fromFile(const std::filesystem::path& path, std::string& error);
};

} // namespace vorel
