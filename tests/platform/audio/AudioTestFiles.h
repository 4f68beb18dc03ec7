// Small sound files made at test time: a sine tone in any format libsndfile
// writes (WAV, FLAC, Ogg Vorbis, MP3), and AAC in an .m4a through FFmpeg's
// encoder, so no binary sound files live in the repository.
#pragma once

#include <cstdint>
#include <string>

namespace vorel::test {

struct ToneSpec {
    int32_t sampleRate { 44100 };
    int32_t channels { 1 };
    int64_t frames { 4410 };
    double frequency { 440 };
    double amplitude { 0.5 }; // of full scale
};

// libsndfile's `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...); false when
// this libsndfile cannot write it.
bool writeToneFile(const std::string& path, int format, const ToneSpec& tone);
// A 16-bit PCM WAV.
bool writeWav(const std::string& path, const ToneSpec& tone);
// AAC in an MPEG-4 container (.m4a).
bool writeM4a(const std::string& path, const ToneSpec& tone);

} // namespace vorel::test
