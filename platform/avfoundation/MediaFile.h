// MediaFile: a video file opened with libavformat, with a libavcodec decoder
// open for its best video stream. Opening reads the container's header and
// probes only as much of the streams as the demuxer needs, never the whole
// file.
// REQUIRES: one thread at a time per file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vorel {

class MediaFile {
public:
    // The file with its decoder; none (and `error` says why) when the file
    // cannot be opened, has no video stream or no decoder for it.
    static std::unique_ptr<MediaFile> open(const std::string& path, std::string& error);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // The container's duration in seconds (0 when it does not say).
    double duration() const { return m_duration; }
    // Whether the file has a sound track besides the pictures.
    bool hasSoundTrack() const { return m_hasSoundTrack; }
    int32_t width() const;
    int32_t height() const;

    // Decodes the frame shown at `seconds` (the last one whose time is not
    // later; the first one before it starts) and scales it into `rgba`
    // (`width` × `height` pixels of 4 bytes) to fit, keeping its aspect and
    // leaving the bars black. False when nothing could be decoded.
    bool renderFrame(double seconds, std::span<uint8_t> rgba, int32_t width, int32_t height);

private:
    MediaFile() = default;
    bool decodeAt(double seconds);

    struct Closer {
        void operator()(AVFormatContext*) const;
        void operator()(AVCodecContext*) const;
        void operator()(AVFrame*) const;
        void operator()(AVPacket*) const;
        void operator()(SwsContext*) const;
    };
    std::unique_ptr<AVFormatContext, Closer> m_format;
    std::unique_ptr<AVCodecContext, Closer> m_codec;
    std::unique_ptr<AVFrame, Closer> m_frame; // the frame shown
    std::unique_ptr<AVFrame, Closer> m_next; // the one after it, once decoded
    std::unique_ptr<AVPacket, Closer> m_packet;
    std::unique_ptr<SwsContext, Closer> m_scaler;
    int m_stream { -1 };
    double m_duration { 0 };
    bool m_hasSoundTrack { false };
    std::optional<double> m_frameTime; // of the frame in m_frame
    std::optional<double> m_nextTime; // of the frame in m_next
};

} // namespace vorel
