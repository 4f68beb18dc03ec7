/*
 * Loads the WebKit plug-in's function table at most once for web views, starts GTK through it and
 * drives GTK from the main run loop. hasDisplay() must come first and answer true: makeView() and
 * keepIterating() use the same table without checking it for null. Both the table and the answer
 * are kept for the life of the process, while the timer that iterates GTK lives only as long as
 * somebody holds it.
 */
#include "platform/webkit/WebKitModule.h"

#include "platform/foundation/PluginModule.h"
#include "platform/foundation/RunLoop.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <cstdlib>

namespace vorel {

namespace {

// About twice a frame at 60 Hz: WebKit's painting and input stay within a frame.
constexpr double pumpInterval = 1.0 / 120;

// Weak, so this variable does not itself keep the timer running once the last holder lets go.
std::weak_ptr<RunLoop::Timer> s_pump;

// A failed search is remembered as null too, so the paths are tried and the warning logged only
// once.
const WebKitModuleTable* loadedTable()
{
    static const WebKitModuleTable* table = [] {
        const std::vector<std::string> paths = WebKitModule::searchPaths();
        const WebKitModuleTable* found = WebKitModule::load(paths);
        if (!found)
            log(LogLevel::Warning, "WebKitModule: no WebKit module loads (looked for %s); web views show addresses",
                PluginModule::describe(paths).c_str());
        return found;
    }();
    return table;
}

} // namespace

std::vector<std::string> WebKitModule::searchPaths()
{
    VOREL_ASSERT_MAIN_THREAD();
    return PluginModule::searchPaths(VOREL_WEBKIT_MODULE_NAME, VOREL_WEBKIT_MODULE_PATH);
}

const WebKitModuleTable* WebKitModule::load(const std::vector<std::string>& paths)
{
    VOREL_ASSERT_MAIN_THREAD();
    return PluginModule::loadTable<WebKitModuleTable>("WebKitModule", paths, webKitModuleSymbol,
        [](const WebKitModuleTable& table) { return table.startGtk && table.iterate && table.makeView; });
}

bool WebKitModule::hasDisplay()
{
    VOREL_ASSERT_MAIN_THREAD();
    static const bool started = [] {
        // Decided without loading anything when there is plainly no display.
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as unset.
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
    VOREL_ASSERT_MAIN_THREAD();
    return loadedTable()->makeView(observer, size);
}

std::shared_ptr<void> WebKitModule::keepIterating()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Callers share one timer, so several web views do not iterate GTK several times per interval.
    if (auto pump = s_pump.lock())
        return pump;
    const WebKitModuleTable* table = loadedTable();
    std::shared_ptr<RunLoop::Timer> pump
        = RunLoop::main().scheduleTimer(0, pumpInterval, [table] { table->iterate(); });
    s_pump = pump;
    return pump;
}

} // namespace vorel
