/*
 * Opens videos through the FFmpeg module's table, so a missing module becomes an ordinary open
 * error.
 */
#include "platform/avfoundation/MediaFile.h"

#include "platform/audio/FFmpegModule.h"

namespace vorel {

std::unique_ptr<MediaFile> MediaFile::open(const std::string& path, std::string& error)
{
    const FFmpegModuleTable* ffmpeg = FFmpegModule::table();
    // AVPlayerItem's probe relies on this check: once a file has opened, it uses table() without
    // testing for null.
    if (!ffmpeg) {
        error = "cannot open " + path + ": no video decoder (the FFmpeg module does not load)";
        return nullptr;
    }
    return ffmpeg->openVideo(path, error);
}

} // namespace vorel
