// Where the SDK's resource bundle "PLSDK.bundle" (images, layout files) is:
// inside the application bundle, which the host names here.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImage.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

struct PLSDKResources {
    static constexpr const char* bundleName = "PLSDK";

    static void setApplicationBundle(std::filesystem::path path);
    static const std::filesystem::path& applicationBundle();
    // "<application bundle>/PLSDK.bundle" when that folder exists.
    static std::optional<std::filesystem::path> sdkBundle();
    // The image "PLSDK.bundle/<name>" when the SDK bundle exists, else the
    // image of that name in the application bundle; null (logged) when missing.
    static std::shared_ptr<const UIImage> sdkImageNamed(const std::string& name);
};

} // namespace vorel
