// SndfileAudioReader: AudioFileReader on libsndfile (WAV, AIFF, CAF, FLAC, Ogg
// Vorbis and Opus, MP3).
#pragma once

#include "platform/audio/AudioFileReader.h"

#include <memory>
#include <sndfile.h>

namespace vorel {

class SndfileAudioReader final : public AudioFileReader {
public:
    // Null with `error` set to libsndfile's error code when the file is not one
    // libsndfile reads.
    static std::unique_ptr<SndfileAudioReader> open(const std::string& path, long& error);

    AudioFileFormat fileDataFormat() const override;
    int64_t lengthFrames() const override;
    int64_t read(int16_t* out, int64_t frames) override;
    bool seek(int64_t frame) override;

private:
    struct CloseFile {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };

    SndfileAudioReader(SNDFILE* file, const SF_INFO& info);

    std::unique_ptr<SNDFILE, CloseFile> m_file;
    SF_INFO m_info;
};

} // namespace vorel
