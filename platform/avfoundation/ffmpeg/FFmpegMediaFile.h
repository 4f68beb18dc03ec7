// FFmpegMediaFile: MediaFile on libavformat, libavcodec and libswscale.
#pragma once

#include "platform/avfoundation/MediaFile.h"

#include <optional>

// Holds one opened video with the FFmpeg objects needed to decode and scale it, each owned by a
// unique_ptr whose Closer calls the matching library function. FFmpeg's types are only declared
// here, which keeps its headers out of the files that include this one.
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vorel {

class FFmpegMediaFile final : public MediaFile {
public:
    static std::unique_ptr<MediaFile> open(const std::string& path, std::string& error);
    ~FFmpegMediaFile() override;

    double duration() const override { return m_duration; }
    bool hasSoundTrack() const override { return m_hasSoundTrack; }
    int32_t width() const override;
    int32_t height() const override;
    bool renderFrame(double seconds, std::span<uint8_t> rgba, int32_t width, int32_t height) override;

private:
    FFmpegMediaFile() = default;
    // Brings the picture for `seconds` into m_frame; renderFrame() depends on it.
    bool decodeAt(double seconds);

    struct Closer {
        void operator()(AVFormatContext*) const;
        void operator()(AVCodecContext*) const;
        void operator()(AVFrame*) const;
        void operator()(AVPacket*) const;
        void operator()(SwsContext*) const;
    };
    // Declared first and so destroyed last, after the decoder and the frames.
    std::unique_ptr<AVFormatContext, Closer> m_format;
    std::unique_ptr<AVCodecContext, Closer> m_codec;
    std::unique_ptr<AVFrame, Closer> m_frame; // the frame shown
    std::unique_ptr<AVFrame, Closer> m_next; // the one after it, once decoded
    std::unique_ptr<AVPacket, Closer> m_packet;
    std::unique_ptr<SwsContext, Closer> m_scaler;
    // Packets of other streams are skipped by comparing against this index.
    int m_stream { -1 };
    double m_duration { 0 };
    bool m_hasSoundTrack { false };
    std::optional<double> m_frameTime; // of the frame in m_frame
    std::optional<double> m_nextTime; // of the frame in m_next
};

} // namespace vorel
