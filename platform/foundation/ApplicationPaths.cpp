// Path resolution follows the XDG base-directory rules for the data folder and
// keeps the bundle next to the executable, so that a build tree runs as is.
#include "platform/foundation/ApplicationPaths.h"

#include "rt2/base/Log.h"

#include <cstdlib>
#include <system_error>

namespace vorel {

namespace {

// An empty path stays empty instead of being resolved against the working folder. Otherwise "."
// and ".." are removed by text alone, without following links: with the working folder /srv/app,
// "../data/./x" becomes /srv/data/x. If no absolute path can be formed, the path comes back as
// given.
std::filesystem::path absoluteOrEmpty(const std::filesystem::path& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal();
}

std::filesystem::path executableFolder()
{
    // On Linux this link leads to the running program's file, so the result does not depend on
    // where the program was started. The working folder stands in only when the link cannot be
    // read.
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return executable.parent_path();
}

std::filesystem::path userDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share";
    return {};
}

} // namespace

ApplicationPaths::ApplicationPaths(const std::filesystem::path& bundle, const std::filesystem::path& data)
    : m_bundle(absoluteOrEmpty(bundle))
    , m_data(absoluteOrEmpty(data))
{
}

std::optional<ApplicationPaths> ApplicationPaths::resolve(
    std::string_view appName, const std::filesystem::path& bundle, const std::filesystem::path& data)
{
    std::filesystem::path dataFolder = data;
    if (dataFolder.empty()) {
        auto home = userDataHome();
        if (home.empty()) {
            log(LogLevel::Error, "No data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
            return std::nullopt;
        }
        dataFolder = home / appName;
    }
    return ApplicationPaths(bundle.empty() ? executableFolder() / "bundle" : bundle, dataFolder);
}

bool ApplicationPaths::createDataFolders() const
{
    // create_directories() also makes missing parents, so the data folder itself needs no step of
    // its own. Folders that already exist raise no error, so repeated calls do no harm. The first
    // failure ends the loop, and folders made before it stay.
    for (const auto& folder : { documents(), library(), temporary() }) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            log(LogLevel::Error, "Cannot create the folder %s: %s", folder.c_str(),
                error ? error.message().c_str() : "not a folder");
            return false;
        }
    }
    return true;
}

} // namespace vorel
