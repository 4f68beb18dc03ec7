// HostOptions: what the host's command line asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorel {

struct HostOptions {
    std::string entryUrl; // the game's entry page (not played yet)
    std::string bundleFolder; // empty: "bundle" beside the executable
    std::string dataFolder; // empty: the user's data folder for the application
    std::string screenshotPath; // empty: no screenshot
    bool headless { false };
    int frames { 1 };
    bool showHelp { false };
};

// The options of `arguments` (without the program name), or nullopt with
// `error` set to a message for the user.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& arguments, std::string& error);

// The usage text for `program`.
std::string hostUsage(const std::string& program);

} // namespace vorel
