// The module is loaded with RTLD_LOCAL, so that its libraries' symbols never
// take the place of the program's, and RTLD_NOW, so that a module that does
// not fit this system fails here, whole, instead of at its first call.
#include "platform/webkit/WebKitModule.h"

#include "platform/foundation/RunLoop.h"
#include "rt2/base/Log.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace vorel {

namespace {

// About twice a frame at 60 Hz: WebKit's painting and input stay within a frame.
constexpr double pumpInterval = 1.0 / 120;

struct CloseLibrary {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, CloseLibrary>;

std::weak_ptr<RunLoop::Timer> s_pump;

const WebKitModuleTable* loadedTable()
{
    static const WebKitModuleTable* table = [] {
        const std::vector<std::string> paths = WebKitModule::searchPaths();
        const WebKitModuleTable* found = WebKitModule::load(paths);
        if (!found) {
            std::string looked;
            for (const std::string& path : paths)
                looked += (looked.empty() ? "" : ", ") + path;
            log(LogLevel::Warning, "WebKitModule: no WebKit module loads (looked for %s); web views show addresses",
                looked.c_str());
        }
        return found;
    }();
    return table;
}

std::string lastLoadError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}

} // namespace

std::vector<std::string> WebKitModule::searchPaths()
{
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        paths.push_back(program.parent_path() / VOREL_WEBKIT_MODULE_NAME);
    paths.emplace_back(VOREL_WEBKIT_MODULE_PATH);
    return paths;
}

const WebKitModuleTable* WebKitModule::load(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        LibraryHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        if (!library) {
            log(LogLevel::Error, "WebKitModule: cannot load %s: %s", path.c_str(), lastLoadError().c_str());
            continue;
        }
        const auto* table = static_cast<const WebKitModuleTable*>(dlsym(library.get(), webKitModuleSymbol));
        if (!table) {
            log(LogLevel::Error, "WebKitModule: %s has no %s", path.c_str(), webKitModuleSymbol);
            continue;
        }
        if (table->version != WebKitModuleTable::currentVersion || !table->startGtk || !table->iterate
            || !table->makeView) {
            log(LogLevel::Error, "WebKitModule: %s is of another build (version %u, this build's %u)", path.c_str(),
                table->version, WebKitModuleTable::currentVersion);
            continue;
        }
        log(LogLevel::Info, "WebKitModule: loaded %s", path.c_str());
        // Kept for the life of the process: views made by it may live until
        // the end, and GTK cannot be unloaded once started.
        (void)library.release();
        return table;
    }
    return nullptr;
}

bool WebKitModule::hasDisplay()
{
    static const bool started = [] {
        // Decided without loading anything when there is plainly no display.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        const WebKitModuleTable* table = loadedTable();
        if (!table)
            return false;
        if (!table->startGtk()) {
            log(LogLevel::Warning, "WebKitModule: GTK cannot open display %s; web views show addresses", display);
            return false;
        }
        return true;
    }();
    return started;
}

std::unique_ptr<WebKitView> WebKitModule::makeView(WebKitViewObserver& observer, CGSize size)
{
    return loadedTable()->makeView(observer, size);
}

std::shared_ptr<void> WebKitModule::keepIterating()
{
    if (auto pump = s_pump.lock())
        return pump;
    const WebKitModuleTable* table = loadedTable();
    std::shared_ptr<RunLoop::Timer> pump
        = RunLoop::main().scheduleTimer(0, pumpInterval, [table] { table->iterate(); });
    s_pump = pump;
    return pump;
}

} // namespace vorel
