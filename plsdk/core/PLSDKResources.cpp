#include "plsdk/core/PLSDKResources.h"

#include <system_error>

namespace vorel {

namespace {

std::filesystem::path& applicationBundlePath()
{
    static std::filesystem::path path;
    return path;
}

} // namespace

void PLSDKResources::setApplicationBundle(std::filesystem::path path)
{
    applicationBundlePath() = std::move(path);
}

const std::filesystem::path& PLSDKResources::applicationBundle()
{
    return applicationBundlePath();
}

std::optional<std::filesystem::path> PLSDKResources::sdkBundle()
{
    const auto path = applicationBundlePath() / (std::string(bundleName) + ".bundle");
    std::error_code error;
    if (applicationBundlePath().empty() || !std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path;
}

std::shared_ptr<const UIImage> PLSDKResources::sdkImageNamed(const std::string& name)
{
    const auto bundle = sdkBundle();
    return UIImage::imageNamed(name, bundle ? *bundle : applicationBundlePath());
}

} // namespace vorel
