// HostOptions: what the host's command line asks for.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel {

using KeyValueList = std::vector<std::pair<std::string, std::string>>;

struct HostOptions {
    // The game to play: an entry base URL ending in "/" (the entry page is
    // appended), an entry page, or a local folder or .zip (LocalGame); empty:
    // the settings', else the bundled game.
    std::string entryUrl;
    std::string bundleFolder; // empty: "bundle" beside the executable
    std::string dataFolder; // empty: the user's data folder for the application
    std::string screenshotPath; // empty: no screenshot
    std::string channelConfiguration; // the channel stand-in's outcomes; empty: the bundle's "channel.json"
    // --memory-events FILE: the cgroup v2 "memory.events" whose shortages are
    // memory warnings, watched instead of the system's pressure (PSI, else
    // the process's own cgroup); empty: the system's.
    std::string memoryEventsPath;
    // --iio-devices DIR: where the IIO motion sensors (accelerometer,
    // gyroscope, magnetometer) are looked for.
    std::string iioDevicesFolder { "/sys/bus/iio/devices" };
    KeyValueList runtimeOptions; // --option KEY=VALUE, in order
    KeyValueList settings; // --setting KEY=VALUE, in order
    bool headless { false };
    // --size WxH: the screen in points (headless) or the window's first size;
    // 0 x 0: the host's defaults.
    int screenWidth { 0 };
    int screenHeight { 0 };
    // --unthrottled: the display links fire as often as frames can be made
    // instead of 60 times a second (for measuring).
    bool unthrottled { false };
    // Frames to run, counted from the game's first frame on the screen (a
    // game that shows none within as many frames of its page's load ends the
    // run there, as does a page that does not load in time); none:
    // HostApplication::defaultHeadlessFrames headless, in a window until it is closed.
    std::optional<int> frames;
    // --load-limit SECONDS: how long a run with a frame count waits for the
    // page to load (tests of a page that never loads set a short one).
    int loadLimitSeconds { 30 };
    bool showHelp { false };
};

// The options of `arguments` (without the program name), or nullopt with
// `error` set to a message for the user.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& arguments, std::string& error);

// The usage text for `program`.
std::string hostUsage(const std::string& program);

} // namespace vorel
