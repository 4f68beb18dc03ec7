// Opening, probing and decoding through FFmpeg. Seeking goes to the key frame
// before the wanted time and decodes forward to the last frame at or before
// it (a frame shows from its time until the next one's); the frame after it
// is kept for the calls that follow, so that a steady play decodes each frame
// once.
#include "platform/avfoundation/ffmpeg/FFmpegMediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <mutex>

namespace vorel {

namespace {

// Opens a video through FFmpeg and paints the picture that belongs to a given time into an RGBA
// buffer. open() sets up demuxer, decoder and the two frames; renderFrame() calls decodeAt() to
// bring the right picture into m_frame, then scales it centred onto black. m_frameTime and
// m_nextTime say whether m_frame and m_next hold a picture, and they decide whether a call reuses,
// decodes on or seeks back. Times are in seconds on the stream's own time stamps.
std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

void FFmpegMediaFile::Closer::operator()(AVFormatContext* format) const
{
    // The library function also nulls the pointer it is given; here that is just the local
    // parameter, as the unique_ptr has already let go.
    avformat_close_input(&format);
}
void FFmpegMediaFile::Closer::operator()(AVCodecContext* codec) const
{
    avcodec_free_context(&codec);
}
void FFmpegMediaFile::Closer::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}
void FFmpegMediaFile::Closer::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}
void FFmpegMediaFile::Closer::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}

std::unique_ptr<MediaFile> FFmpegMediaFile::open(const std::string& path, std::string& error)
{
    // The reasons come back in `error`; FFmpeg's own console lines would only repeat them.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    std::unique_ptr<FFmpegMediaFile> file(new FFmpegMediaFile);
    AVFormatContext* format = nullptr;
    if (int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr); code < 0) {
        error = "cannot open " + path + ": " + errorText(code);
        return nullptr;
    }
    // Owned from here on, so the returns below close the file. A failed avformat_open_input()
    // leaves nothing to close.
    file->m_format.reset(format);
    if (int code = avformat_find_stream_info(format, nullptr); code < 0) {
        error = "cannot read the streams of " + path + ": " + errorText(code);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    file->m_stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (file->m_stream < 0 || !decoder) {
        error = path + " has no video stream that can be decoded";
        return nullptr;
    }
    // No decoder is asked for, so this reports that an audio stream exists, not that it can be
    // decoded.
    file->m_hasSoundTrack = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    file->m_codec.reset(avcodec_alloc_context3(decoder));
    if (!file->m_codec
        || avcodec_parameters_to_context(file->m_codec.get(), format->streams[file->m_stream]->codecpar) < 0) {
        error = "cannot set up the decoder for " + path;
        return nullptr;
    }
    if (int code = avcodec_open2(file->m_codec.get(), decoder, nullptr); code < 0) {
        error = "cannot open the decoder for " + path + ": " + errorText(code);
        return nullptr;
    }
    file->m_frame.reset(av_frame_alloc());
    file->m_next.reset(av_frame_alloc());
    file->m_packet.reset(av_packet_alloc());
    if (!file->m_frame || !file->m_next || !file->m_packet) {
        error = "out of memory";
        return nullptr;
    }
    // The container's duration is in microseconds: 12,500,000 becomes 12.5. An unknown duration is
    // a negative marker and fails the test, which leaves the video stream's duration, in its own
    // time base, or 0.
    if (format->duration > 0)
        file->m_duration = double(format->duration) / AV_TIME_BASE;
    else if (const AVStream* stream = format->streams[file->m_stream]; stream->duration > 0)
        file->m_duration = double(stream->duration) * av_q2d(stream->time_base);
    return file;
}

FFmpegMediaFile::~FFmpegMediaFile() = default;

int32_t FFmpegMediaFile::width() const
{
    return m_codec->width;
}

int32_t FFmpegMediaFile::height() const
{
    return m_codec->height;
}

// Leaves in m_frame the last picture at or before `seconds`. With pictures at 0.00, 0.04 and 0.08,
// asking for 0.05 moves 0.00 and then 0.04 into m_frame and stops with 0.08 in m_next; asking for
// 0.06 next returns without decoding. False means that no picture could be decoded at all.
bool FFmpegMediaFile::decodeAt(double seconds)
{
    const AVStream* stream = m_format->streams[m_stream];
    const double timeBase = av_q2d(stream->time_base);
    // Only the first call and a step back seek. A jump forward decodes every picture in between.
    if (!m_frameTime || seconds < *m_frameTime) {
        // Time stamps count in units of the time base: 2.5 seconds at 1/512 is 1280.
        const int64_t target = int64_t(seconds / timeBase);
        if (av_seek_frame(m_format.get(), m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(m_format.get(), m_stream, 0, AVSEEK_FLAG_BACKWARD);
        // The decoder still holds pictures from the old position, and after a drain it would
        // refuse packets. Both times are cleared because the frames no longer match the new
        // position.
        avcodec_flush_buffers(m_codec.get());
        m_frameTime.reset();
        m_nextTime.reset();
    }
    // Decode forward until the next frame is later than `seconds`; that one
    // waits in m_next for a later call.
    while (true) {
        if (m_nextTime) {
            // The microsecond of slack absorbs rounding in the conversion from time stamps, so
            // that a picture due exactly now is not held back. Without a current picture the next
            // one is taken even when it is later.
            if (*m_nextTime > seconds + 1e-6 && m_frameTime)
                return true;
            std::swap(m_frame, m_next);
            m_frameTime = m_nextTime;
            m_nextTime.reset();
            // Nothing before `seconds` (it lies before the first frame): the first one shows.
            if (*m_frameTime > seconds + 1e-6)
                return true;
            continue;
        }
        // Decoding goes into m_next, never into m_frame, so the picture shown survives when the
        // decoder has nothing to give.
        int code = avcodec_receive_frame(m_codec.get(), m_next.get());
        if (code == 0) {
            const int64_t pts = m_next->best_effort_timestamp;
            m_nextTime = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * timeBase;
            continue;
        }
        // At the end of the stream, or on a decoding error, the last picture reached stays up.
        if (code != AVERROR(EAGAIN))
            return m_frameTime.has_value();
        code = av_read_frame(m_format.get(), m_packet.get());
        if (code < 0) {
            avcodec_send_packet(m_codec.get(), nullptr); // drain what is left
            continue;
        }
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

bool FFmpegMediaFile::renderFrame(double seconds, std::span<uint8_t> rgba, int32_t width, int32_t height)
{
    // Dividing the buffer size avoids an overflow in width times height: 1,228,800 bytes at width
    // 640 hold 480 rows.
    if (width <= 0 || height <= 0 || rgba.size() / 4 / size_t(width) < size_t(height))
        return false;
    // A failure up to here leaves the caller's buffer untouched.
    if (!decodeAt(std::max(0.0, seconds)) || m_frame->width <= 0 || m_frame->height <= 0)
        return false;
    // Fit the frame inside the target, keeping its aspect.
    const double scale = std::min(double(width) / m_frame->width, double(height) / m_frame->height);
    const int fitWidth = std::max(1, int(m_frame->width * scale));
    const int fitHeight = std::max(1, int(m_frame->height * scale));
    // The call takes over the old scaler and either returns it, when sizes and format are
    // unchanged, or frees it and makes a new one. Hence release(): keeping ownership here would
    // free it twice.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), m_frame->width, m_frame->height,
        AVPixelFormat(m_frame->format), fitWidth, fitHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return false;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = rgba.data() + size_t(row) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            line[x * 4 + 0] = line[x * 4 + 1] = line[x * 4 + 2] = 0;
            line[x * 4 + 3] = 255;
        }
    }
    const int left = (width - fitWidth) / 2;
    const int top = (height - fitHeight) / 2;
    uint8_t* destination[4]
        = { rgba.data() + (size_t(top) * size_t(width) + size_t(left)) * 4, nullptr, nullptr, nullptr };
    // The stride is that of the whole target, so each scaled row skips the bars at its sides.
    const int strides[4] = { width * 4, 0, 0, 0 };
    sws_scale(m_scaler.get(), m_frame->data, m_frame->linesize, 0, m_frame->height, destination, strides);
    return true;
}

} // namespace vorel
