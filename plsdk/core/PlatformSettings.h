// PlatformSettings: the build settings the platform SDK talks to its platform
// with: the API's base URL, the codec's key alphabet, the app key of the link
// sign, the DES key of the channel configuration, the box app's scheme,
// identifier and download page, the web-pay referer, the customer-service
// chat address, the channel's display name, the SDK version text and the
// request time-outs. Each has a built-in default and may be replaced from a
// dictionary (the host's configuration); a value that is not of the right
// form is logged (by name, never by value) and the default kept.
#pragma once

#include "rt2/base/Json.h"

#include <string>
#include <string_view>

namespace vorel {

struct PlatformSettings {
    // The key alphabet of the payload codec: 64 distinct printable ASCII
    // characters, in an order shared with the server. The built-in one is the
    // Base64 alphabet read backwards.
    static constexpr std::string_view defaultKeyAlphabet
        = "/+9876543210zyxwvutsrqponmlkjihgfedcbaZYXWVUTSRQPONMLKJIHGFEDCBA";
    // The app key of the link sign: 12 ASCII characters, known to the
    // platform's web pages and never sent itself.
    static constexpr std::string_view defaultAppKey = "pl1nt0Ap9K3y";

    // An http or https URL ending in "/"; request URLs are this followed by a path.
    std::string baseURL { "https://api.plinto.example/" };
    std::string keyAlphabet { defaultKeyAlphabet };
    std::string appKey { defaultAppKey };
    // 9 ASCII characters; the first 8 bytes are the DES key.
    std::string desKey { "Pl1nt0Cfg" };
    std::string boxAppScheme { "plintobox" };
    std::string boxAppIdentifier { "com.plinto.box" };
    std::string boxDownloadPage { "https://www.plinto.example/box/" };
    std::string webPayReferer { "https://pay.plinto.example/" };
    std::string chatAddress { "https://kefu.plinto.example/chat" };
    std::string channelName { "Plinto" };
    std::string sdkVersion { "V2.71" };
    // Seconds a scrambled request may go without data moving.
    double requestTimeout { 10 };
    // Seconds any platform request may take in all, however steadily its
    // reply arrives; past it the request fails.
    double requestDeadline { 30 };

    // The defaults with the values of `overrides` (an object whose keys are
    // the member names above: "baseURL", "keyAlphabet", "appKey", "desKey",
    // "boxAppScheme", "boxAppIdentifier", "boxDownloadPage", "webPayReferer",
    // "chatAddress", "channelName", "sdkVersion" as texts, "requestTimeout"
    // and "requestDeadline" as positive numbers). Unknown keys are ignored.
    static PlatformSettings fromDictionary(const JsonValue& overrides);

    static bool isValidKeyAlphabet(std::string_view alphabet);
    static bool isValidAppKey(std::string_view key);
};

} // namespace vorel
