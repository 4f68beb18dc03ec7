// The encoder of the test videos: libavcodec's MPEG-4 encoder, frames in
// YUV 4:2:0, and its AAC encoder for the tone, interleaved by time and muxed
// by libavformat.
#include "tests/support/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace vorel::test {

namespace {

// Encodes a short MPEG-4 clip, with an optional AAC sine, into an MP4 file. writeTestVideo opens
// the encoders and adds their streams, writes the header, then feeds pictures and tone frames in
// time order, while drain moves the packets an encoder has ready into the muxer. Both encoders
// have to be flushed before the trailer is written. The deleters let a failed step simply return
// false: the format context owns its streams, and its deleter closes the output file before
// freeing it.
struct FormatCloser {
    void operator()(AVFormatContext* format) const
    {
        if (format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// EAGAIN means the encoder wants another frame first and AVERROR_EOF that a flush is complete, so
// both end the loop as success. The muxer takes over the packet's data and leaves it blank, so one
// packet can serve every call.
bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet)
{
    while (true) {
        const int code = avcodec_receive_packet(codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return false;
        if (packet->duration <= 0)
            packet->duration = 1; // one frame, so that the container's duration counts the last one
        // Writing the header may change the stream's time base, so it is read here and not
        // remembered from setup. With an encoder base of 1/10 and a stream base of 1/10240,
        // timestamp 3 becomes 3072.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
}

// The brightness steps of numbered frames (limited-range luma 16 ... 226).
constexpr int numberedSteps = 22;
// Frame i gets luma 16 + (i % 22) * 10: frame 21 has 226, and frame 22 starts again at 16.
constexpr int numberedLumaStep = 10;

// The AAC encoder of the tone, with its stream; none when `spec` has no tone.
struct ToneTrack {
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    AVStream* stream { nullptr };
    std::unique_ptr<AVFrame, FrameCloser> frame;
    // Counted in samples per channel; it doubles as the next frame's timestamp, the codec's time
    // base being one sample.
    int64_t nextSample { 0 };
    int64_t totalSamples { 0 };
};

// Has to run before the header is written, because the muxer must know its streams by then. On
// failure the caller gives up the whole file, so a half-filled track is left to the deleters.
bool openToneTrack(ToneTrack& tone, AVFormatContext* format, const TestVideoSpec& spec)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        return false;
    tone.stream = avformat_new_stream(format, nullptr);
    tone.codec.reset(avcodec_alloc_context3(encoder));
    if (!tone.stream || !tone.codec)
        return false;
    AVCodecContext* codec = tone.codec.get();
    // Planar floats: each channel has its own data plane, which writeToneFrame relies on when it
    // indexes data[channel].
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = spec.soundSampleRate;
    codec->bit_rate = 128000;
    codec->time_base = { 1, spec.soundSampleRate };
    av_channel_layout_default(&codec->ch_layout, 2);
    // Such a container wants the codec's setup data once in its header. The flag must be set
    // before the encoder opens, so that the data exists when the parameters are copied to the
    // stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(tone.stream->codecpar, codec) < 0)
        return false;
    tone.stream->time_base = codec->time_base;
    tone.frame.reset(av_frame_alloc());
    if (!tone.frame)
        return false;
    tone.frame->format = codec->sample_fmt;
    tone.frame->sample_rate = codec->sample_rate;
    // The encoder sets frame_size when it opens, so the frame can only be sized now; 1024 is used
    // if it reports none.
    tone.frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
    if (av_channel_layout_copy(&tone.frame->ch_layout, &codec->ch_layout) < 0
        || av_frame_get_buffer(tone.frame.get(), 0) < 0)
        return false;
    // 2 seconds at 44100 Hz make 88200 samples.
    tone.totalSamples = int64_t(std::llround(spec.seconds * spec.soundSampleRate));
    return true;
}

// Encodes the tone's next frame; false on an encoder or muxer failure.
bool writeToneFrame(ToneTrack& tone, AVFormatContext* format, AVPacket* packet, const TestVideoSpec& spec)
{
    // The encoder may still hold a reference to the previous buffer; this gives the frame its own
    // copy before the samples are overwritten.
    AVFrame* frame = tone.frame.get();
    if (av_frame_make_writable(frame) < 0)
        return false;
    // The last frame is a short one (the encoder allows it), so that the track
    // lasts exactly as long as the pictures.
    frame->nb_samples = int(std::min<int64_t>(frame->nb_samples, tone.totalSamples - tone.nextSample));
    // With 88200 samples in frames of 1024, 86 full frames cover 88064 and the last one carries
    // 136.
    const int count = frame->nb_samples;
    for (int i = 0; i < count; ++i) {
        // Time counts from the start of the track, not of the frame, so the sine runs on without a
        // jump between frames.
        const double t = double(tone.nextSample + i) / spec.soundSampleRate;
        const float value = float(0.5 * std::sin(2 * std::numbers::pi * spec.toneHertz * t));
        for (int channel = 0; channel < 2; ++channel)
            reinterpret_cast<float*>(frame->data[channel])[i] = value;
    }
    frame->pts = tone.nextSample;
    tone.nextSample += count;
    return avcodec_send_frame(tone.codec.get(), frame) >= 0 && drain(tone.codec.get(), format, tone.stream, packet);
}

} // namespace

// Undoes the luma to RGB scaling, then rounds to the nearest step. Luma 26 shows as red 12; 12 *
// 219 / 255 is about 10.3, giving step 1. The result is the frame number modulo 22, so frames 1
// and 23 both give 1.
int numberedFrameOf(uint8_t red)
{
    return int(std::lround(double(red) * 219 / 255 / numberedLumaStep)) % numberedSteps;
}

bool writeTestVideo(const std::filesystem::path& path, const TestVideoSpec& spec)
{
    AVFormatContext* rawFormat = nullptr;
    if (avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", path.c_str()) < 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder)
        return false;
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(encoder));
    if (!stream || !codec)
        return false;
    codec->width = spec.width;
    codec->height = spec.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = { 1, spec.framesPerSecond };
    codec->framerate = { spec.framesPerSecond, 1 };
    // At least one key frame for each second of video.
    codec->gop_size = spec.framesPerSecond;
    if (spec.noise) {
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA; // the finest quantiser: every bit of noise kept
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0
        || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0)
        return false;
    stream->time_base = codec->time_base;
    ToneTrack tone;
    if (spec.toneHertz > 0 && !openToneTrack(tone, format.get(), spec))
        return false;
    AVDictionary* options = nullptr;
    if (spec.indexFirst)
        av_dict_set(&options, "movflags", "faststart", 0);
    // The file must be open before the header can go into it; a failed open skips the header.
    const bool started = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(format.get(), &options) >= 0;
    // The muxer hands back the options it did not use, so the dictionary is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (!started)
        return false;

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    frame->format = codec->pix_fmt;
    frame->width = spec.width;
    frame->height = spec.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    // Fractions are cut off: 2 seconds at 10 frames per second give 20 pictures, 0.25 seconds give
    // 2.
    const int frames = int(spec.seconds * spec.framesPerSecond);
    // A fixed seed, carried on from frame to frame: the noise differs between pictures but is the
    // same on every run.
    uint32_t noiseState = 1;
    for (int i = 0; i < frames; ++i) {
        // The sound up to this frame's time goes first, so that the two interleave.
        while (tone.codec && tone.nextSample < tone.totalSamples
            && double(tone.nextSample) / spec.soundSampleRate <= double(i) / spec.framesPerSecond) {
            if (!writeToneFrame(tone, format.get(), packet.get(), spec))
                return false;
        }
        if (av_frame_make_writable(frame.get()) < 0)
            return false;
        // With an odd count the extra picture is blue: of 5, two are red and three blue.
        const bool red = i < frames / 2;
        // Red and blue in BT.601 limited range; numbered frames are grey.
        uint8_t y = red ? 81 : 41;
        uint8_t u = red ? 90 : 240;
        uint8_t v = red ? 240 : 110;
        if (spec.numbered) {
            y = uint8_t(16 + (i % numberedSteps) * numberedLumaStep);
            // 128 is neutral chroma, which leaves grey.
            u = v = 128;
        }
        for (int row = 0; row < spec.height; ++row) {
            // Rows are filled one by one because linesize may be wider than the picture.
            std::fill_n(frame->data[0] + row * frame->linesize[0], spec.width, y);
            if (spec.noise) {
                uint8_t* line = frame->data[0] + row * frame->linesize[0];
                for (int x = 0; x < spec.width; ++x) {
                    noiseState = noiseState * 1103515245u + 12345u;
                    // The top byte is taken because the low bits of such a generator repeat after
                    // short periods.
                    line[x] = uint8_t(noiseState >> 24);
                }
            }
            // In 4:2:0 the chroma planes have half the width and height: 32 by 24 for a 64 by 48
            // picture. Noise replaces luma only.
            if (row < spec.height / 2) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], spec.width / 2, u);
                std::fill_n(frame->data[2] + row * frame->linesize[2], spec.width / 2, v);
            }
        }
        // With the QSCALE flag the quantiser is taken from each frame, so the codec-wide setting
        // is repeated here.
        if (spec.noise)
            frame->quality = FF_QP2LAMBDA;
        frame->pts = i;
        if (avcodec_send_frame(codec.get(), frame.get()) < 0 || !drain(codec.get(), format.get(), stream, packet.get()))
            return false;
    }
    // A null frame starts the flush: the encoder gives out what it held back, and drain ends on
    // AVERROR_EOF.
    if (avcodec_send_frame(codec.get(), nullptr) < 0 || !drain(codec.get(), format.get(), stream, packet.get()))
        return false;
    if (tone.codec) {
        // The picture loop stops at the last picture's start time, so the sound that plays during
        // it is still to be written.
        while (tone.nextSample < tone.totalSamples) {
            if (!writeToneFrame(tone, format.get(), packet.get(), spec))
                return false;
        }
        if (avcodec_send_frame(tone.codec.get(), nullptr) < 0
            || !drain(tone.codec.get(), format.get(), tone.stream, packet.get()))
            return false;
    }
    // The trailer completes the MP4 index, which needs every packet to have been written.
    return av_write_trailer(format.get()) == 0;
}

} // namespace vorel::test
