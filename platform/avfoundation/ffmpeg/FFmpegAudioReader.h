// FFmpegAudioReader: AudioFileReader on libavformat, libavcodec and
// libswresample, for the audio files libsndfile cannot read (AAC in .m4a or
// .aac). Decoded frames are converted to interleaved 16-bit samples at the
// stream's own rate and channel count.
#pragma once

#include "platform/audio/AudioFileReader.h"

#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace vorel {

class FFmpegAudioReader final : public AudioFileReader {
public:
    // Null with `error` set to FFmpeg's (negative) error code when the file
    // has no audio stream FFmpeg can decode.
    static std::unique_ptr<FFmpegAudioReader> open(const std::string& path, long& error);
    ~FFmpegAudioReader() override;

    AudioFileFormat fileDataFormat() const override;
    int64_t lengthFrames() const override;
    int64_t read(int16_t* out, int64_t frames) override;
    bool seek(int64_t frame) override;

private:
    FFmpegAudioReader() = default;
    // Decodes the next frame into m_pending; false at the end or on an error.
    bool decodeMore();
    // Converts m_frame into m_pending, dropping the samples before m_skipTo.
    bool convertFrame();

    AVFormatContext* m_format { nullptr };
    AVCodecContext* m_codec { nullptr };
    SwrContext* m_resampler { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_frame { nullptr };
    int m_stream { -1 };
    int32_t m_channels { 0 };
    int32_t m_sampleRate { 0 };
    int64_t m_lengthFrames { 0 };
    bool m_draining { false };
    bool m_ended { false };
    int64_t m_position { 0 }; // frame index of the next decoded sample
    int64_t m_skipTo { 0 }; // decoded frames before this one are dropped (after a seek)
    std::vector<int16_t> m_pending; // converted samples not yet read
    size_t m_pendingOffset { 0 }; // samples of m_pending already read
};

} // namespace vorel
