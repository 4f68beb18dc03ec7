// Picks the decoder for a file: libsndfile first (it reads most formats and
// knows their exact lengths), FFmpeg for the rest.
#include "platform/audio/AudioFileReader.h"

#include "platform/audio/FFmpegModule.h"
#include "platform/audio/SndfileAudioReader.h"

namespace vorel {

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::string& path, long& error)
{
    long sndfileError = 0;
    if (auto reader = SndfileAudioReader::open(path, sndfileError)) {
        error = 0;
        return reader;
    }
    long ffmpegError = 0;
    if (const FFmpegModuleTable* ffmpeg = FFmpegModule::table()) {
        if (auto reader = ffmpeg->openAudio(path, ffmpegError)) {
            error = 0;
            return reader;
        }
    }
    // libsndfile's code says more for the common failures (no such file).
    error = sndfileError ? sndfileError : ffmpegError;
    return nullptr;
}

} // namespace vorel
