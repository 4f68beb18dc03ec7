// Flags take their value from the next argument; a flag given twice keeps the
// last value, as most command-line tools do.
#include "host/HostOptions.h"

#include <charconv>

namespace vorel {

namespace {

// Turns the program's arguments into a HostOptions value, or into one error message at the first
// argument it cannot accept. The parser walks the list once: a switch is stored on the spot, while
// a flag with a value first settles where that value goes. The value is then stored as text, split
// at its equals sign, or parsed and range-checked as a number. The usage text is written by hand,
// apart from the parser, so a new or changed flag has to be edited in both.
constexpr int maximumFrames = 1000000;
constexpr int maximumLoadLimitSeconds = 3600;
// Larger than any screen, small enough that width x height x 4 bytes fits easily.
constexpr int maximumScreenSide = 16384;

// Accepts the text only when the number uses up all of it: "12" passes, while "12a" stops at the
// "a" and fails, as do an empty text, a leading space or "+", and a number too large for int. A
// minus sign is read, so callers check the range themselves. After a failure, value may already
// hold the digits read, as 12 does for "12a".
bool parseWhole(std::string_view text, int& value)
{
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

// "WxH" with both sides from 1 to maximumScreenSide.
bool parseSize(const std::string& text, int& width, int& height)
{
    // The first "x" splits the text: "640x360" gives 640 and 360, while "640x360x2" leaves "360x2"
    // as the second part, which parseWhole refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const std::string_view view(text);
    // An "x" at the very end leaves an empty second part, which fails as a number. width may
    // already be written when height is refused, so the outputs count only when this returns true.
    return parseWhole(view.substr(0, x), width) && parseWhole(view.substr(x + 1), height) && width >= 1 && height >= 1
        && width <= maximumScreenSide && height <= maximumScreenSide;
}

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
        if (flag == "--unthrottled") {
            options.unthrottled = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after the help flag, so a bad argument later in the list still ends
            // in an error instead of the help.
            options.showHelp = true;
            continue;
        }
        // At most one of these is set below. Both stay null for --frames, --size and --load-limit,
        // whose values are numbers and are handled last.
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
        else if (flag == "--memory-events")
            target = &options.memoryEventsPath;
        else if (flag == "--iio-devices")
            target = &options.iioDevicesFolder;
        else if (flag != "--frames" && flag != "--size" && flag != "--load-limit") {
            // Tested before the value is looked for, so an unknown flag at the end of the list is
            // reported as unknown and not as lacking a value.
            error = "unknown option " + flag;
            return std::nullopt;
        }
        // An empty argument counts as a missing value, so no flag can set its option back to
        // empty.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        // Stepping i here keeps the loop from reading the value as the next flag.
        const std::string& value = arguments[++i];
        if (pairs) {
            const size_t equals = value.find('=');
            // Only the key must be non-empty: "=1" and "key" are refused, while "key=" gives an
            // empty value.
            if (equals == 0 || equals == std::string::npos) {
                error = flag + " needs KEY=VALUE, not " + value;
                return std::nullopt;
            }
            // The split is at the first equals sign, so "a=b=c" becomes "a" and "b=c". Pairs are
            // appended, so a repeated key keeps all its entries in the order given.
            pairs->emplace_back(value.substr(0, equals), value.substr(equals + 1));
            continue;
        }
        if (target) {
            *target = value;
            continue;
        }
        if (flag == "--size") {
            // The sides are written straight into options; a refused size leaves no half-set
            // result because options is dropped with the return.
            if (!parseSize(value, options.screenWidth, options.screenHeight)) {
                error = "--size needs WIDTHxHEIGHT in points, each from 1 to " + std::to_string(maximumScreenSide)
                    + ", not " + value;
                return std::nullopt;
            }
            continue;
        }
        if (flag == "--load-limit") {
            int seconds = 0;
            if (!parseWhole(value, seconds) || seconds < 1 || seconds > maximumLoadLimitSeconds) {
                error = "--load-limit needs a whole number of seconds from 1 to "
                    + std::to_string(maximumLoadLimitSeconds) + ", not " + value;
                return std::nullopt;
            }
            options.loadLimitSeconds = seconds;
            continue;
        }
        // Only --frames gets this far. Zero is refused, so a frame count that is present is at
        // least 1, and an empty one means the flag was not given.
        int frames = 0;
        if (!parseWhole(value, frames) || frames < 1 || frames > maximumFrames) {
            error = "--frames needs a whole number from 1 to " + std::to_string(maximumFrames) + ", not " + value;
            return std::nullopt;
        }
        options.frames = frames;
    }
    return options;
}

std::string hostUsage(const std::string& program)
{
    // The adjacent literals join into one string before the additions run, so only the program
    // name varies. Defaults such as the 30 seconds, and the setting keys, repeat what HostOptions
    // and the settings code hold and must be changed along with them.
    return "usage: " + program
        + " [options]\n"
          "  --entry URL|PATH   the game: an entry base URL ending in / or an entry page, or a\n"
          "                     local folder with the entry page, or a folder or .zip with\n"
          "                     game.json (a mini-game package)\n"
          "                     (default: the settings' entry base URL, else the bundled game)\n"
          "  --data DIR         the data folder (Documents, Library, tmp)\n"
          "  --bundle DIR       the bundle folder (default: bundle/ beside the program)\n"
          "  --headless         render offscreen even when a display is present\n"
          "  --size WxH         the screen in points (default: 640x360 headless, a 960x540 window)\n"
          "  --unthrottled      make frames as fast as possible instead of 60 a second\n"
          "  --frames N         frames to render, counted from the game's first frame on the\n"
          "                     screen; a game that shows none within N frames of its page's\n"
          "                     load ends there, and a page not loaded in time (--load-limit)\n"
          "                     ends the run\n"
          "                     (default: 120 headless, until the window closes)\n"
          "  --load-limit SECONDS how long a run with a frame count waits for the page to load\n"
          "                     (default: 30)\n"
          "  --screenshot FILE  write the last frame to FILE as PNG (headless: none when the page\n"
          "                     did not load)\n"
          "  --option KEY=VALUE a runtime option (repeatable)\n"
          "  --setting KEY=VALUE a host setting: entryBaseUrl, productKey, productCode, deviceIdiom,\n"
          "                     showFPS, nativeGLBatch, appName, appId, appVersionName, appVersionCode,\n"
          "                     platformBaseUrl, platformRequestDeadline (repeatable)\n"
          "  --channel FILE     the channel stand-in's outcomes (default: the bundle's channel.json)\n"
          "  --memory-events FILE a cgroup v2 memory.events to take memory warnings from\n"
          "                     (default: the system's memory pressure, else the own cgroup's)\n"
          "  --iio-devices DIR  where the kernel's IIO motion sensors are looked for\n"
          "                     (default: /sys/bus/iio/devices)\n"
          "  --help             show this text\n"
          "Headless, a page that does not load (an HTTP error status, a failed connection, or\n"
          "the load limit) ends the run with exit status 1 and a line on stderr naming the page\n"
          "and the cause; in a window the failure is only logged and the run goes on.\n";
}

} // namespace vorel
