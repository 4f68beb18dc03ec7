// VideoSound: a video's sound track played on the runtime's OpenAL output, as
// one streaming source of the context that is current when it is made (the
// audio engine's, so that the game's sounds and the video's mix on one
// device). A few short buffers are kept queued; refill() tops them up and is
// called often (the player's run-loop timer). Its time is what has reached the
// output: the start position plus the samples OpenAL has played, which is the
// clock the video's pictures follow.
// When the context is destroyed first (the engine went away), every call does
// nothing and the sound counts as ended.
// REQUIRES: main thread only. The track outlives the sound.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vorel {

class AudioFileReader;

class VideoSound {
public:
    static constexpr int32_t bufferCount = 4;

    // Null when no OpenAL context is current or the track's format has no
    // OpenAL counterpart.
    static std::unique_ptr<VideoSound> create(AudioFileReader& track);
    ~VideoSound();
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;

    // Stops, moves the track to `seconds`, queues the first buffers and plays.
    void start(double seconds);
    void pause();
    void resume();
    // Stops and drops what was queued; start() plays again.
    void stop();
    // Linear gain, 0 (silence) ... 1.
    void setGain(float gain);
    // Takes back the played buffers, queues what the track has next, and
    // restarts a source that ran dry while it should play.
    void refill();

    // Seconds into the track that have been played out.
    double time() const;
    // The track's last sample has been played (or the output is gone).
    bool hasEnded() const;

private:
    VideoSound(AudioFileReader& track, ALCcontext* context, ALenum format, int32_t channels, int32_t sampleRate);
    bool contextAlive() const;
    // Decodes into `buffer` and queues it; false when the track has nothing more.
    bool queueNext(ALuint buffer);
    void dropQueue();
    ALint sourceState() const;

    AudioFileReader& m_track;
    ALCcontext* m_context;
    ALenum m_format;
    int32_t m_channels;
    int32_t m_sampleRate;
    int32_t m_bufferFrames;
    ALuint m_source { 0 };
    ALuint m_buffers[bufferCount] {};
    std::vector<ALuint> m_freeBuffers;
    std::deque<int64_t> m_queuedFrames; // frames of each queued buffer, oldest first
    std::vector<int16_t> m_pcm;
    double m_startSeconds { 0 };
    int64_t m_playedFrames { 0 }; // of the buffers taken back since start()
    bool m_trackEnded { true };
    bool m_playing { false };
};

} // namespace vorel
