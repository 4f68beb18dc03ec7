#include "platform/audio/FFmpegModule.h"

#include "platform/foundation/PluginModule.h"
#include "rt2/base/Log.h"

namespace vorel {

const FFmpegModuleTable* FFmpegModule::table()
{
    static const FFmpegModuleTable* loaded = [] {
        const std::vector<std::string> paths = searchPaths();
        const FFmpegModuleTable* found = load(paths);
        if (!found)
            log(LogLevel::Warning,
                "FFmpegModule: no FFmpeg module loads (looked for %s); videos and sounds only FFmpeg reads do not open",
                PluginModule::describe(paths).c_str());
        return found;
    }();
    return loaded;
}

std::vector<std::string> FFmpegModule::searchPaths()
{
    return PluginModule::searchPaths(VOREL_FFMPEG_MODULE_NAME, VOREL_FFMPEG_MODULE_PATH);
}

const FFmpegModuleTable* FFmpegModule::load(const std::vector<std::string>& paths)
{
    return PluginModule::loadTable<FFmpegModuleTable>("FFmpegModule", paths, ffmpegModuleSymbol,
        [](const FFmpegModuleTable& table) { return table.openAudio && table.openVideo; });
}

} // namespace vorel
