// AudioFileReader: the audio-file converter the audio engine decodes with. It
// opens a sound file of any kind the machine can read and hands out its frames
// as interleaved signed 16-bit PCM at the file's own rate and channel count
// (the engine's one client format). libsndfile reads WAV, AIFF, CAF, FLAC, Ogg
// and MP3; what it cannot read (AAC in .m4a or .aac) goes through FFmpeg.
//
// REQUIRES: one thread at a time per reader; different readers may run on
// different threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

struct AudioFileFormat {
    double sampleRate { 0 };
    int32_t channels { 0 };
};

class AudioFileReader {
public:
    virtual ~AudioFileReader() = default;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens `path`; null with a non-zero `error` when no decoder can read it.
    static std::unique_ptr<AudioFileReader> open(const std::string& path, long& error);

    // The file's own format (as stored, before conversion).
    virtual AudioFileFormat fileDataFormat() const = 0;
    // The length in frames; an estimate for formats that do not store it.
    virtual int64_t lengthFrames() const = 0;
    // Reads up to `frames` frames into `out` (frames x channels samples) and
    // returns how many were read: 0 at the end of the file or on a read error.
    virtual int64_t read(int16_t* out, int64_t frames) = 0;
    // Moves the read position to `frame` (0-based); false when it cannot.
    virtual bool seek(int64_t frame) = 0;

protected:
    AudioFileReader() = default;
};

} // namespace vorel
