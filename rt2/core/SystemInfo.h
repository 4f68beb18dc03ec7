// What vorel_native tells the game about the system: the user-agent text and
// the JSON system description, made from the facts the platform reports.
// Thread-safe (pure functions of their arguments).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// The device and its operating system, as the platform names them.
struct DeviceFacts {
    std::string model; // the generic model name ("iPhone", "iPad", ...)
    std::string machine; // the hardware identifier ("hw.machine")
    std::string systemName; // the OS name
    std::string systemVersion; // the OS version, numbers separated by "."
    bool isPhone { false }; // the user-interface idiom is phone
    std::string vendorId; // the identifier for the vendor, as UUID text
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// What the root view recorded of the screen.
struct ScreenFacts {
    ScreenOrientation orientation { ScreenOrientation::Portrait };
    float width { 0 }; // points, portrait order
    float height { 0 };
    std::optional<float> cutoutHeight; // present only when the screen has a cut-out
};

// "Mozilla/5.0 (<model>; CPU <iPhone OS|OS> <version with "_"> like Mac OS X)
// AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 VorelNative"
std::string makeUserAgent(const DeviceFacts& device);
// The compact JSON object with "brand", "model", "platform", "system",
// "orientation", "language", "physicalScreen", "cutout" (only with a cut-out)
// and "idfv", in this order. `language` is the option "systemLanguage"; empty
// gives "zh".
std::string makeSystemInfo(const DeviceFacts& device, const ScreenFacts& screen, std::string_view language);

} // namespace vorel
