// FFmpegModule: FFmpeg's decoders (libavformat, libavcodec, libswresample,
// libswscale), loaded into the process the first time a sound file that the
// sound-file library cannot read, or a video, is opened. They live in a
// plug-in (vorel_platform_ffmpeg.so, see PluginModule for where it is looked
// for): a game without such sounds or videos never maps them. Without the
// plug-in (logged once) those files fail to open, as files of an unknown kind.
// Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class AudioFileReader;
class MediaFile;

// The plug-in's one exported symbol (ffmpegModuleSymbol) is a table of this type.
struct FFmpegModuleTable {
    // Changed whenever this file, AudioFileReader or MediaFile change what
    // crosses: a plug-in left over from another build is refused.
    static constexpr uint32_t currentVersion = 1;

    uint32_t version;
    // The sound of `path`; null with FFmpeg's (negative) error code in
    // `error` when it has no sound stream FFmpeg can decode.
    std::unique_ptr<AudioFileReader> (*openAudio)(const std::string& path, long& error);
    // The video of `path` with its decoder; null with the reason in `error`.
    std::unique_ptr<MediaFile> (*openVideo)(const std::string& path, std::string& error);
};

inline constexpr const char* ffmpegModuleSymbol = "vorel_ffmpeg_module";

class FFmpegModule {
public:
    // The table of the plug-in, loaded on the first call; null when none
    // loads (logged on that call).
    static const FFmpegModuleTable* table();

    // Where the plug-in is looked for, in order.
    static std::vector<std::string> searchPaths();
    // The table of the first of `paths` that loads and offers a table of
    // this build's version, or null (see PluginModule::load).
    static const FFmpegModuleTable* load(const std::vector<std::string>& paths);
};

} // namespace vorel
