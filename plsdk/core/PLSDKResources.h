// Where the SDK's resource bundle "PLSDK.bundle" (images, layout files) is:
// inside the application bundle: the started SDK context's, or one named here.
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

    // The application bundle: the one set here (tests, tools), else the
    // started SDK context's main bundle, else none.
    static void setApplicationBundle(std::filesystem::path path);
    static std::filesystem::path applicationBundle();
    // "<application bundle>/PLSDK.bundle" when that folder exists.
    static std::optional<std::filesystem::path> sdkBundle();
    // The image "PLSDK.bundle/<name>" when the SDK bundle exists, else the
    // image of that name in the application bundle; null (logged) when missing.
    static std::shared_ptr<const UIImage> sdkImageNamed(const std::string& name);
};

} // namespace vorel
