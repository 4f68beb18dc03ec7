/*
 * Writes sine-tone sound files by two routes that share one sample formula. The libsndfile route
 * builds the whole tone in memory and writes it in one call; the AAC route feeds FFmpeg's encoder
 * block by block and passes its packets to the container as they appear. Every channel carries the
 * same wave. A false result may leave a partial file behind.
 */
#include "tests/platform/audio/AudioTestFiles.h"

#include <cmath>
#include <memory>
#include <sndfile.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace vorel::test {

namespace {

// The phase comes from the absolute frame number, so blocks made separately join without a jump.
// With the default spec a period is about 100 frames, and frame 25 is close to the peak of 0.5.
float toneSample(const ToneSpec& tone, int64_t frame)
{
    return float(tone.amplitude * std::sin(2 * M_PI * tone.frequency * double(frame) / tone.sampleRate));
}

} // namespace

bool writeToneFile(const std::string& path, int format, const ToneSpec& tone)
{
    SF_INFO info {};
    info.samplerate = tone.sampleRate;
    info.channels = tone.channels;
    info.format = format;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Samples are interleaved: in stereo, frame 3 of channel 1 is at index 3 * 2 + 1 = 7.
    std::vector<float> samples(size_t(tone.frames * tone.channels));
    for (int64_t frame = 0; frame < tone.frames; ++frame) {
        for (int32_t channel = 0; channel < tone.channels; ++channel)
            samples[size_t(frame * tone.channels + channel)] = toneSample(tone, frame);
    }
    // The write's outcome is kept first so that the file is closed even after a short write; both
    // steps must succeed.
    const bool written = sf_writef_float(file, samples.data(), tone.frames) == tone.frames;
    return sf_close(file) == 0 && written;
}

bool writeWav(const std::string& path, const ToneSpec& tone)
{
    return writeToneFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone);
}

bool writeM4a(const std::string& path, const ToneSpec& tone)
{
    // This level is process-wide and stays set after the return.
    av_log_set_level(AV_LOG_ERROR); // the encoder's statistics are no test output
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVFormatContext* format = nullptr;
    if (!encoder || avformat_alloc_output_context2(&format, nullptr, "ipod", path.c_str()) < 0)
        return false;
    // Freeing the context does not close its output file, so the holder does that first; this
    // covers the early returns as well.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatHolder(format, [](AVFormatContext* f) {
        if (f->pb)
            avio_closep(&f->pb);
        avformat_free_context(f);
    });
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codecHolder(
        codec, [](AVCodecContext* c) { avcodec_free_context(&c); });
    codec->sample_rate = tone.sampleRate;
    // Planar floats: each channel has its own plane, which the fill loop below relies on.
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->bit_rate = 96000;
    av_channel_layout_default(&codec->ch_layout, tone.channels);
    // Has to be set before the codec is opened, so that its configuration goes to the container's
    // header rather than into the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
        return false;
    // Only a request: writing the header may choose another time base, which is why drain rescales
    // each packet.
    stream->time_base = AVRational { 1, tone.sampleRate };
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0)
        return false;

    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frameHolder(frame, [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetHolder(packet, [](AVPacket* p) { av_packet_free(&p); });
    // Writes out the packets that are ready. Any non-zero answer from the encoder ends the loop as
    // a success, as it does when more input is needed; only a failed write gives false. The write
    // takes over the packet's data, so one packet object serves every round.
    auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    };
    // The block length is known once the codec is open. With 1024 frames a block, the default 4410
    // frames make four full blocks and a last one of 314.
    for (int64_t position = 0; position < tone.frames; position += codec->frame_size) {
        // This also clears the frame's fields, so they are set again before a new buffer is
        // requested; the encoder may still hold the old one.
        av_frame_unref(frame);
        frame->nb_samples = int(std::min<int64_t>(codec->frame_size, tone.frames - position));
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        for (int32_t channel = 0; channel < tone.channels; ++channel) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
            for (int i = 0; i < frame->nb_samples; ++i)
                plane[i] = toneSample(tone, position + i);
        }
        frame->pts = position;
        if (avcodec_send_frame(codec, frame) < 0 || !drain())
            return false;
    }
    // A null frame tells the encoder that the input has ended; without it the packets it still
    // holds back would be lost.
    avcodec_send_frame(codec, nullptr);
    if (!drain())
        return false;
    // The trailer completes the container's index, without which the file cannot be read. The
    // holder closes the file after this.
    return av_write_trailer(format) == 0;
}

} // namespace vorel::test
