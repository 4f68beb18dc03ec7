// The FFmpeg module's one exported symbol: the table the program looks up
// after loading it (see FFmpegModule). Everything else here is hidden.
#include "platform/audio/FFmpegModule.h"
#include "platform/avfoundation/ffmpeg/FFmpegAudioReader.h"
#include "platform/avfoundation/ffmpeg/FFmpegMediaFile.h"

namespace {

std::unique_ptr<vorel::AudioFileReader> openAudio(const std::string& path, long& error)
{
    return vorel::FFmpegAudioReader::open(path, error);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vorel::FFmpegModuleTable vorel_ffmpeg_module {
    vorel::FFmpegModuleTable::currentVersion,
    openAudio,
    vorel::FFmpegMediaFile::open,
};
