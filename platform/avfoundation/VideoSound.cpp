// Streaming the track: buffers of a tenth of a second, four of them queued,
// so that the timer that refills them can be late by a quarter of a second
// before the sound runs dry. Each call makes the sound's context current for
// its duration: the audio engine clears the current context while the game is
// paused, and a paused video must still be able to pause its source.
#include "platform/avfoundation/VideoSound.h"

#include "platform/audio/AudioFileReader.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace vorel {

namespace {

// The sound's context current for one call, the previous one put back after.
class ContextScope {
public:
    explicit ContextScope(ALCcontext* context)
        : m_previous(alcGetCurrentContext())
        , m_switched(m_previous != context)
    {
        if (m_switched)
            alcMakeContextCurrent(context);
    }
    ~ContextScope()
    {
        if (m_switched)
            alcMakeContextCurrent(m_previous);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* m_previous;
    bool m_switched;
};

// The OpenAL format of interleaved 16-bit frames of `channels`; 0 when none.
ALenum formatFor(int32_t channels)
{
    switch (channels) {
    case 1:
        return AL_FORMAT_MONO16;
    case 2:
        return AL_FORMAT_STEREO16;
    case 4:
        return alGetEnumValue("AL_FORMAT_QUAD16");
    case 6:
        return alGetEnumValue("AL_FORMAT_51CHN16");
    case 7:
        return alGetEnumValue("AL_FORMAT_61CHN16");
    case 8:
        return alGetEnumValue("AL_FORMAT_71CHN16");
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<VideoSound> VideoSound::create(AudioFileReader& track)
{
    VOREL_ASSERT_MAIN_THREAD();
    ALCcontext* context = alcGetCurrentContext();
    if (!context)
        return nullptr;
    const AudioFileFormat format = track.fileDataFormat();
    const ALenum alFormat = formatFor(format.channels);
    const auto sampleRate = int32_t(format.sampleRate);
    if (alFormat == 0 || alFormat == -1 || sampleRate <= 0) {
        log(LogLevel::Error, "Video: a sound track of %d channels at %d Hz cannot be played", int(format.channels),
            int(sampleRate));
        return nullptr;
    }
    std::unique_ptr<VideoSound> sound(new VideoSound(track, context, alFormat, format.channels, sampleRate));
    if (!sound->m_source)
        return nullptr;
    return sound;
}

VideoSound::VideoSound(AudioFileReader& track, ALCcontext* context, ALenum format, int32_t channels, int32_t sampleRate)
    : m_track(track)
    , m_context(context)
    , m_format(format)
    , m_channels(channels)
    , m_sampleRate(sampleRate)
    , m_bufferFrames(std::max(256, sampleRate / 10))
{
    VOREL_ASSERT_MAIN_THREAD();
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        log(LogLevel::Error, "Video: no OpenAL source is left for the sound track");
        return;
    }
    alGenBuffers(bufferCount, m_buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        m_source = 0;
        log(LogLevel::Error, "Video: no OpenAL buffers for the sound track");
        return;
    }
    m_freeBuffers.assign(std::begin(m_buffers), std::end(m_buffers));
    // The track's channels go to the speakers as they are, not placed in space.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
        alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    m_pcm.resize(size_t(m_bufferFrames) * size_t(m_channels));
}

VideoSound::~VideoSound()
{
    if (!m_source || !contextAlive())
        return; // the context took its sources and buffers with it
    ContextScope scope(m_context);
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(bufferCount, m_buffers);
    alGetError();
}

bool VideoSound::contextAlive() const
{
    // OpenAL Soft checks the handle against its live contexts.
    return alcGetContextsDevice(m_context) != nullptr;
}

ALint VideoSound::sourceState() const
{
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

void VideoSound::dropQueue()
{
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0); // unqueues every buffer of a stopped source
    m_freeBuffers.assign(std::begin(m_buffers), std::end(m_buffers));
    m_queuedFrames.clear();
}

bool VideoSound::queueNext(ALuint buffer)
{
    if (m_trackEnded)
        return false;
    const int64_t frames = m_track.read(m_pcm.data(), m_bufferFrames);
    if (frames < m_bufferFrames)
        m_trackEnded = true;
    if (frames <= 0)
        return false;
    alBufferData(buffer, m_format, m_pcm.data(), ALsizei(frames * m_channels * ALsizei(sizeof(int16_t))), m_sampleRate);
    alSourceQueueBuffers(m_source, 1, &buffer);
    m_queuedFrames.push_back(frames);
    return true;
}

void VideoSound::start(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!contextAlive())
        return;
    ContextScope scope(m_context);
    dropQueue();
    m_startSeconds = std::max(0.0, seconds);
    m_playedFrames = 0;
    m_trackEnded = !m_track.seek(int64_t(std::llround(m_startSeconds * m_sampleRate)));
    m_playing = true;
    refill();
}

void VideoSound::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_playing = false;
    if (!contextAlive())
        return;
    ContextScope scope(m_context);
    if (sourceState() == AL_PLAYING)
        alSourcePause(m_source);
}

void VideoSound::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_playing = true;
    refill();
}

void VideoSound::stop()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_playing = false;
    if (!contextAlive())
        return;
    ContextScope scope(m_context);
    dropQueue();
    m_trackEnded = true;
}

void VideoSound::setGain(float gain)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!contextAlive() || !std::isfinite(gain))
        return;
    ContextScope scope(m_context);
    alSourcef(m_source, AL_GAIN, std::clamp(gain, 0.f, 1.f));
}

void VideoSound::refill()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!contextAlive())
        return;
    ContextScope scope(m_context);
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !m_queuedFrames.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_playedFrames += m_queuedFrames.front();
        m_queuedFrames.pop_front();
        m_freeBuffers.push_back(buffer);
    }
    while (!m_freeBuffers.empty() && queueNext(m_freeBuffers.back()))
        m_freeBuffers.pop_back();
    if (!m_playing || m_queuedFrames.empty())
        return;
    // Paused, never started, or run dry because the refill came late.
    if (sourceState() != AL_PLAYING)
        alSourcePlay(m_source);
    alGetError();
}

double VideoSound::time() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!contextAlive())
        return m_startSeconds + double(m_playedFrames) / m_sampleRate;
    ContextScope scope(m_context);
    // A source that plays counts from the start of its whole queue (buffers
    // played but not yet taken back included); a stopped one has played all
    // that it took back as processed.
    const ALint state = sourceState();
    int64_t played = m_playedFrames;
    if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint offset = 0;
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
        played += std::max(0, offset);
    } else {
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        const auto counted = std::min(size_t(std::max(0, processed)), m_queuedFrames.size());
        played = std::accumulate(m_queuedFrames.begin(), m_queuedFrames.begin() + std::ptrdiff_t(counted), played);
    }
    return m_startSeconds + double(played) / m_sampleRate;
}

bool VideoSound::hasEnded() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!contextAlive())
        return true;
    if (!m_trackEnded)
        return false;
    ContextScope scope(m_context);
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    return size_t(std::max(0, processed)) >= m_queuedFrames.size() && sourceState() != AL_PLAYING
        && sourceState() != AL_PAUSED;
}

} // namespace vorel
