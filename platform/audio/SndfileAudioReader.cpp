// The libsndfile half of the audio-file converter: libsndfile converts every
// sample format it reads to 16-bit integers itself, so this is a thin wrapper.
#include "platform/audio/SndfileAudioReader.h"

namespace vorel {

std::unique_ptr<SndfileAudioReader> SndfileAudioReader::open(const std::string& path, long& error)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = sf_error(nullptr);
        if (!error)
            error = SF_ERR_UNRECOGNISED_FORMAT;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<SndfileAudioReader>(new SndfileAudioReader(file, info));
}

SndfileAudioReader::SndfileAudioReader(SNDFILE* file, const SF_INFO& info)
    : m_file(file)
    , m_info(info)
{
}

AudioFileFormat SndfileAudioReader::fileDataFormat() const
{
    return { double(m_info.samplerate), m_info.channels };
}

int64_t SndfileAudioReader::lengthFrames() const
{
    return m_info.frames > 0 ? int64_t(m_info.frames) : 0;
}

int64_t SndfileAudioReader::read(int16_t* out, int64_t frames)
{
    if (frames <= 0)
        return 0;
    const sf_count_t got = sf_readf_short(m_file.get(), out, frames);
    return got > 0 ? int64_t(got) : 0;
}

bool SndfileAudioReader::seek(int64_t frame)
{
    return sf_seek(m_file.get(), sf_count_t(frame), SEEK_SET) >= 0;
}

} // namespace vorel
