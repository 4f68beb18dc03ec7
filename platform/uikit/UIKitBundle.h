// UIKitBundle: where the UI framework's own localised texts live and which
// language the user prefers. The bundle is a folder of "<name>.lproj" folders,
// each with a "Localizable.strings" table ("key" = "value"; lines); without a
// bundle (the default) the framework's texts are the keys themselves.
// REQUIRES: main thread only.
#pragma once

#include <optional>
#include <string>

namespace vorel {

class UIKitBundle {
public:
    static std::optional<std::string> path();
    static void setPath(std::optional<std::string> path);

    // The first preferred language as a BCP 47 tag ("en-GB", "zh-Hans-CN");
    // unless set, derived from the process's locale (LANG).
    static std::string preferredLanguage();
    static void setPreferredLanguage(std::optional<std::string> language);

    // The value of `key` in the table "Localizable.strings" of `lprojFolder`,
    // or `defaultValue` when the table or the key is missing.
    static std::string localizedString(
        const std::string& lprojFolder, const std::string& key, const std::string& defaultValue);
};

} // namespace vorel
