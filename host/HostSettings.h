// HostSettings: the application's own settings: where its game lives and how
// it introduces itself to the channel-aggregation library. They come from the
// bundle's "settings.json" and may be overridden one by one from the command
// line (--setting KEY=VALUE); none is written into the code.
//   {"entryBaseUrl": "https://games.example/mygame/",
//    "platformBaseUrl": "https://api.plinto.example/", "productKey": "12345678", "productCode":
//    "12345678901234567890123456789012", "showFPS": "false", "nativeGLBatch": "false", "appName": "vorel", "appId":
//    "vorel.host", "appVersionName": "2.0.0", "appVersionCode": "1", "deviceIdiom": "phone", "platformRequestDeadline":
//    "30"}
// The app* settings are the bundle's information the game reads as the
// options "app.name", "app.id", "app.verName" and "app.verCode".
// An empty entry base URL means the bundled example game. The device idiom
// ("phone" or "tablet") chooses the entry page, as the device would.
#pragma once

#include "platform/uikit/UIDevice.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel {

// The device kinds that choose the entry page (and the user agent's system).
using UserInterfaceIdiom = UIUserInterfaceIdiom;

struct HostSettings {
    std::string entryBaseUrl; // absolute http(s) URL ending in "/"; empty: the bundled game
    // The game platform's API (http(s), ending in "/"): when set, the
    // platform SDK's channel plug-in signs the player in; empty: the
    // channel stand-in of "channel.json".
    std::string platformBaseUrl;
    // Seconds any platform request may take in all (a positive number);
    // nullopt: the SDK's own deadline.
    std::optional<double> platformRequestDeadline;
    std::string productKey; // 8 decimal digits
    std::string productCode; // 32 decimal digits
    std::string phoneEntryPage { "index.html" };
    std::string tabletEntryPage { "indexiPad.html" };
    std::string loadingImageName { "bg" };
    bool showFPS { false }; // the runtime's FPS board over the game
    // The game's WebGL and 2D calls go to the runtime as one batched command
    // stream (the runtime option "nativeGLBatch") instead of call by call.
    bool nativeGLBatch { false };
    std::string appName { "vorel" };
    std::string appId { "vorel.host" };
    std::string appVersionName { VOREL_HOST_VERSION };
    std::string appVersionCode { "1" };
    UserInterfaceIdiom deviceIdiom { UserInterfaceIdiom::Phone };

    // The settings of `file` (skipped when it does not exist) with `overrides`
    // applied in order; nullopt with `error` set when the file is not a JSON
    // object of texts, a key is unknown, or a value has the wrong form.
    static std::optional<HostSettings> load(const std::filesystem::path& file,
        const std::vector<std::pair<std::string, std::string>>& overrides, std::string& error);
};

// The entry page address: the base URL followed by the tablet page on a pad,
// else (a phone, or a device that does not say) the phone page.
std::string entryUrlFor(
    const HostSettings& settings, const std::string& baseUrl, std::optional<UserInterfaceIdiom> idiom);

} // namespace vorel
