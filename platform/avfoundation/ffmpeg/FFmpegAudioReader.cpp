// The FFmpeg half of the audio-file converter. FFmpeg decodes in frames of its
// own size, so converted samples wait in a small buffer until read. Seeking asks
// the demuxer for the last packet a little before the target and then drops the
// decoded samples up to the exact frame, so a seek lands where the caller asked.
#include "platform/avfoundation/ffmpeg/FFmpegAudioReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vorel {

// Turns the best audio stream of a file into interleaved 16-bit samples that the caller pulls by
// frame count. open() builds demuxer, decoder and converter into one reader; any failing step
// returns null, and the reader's destructor then frees whatever was already made. read() copies
// out of m_pending and, when that is used up, has decodeMore() feed packets to the decoder until
// convertFrame() refills it. seek() resets the buffer, the end flags and the position together,
// because the next decode relies on all of them agreeing. One frame means one sample per channel,
// while offsets into m_pending count single samples.
std::unique_ptr<FFmpegAudioReader> FFmpegAudioReader::open(const std::string& path, long& error)
{
    // FFmpeg's own notes about every file it probes would flood the console;
    // its errors are enough (ours say which file failed).
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    std::unique_ptr<FFmpegAudioReader> reader(new FFmpegAudioReader);
    int status = avformat_open_input(&reader->m_format, path.c_str(), nullptr, nullptr);
    if (status >= 0)
        status = avformat_find_stream_info(reader->m_format, nullptr);
    const AVCodec* decoder = nullptr;
    // On success the status is the stream's index, not zero, which is why it can be stored in
    // m_stream after the check.
    if (status >= 0)
        status = av_find_best_stream(reader->m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (status < 0) {
        error = status;
        return nullptr;
    }
    reader->m_stream = status;
    const AVStream* stream = reader->m_format->streams[reader->m_stream];
    reader->m_codec = avcodec_alloc_context3(decoder);
    if (!reader->m_codec) {
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    status = avcodec_parameters_to_context(reader->m_codec, stream->codecpar);
    if (status >= 0)
        status = avcodec_open2(reader->m_codec, decoder, nullptr);
    // read() divides by the channel count and the time conversions use the rate as a denominator,
    // so neither may be zero from here on.
    if (status >= 0 && (reader->m_codec->sample_rate <= 0 || reader->m_codec->ch_layout.nb_channels <= 0))
        status = AVERROR_INVALIDDATA;
    if (status < 0) {
        error = status;
        return nullptr;
    }
    reader->m_sampleRate = reader->m_codec->sample_rate;
    reader->m_channels = reader->m_codec->ch_layout.nb_channels;

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, reader->m_channels);
    // Input and output rates are the same: only the sample format and the channel layout are
    // converted, so decoded and converted frame counts can be compared directly in convertFrame().
    status = swr_alloc_set_opts2(&reader->m_resampler, &outLayout, AV_SAMPLE_FMT_S16, reader->m_sampleRate,
        &reader->m_codec->ch_layout, reader->m_codec->sample_fmt, reader->m_sampleRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (status >= 0)
        status = swr_init(reader->m_resampler);
    reader->m_packet = av_packet_alloc();
    reader->m_frame = av_frame_alloc();
    // The allocations are checked together with the resampler's status, so that one exit covers
    // them all.
    if (status >= 0 && (!reader->m_packet || !reader->m_frame))
        status = AVERROR(ENOMEM);
    if (status < 0) {
        error = status;
        return nullptr;
    }

    // The stream's own duration is preferred; the container's, in microseconds, is the fallback:
    // 2,500,000 at 44100 Hz gives 110250 frames. With neither known the length stays 0.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        reader->m_lengthFrames
            = av_rescale_q(stream->duration, stream->time_base, AVRational { 1, reader->m_sampleRate });
    else if (reader->m_format->duration != AV_NOPTS_VALUE && reader->m_format->duration > 0)
        reader->m_lengthFrames = av_rescale(reader->m_format->duration, reader->m_sampleRate, AV_TIME_BASE);
    error = 0;
    return reader;
}

FFmpegAudioReader::~FFmpegAudioReader()
{
    // Each of these calls accepts a pointer to null, so a reader that open() gave up halfway can
    // be destroyed too.
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

AudioFileFormat FFmpegAudioReader::fileDataFormat() const
{
    return { double(m_sampleRate), m_channels };
}

int64_t FFmpegAudioReader::lengthFrames() const
{
    return m_lengthFrames;
}

// `out` must hold `frames` times the channel count samples. Fewer frames than asked come back only
// when decodeMore() has nothing more to give. In stereo with 2048 samples pending, a request for
// 1500 frames takes 1024, decodes again, then takes 476 and leaves m_pendingOffset at 952.
int64_t FFmpegAudioReader::read(int16_t* out, int64_t frames)
{
    int64_t done = 0;
    while (done < frames) {
        if (m_pendingOffset == m_pending.size()) {
            m_pending.clear();
            m_pendingOffset = 0;
            if (!decodeMore())
                break;
            continue;
        }
        const int64_t available = int64_t(m_pending.size() - m_pendingOffset) / m_channels;
        const int64_t take = std::min(available, frames - done);
        std::memcpy(
            out + done * m_channels, m_pending.data() + m_pendingOffset, size_t(take * m_channels) * sizeof(int16_t));
        m_pendingOffset += size_t(take * m_channels);
        done += take;
    }
    return done;
}

bool FFmpegAudioReader::seek(int64_t frame)
{
    if (frame < 0)
        return false;
    const AVStream* stream = m_format->streams[m_stream];
    // Codecs like AAC overlap each frame with the one before: decoding starts
    // two frames early so that the first sample kept is whole.
    const int64_t preroll = 2 * int64_t(m_codec->frame_size > 0 ? m_codec->frame_size : 1024);
    int64_t timestamp
        = av_rescale_q(std::max<int64_t>(0, frame - preroll), AVRational { 1, m_sampleRate }, stream->time_base);
    // Packet time stamps count from the stream's start time, frame numbers from 0; convertFrame()
    // takes the same offset off again.
    if (stream->start_time != AV_NOPTS_VALUE)
        timestamp += stream->start_time;
    // Nothing has been reset yet, so after a failed seek the pending samples and the position are
    // still as they were.
    if (av_seek_frame(m_format, m_stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Besides dropping frames from the old position, the flush lets a decoder that was already
    // drained accept packets again, which makes seeking back from the end possible.
    avcodec_flush_buffers(m_codec);
    m_pending.clear();
    m_pendingOffset = 0;
    m_draining = false;
    m_ended = false;
    m_position = -1; // taken from the next decoded frame's time stamp
    m_skipTo = frame;
    return true;
}

// Asks the decoder for a frame first and reads a packet only when it wants input, since one packet
// may yield several frames. Once m_ended is set, every call returns false until seek() clears it.
bool FFmpegAudioReader::decodeMore()
{
    while (!m_ended) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            const bool converted = convertFrame();
            av_frame_unref(m_frame);
            if (!converted)
                return false;
            // A frame that lies wholly before the seek target converts to nothing; the loop then
            // goes on to the next one.
            if (!m_pending.empty())
                return true;
            continue;
        }
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN))) {
            m_ended = true;
            break;
        }
        if (m_draining) {
            m_ended = true;
            break;
        }
        const int readStatus = av_read_frame(m_format, m_packet);
        if (readStatus < 0) {
            // End of input: flush the decoder's remaining frames.
            m_draining = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Packets of other streams, such as a video track or cover art, are skipped. Either way
        // the packet's data must be released before the next read.
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
    return false;
}

bool FFmpegAudioReader::convertFrame()
{
    const AVStream* stream = m_format->streams[m_stream];
    // Only the first frame after a seek is placed by its time stamp; later ones are placed by
    // counting the samples made.
    if (m_position < 0) {
        int64_t pts = m_frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            m_position = m_skipTo; // nothing better to go on
        } else {
            if (stream->start_time != AV_NOPTS_VALUE)
                pts -= stream->start_time;
            m_position = std::max<int64_t>(0, av_rescale_q(pts, stream->time_base, AVRational { 1, m_sampleRate }));
        }
    }
    const int frames = m_frame->nb_samples;
    if (frames <= 0)
        return true;
    // This is an upper bound on the output; swr_convert() returns the number really made.
    const int capacity = swr_get_out_samples(m_resampler, frames);
    if (capacity <= 0)
        return false;
    std::vector<int16_t> converted(size_t(capacity) * size_t(m_channels));
    auto* outPlane = reinterpret_cast<uint8_t*>(converted.data());
    const int made
        = swr_convert(m_resampler, &outPlane, capacity, const_cast<const uint8_t**>(m_frame->extended_data), frames);
    if (made < 0)
        return false;
    // Example: a frame at position 47104 with 1024 samples per channel and a target of 48000 loses
    // its first 896 and keeps 128; the position moves on to 48128. A frame ending before the
    // target loses all 1024.
    int64_t first = 0;
    if (m_position < m_skipTo)
        first = std::min<int64_t>(made, m_skipTo - m_position);
    m_position += made;
    m_pending.assign(converted.begin() + first * m_channels, converted.begin() + int64_t(made) * m_channels);
    m_pendingOffset = 0;
    return true;
}

} // namespace vorel
