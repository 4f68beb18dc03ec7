// MediaFile: a video file opened with its decoder for its best video stream,
// by FFmpeg in its plug-in (FFmpegModule). Opening reads the container's
// header and probes only as much of the streams as the demuxer needs, never
// the whole file.
// REQUIRES: one thread at a time per file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vorel {

class MediaFile {
public:
    // The file with its decoder; none (and `error` says why) when the file
    // cannot be opened, has no video stream or no decoder for it, or FFmpeg
    // is not there.
    static std::unique_ptr<MediaFile> open(const std::string& path, std::string& error);
    virtual ~MediaFile() = default;
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // The container's duration in seconds (0 when it does not say).
    virtual double duration() const = 0;
    // Whether the file has a sound track besides the pictures.
    virtual bool hasSoundTrack() const = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;

    // Decodes the frame shown at `seconds` (the last one whose time is not
    // later; the first one before it starts) and scales it into `rgba`
    // (`width` × `height` pixels of 4 bytes) to fit, keeping its aspect and
    // leaving the bars black. False when nothing could be decoded.
    virtual bool renderFrame(double seconds, std::span<uint8_t> rgba, int32_t width, int32_t height) = 0;

protected:
    MediaFile() = default;
};

} // namespace vorel
