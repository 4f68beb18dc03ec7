// Plug-ins are loaded with RTLD_LOCAL, so that their libraries' symbols never
// take the place of the program's, and RTLD_NOW, so that a plug-in that does
// not fit this system fails here, whole, instead of at its first call.
#include "platform/foundation/PluginModule.h"

#include "rt2/base/Log.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vorel::PluginModule {

namespace {

struct CloseLibrary {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, CloseLibrary>;

std::string lastLoadError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}

} // namespace

std::vector<std::string> searchPaths(const std::string& fileName, const std::string& buildPath)
{
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        paths.push_back(program.parent_path() / fileName);
    paths.push_back(buildPath);
    return paths;
}

std::string describe(const std::vector<std::string>& paths)
{
    std::string listed;
    for (const std::string& path : paths)
        listed += (listed.empty() ? "" : ", ") + path;
    return listed;
}

const void* load(const char* owner, const std::vector<std::string>& paths, const char* symbol, uint32_t version,
    const std::function<bool(const void* table)>& complete)
{
    for (const std::string& path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        LibraryHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        if (!library) {
            log(LogLevel::Error, "%s: cannot load %s: %s", owner, path.c_str(), lastLoadError().c_str());
            continue;
        }
        const void* table = dlsym(library.get(), symbol);
        if (!table) {
            log(LogLevel::Error, "%s: %s has no %s", owner, path.c_str(), symbol);
            continue;
        }
        const uint32_t found = *static_cast<const uint32_t*>(table);
        if (found != version || !complete(table)) {
            log(LogLevel::Error, "%s: %s is of another build (version %u, this build's %u)", owner, path.c_str(), found,
                version);
            continue;
        }
        log(LogLevel::Info, "%s: loaded %s", owner, path.c_str());
        // Kept for the life of the process: what the plug-in made may live
        // until the end, and some of its libraries cannot be unloaded.
        (void)library.release();
        return table;
    }
    return nullptr;
}

} // namespace vorel::PluginModule
