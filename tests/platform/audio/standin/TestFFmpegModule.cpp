// A stand-in for the FFmpeg module, for the loader's tests: built with a
// table of this build's version (whose decoders open nothing), with a table
// of another version, and with no table at all.
#include "platform/audio/FFmpegModule.h"

#ifdef TEST_MODULE_VERSION
#include "platform/audio/AudioFileReader.h"
#include "platform/avfoundation/MediaFile.h"

namespace {

std::unique_ptr<vorel::AudioFileReader> openAudio(const std::string&, long& error)
{
    error = -2;
    return nullptr;
}

std::unique_ptr<vorel::MediaFile> openVideo(const std::string& path, std::string& error)
{
    error = "stand-in opens no " + path;
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vorel::FFmpegModuleTable vorel_ffmpeg_module {
    TEST_MODULE_VERSION,
    openAudio,
    openVideo,
};
#endif
