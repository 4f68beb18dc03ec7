// Flags take their value from the next argument; a flag given twice keeps the
// last value, as most command-line tools do.
#include "host/HostOptions.h"

#include <charconv>

namespace vorel {

namespace {

constexpr int maximumFrames = 1000000;

} // namespace

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& arguments, std::string& error)
{
    HostOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            options.showHelp = true;
            continue;
        }
        std::string* target = nullptr;
        KeyValueList* pairs = nullptr;
        if (flag == "--option")
            pairs = &options.runtimeOptions;
        else if (flag == "--setting")
            pairs = &options.settings;
        else if (flag == "--channel")
            target = &options.channelConfiguration;
        else if (flag == "--entry")
            target = &options.entryUrl;
        else if (flag == "--bundle")
            target = &options.bundleFolder;
        else if (flag == "--data")
            target = &options.dataFolder;
        else if (flag == "--screenshot")
            target = &options.screenshotPath;
        else if (flag != "--frames") {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (pairs) {
            const size_t equals = value.find('=');
            if (equals == 0 || equals == std::string::npos) {
                error = flag + " needs KEY=VALUE, not " + value;
                return std::nullopt;
            }
            pairs->emplace_back(value.substr(0, equals), value.substr(equals + 1));
            continue;
        }
        if (target) {
            *target = value;
            continue;
        }
        int frames = 0;
        auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), frames);
        if (status != std::errc() || end != value.data() + value.size() || frames < 1 || frames > maximumFrames) {
            error = "--frames needs a whole number from 1 to " + std::to_string(maximumFrames) + ", not " + value;
            return std::nullopt;
        }
        options.frames = frames;
    }
    return options;
}

std::string hostUsage(const std::string& program)
{
    return "usage: " + program
        + " [options]\n"
          "  --entry URL        the game: an entry base URL ending in / or an entry page\n"
          "                     (default: the settings' entry base URL, else the bundled game)\n"
          "  --data DIR         the data folder (Documents, Library, tmp)\n"
          "  --bundle DIR       the bundle folder (default: bundle/ beside the program)\n"
          "  --headless         render offscreen even when a display is present\n"
          "  --frames N         frames to render (default: 120 headless, until the window closes)\n"
          "  --screenshot FILE  write the last frame to FILE as PNG\n"
          "  --option KEY=VALUE a runtime option (repeatable)\n"
          "  --setting KEY=VALUE a host setting: entryBaseUrl, productKey, productCode (repeatable)\n"
          "  --channel FILE     the channel stand-in's outcomes (default: the bundle's channel.json)\n"
          "  --help             show this text\n";
}

} // namespace vorel
