/*
 * Finds the resource folder and loads images from it. Image lookup asks for the SDK bundle, which
 * is built on the application bundle, so setting a path affects every later lookup; that path is
 * the one piece of state.
 */
#include "plsdk/core/PLSDKResources.h"

#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/MainThread.h"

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
    VOREL_ASSERT_MAIN_THREAD();
    applicationBundlePath() = std::move(path);
}

std::filesystem::path PLSDKResources::applicationBundle()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Before the SDK starts this returns the empty path, as asking for the context would assert.
    if (!applicationBundlePath().empty() || !PLSdkContext::isStarted())
        return applicationBundlePath();
    return PLSdkContext::current().paths().bundle();
}

std::optional<std::filesystem::path> PLSDKResources::sdkBundle()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::filesystem::path application = applicationBundle();
    const auto path = application / (std::string(bundleName) + ".bundle");
    std::error_code error;
    // An empty base would leave the relative "PLSDK.bundle", searched in the working directory.
    // The error code keeps a failed check from throwing.
    if (application.empty() || !std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path;
}

std::shared_ptr<const UIImage> PLSDKResources::sdkImageNamed(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto bundle = sdkBundle();
    return UIImage::imageNamed(name, bundle ? *bundle : applicationBundle());
}

} // namespace vorel
