// The plugin package goes into a list of its own, so that none of its files
// shadows the game's and it is released as soon as its script has run.
#include "rt2/core/PluginLoader.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/PackageList.h"

#include <chrono>
#include <string_view>

namespace vorel {

void loadPlugin(ScriptEngine& engine)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto start = std::chrono::steady_clock::now();
    const std::string path = RuntimeOptions::get("wx.pluginPath", "");
    if (path.empty())
        return;
    PackageList plugin;
    if (!FileUtils::getInstance().mountPackageNoKey(plugin, path)) {
        log(LogLevel::Error, "load plugin package(%s) failed", path.c_str());
        return;
    }
    Result<DataBuffer> script = plugin.read("plugin.js");
    if (!script) {
        log(LogLevel::Error, "load plugin(%s) failed", path.c_str());
        return;
    }
    engine.loadScript(std::string_view(reinterpret_cast<const char*>(script->getBytes()), size_t(script->getSize())),
        "vorel://native/plugin.js", 0);
    const auto cost = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    log(LogLevel::Warning, "load plugin cost %ums", unsigned(cost.count()));
}

} // namespace vorel
