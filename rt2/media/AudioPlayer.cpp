// A player of one sound. A static record plays from its shared buffer; a
// streamed one through three buffers of the player that its streaming thread
// refills, 0.1 s at a time, while the source plays. The thread is the only
// thing off the main thread: it runs between a start and the release of the
// source, and shares with the main thread only atomics and the source (which
// OpenAL serialises).
#include "rt2/media/AudioPlayer.h"

#include "platform/audio/AudioFileReader.h"
#include "rt2/base/Log.h"
#include "rt2/media/AudioCache.h"
#include "rt2/media/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace vorel {

namespace {

// The call sites named in "AP:%d alError" lines.
enum ALSite : int32_t {
    DetachBuffer = 1,
    SetPitch = 2,
    SetGain = 3,
    SetLooping = 4,
    StopSource = 5,
    StopDetach = 6,
    ReadOffset = 7,
    RefillQueue = 8,
    SeekFill = 9,
    QueueFresh = 10,
    RewindSource = 11,
};

} // namespace

AudioPlayer::AudioPlayer(AudioEngine& owningEngine, NativeAudio* audio)
    : owner(audio)
    , engine(&owningEngine)
{
}

AudioPlayer::~AudioPlayer()
{
    // Null after detachFromEngine, which has already released everything.
    if (!engine)
        return;
    // The source goes first: this joins the streaming thread and unhooks the queue, and OpenAL
    // refuses to delete buffers still attached to a source.
    releaseSource();
    stop();
    deleteQueueBuffers();
    engine->forgetPlayer(this);
}

void AudioPlayer::detachFromEngine()
{
    releaseSource();
    stop();
    deleteQueueBuffers();
    // Cleared last, because releaseSource needs the engine to return the source to the pool. From
    // here on play does nothing.
    engine = nullptr;
}

void AudioPlayer::deleteQueueBuffers()
{
    if (!buffersGenerated)
        return;
    alDeleteBuffers(3, m_buffers);
    alGetError();
    buffersGenerated = false;
}

void AudioPlayer::play(bool resume)
{
    if (!engine || !engine->hasDevice())
        return;
    pausedByEngine = engine->isPaused();
    stopRequested = false;
    // While the engine is paused no source is taken; the player only joins the playing set, marked
    // pausedByEngine.
    if (engine->isPaused()) {
        engine->addPlaying(this);
        return;
    }
    if (!source) {
        source = engine->acquireSource();
        if (!source)
            return; // all 24 sources sound: this one stays silent
    }
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        log(LogLevel::Error, "Audio:play. Error code : %x.", unsigned(error));
    // stop drops the record, so a replay finds it again by path.
    if (!cache) {
        cache = engine->findCache(path);
        if (!cache)
            return;
    }
    if (!resume)
        engine->addPlaying(this);
    else
        seekPending = true;
    // A ready record starts at once. Otherwise the player joins pendingPlays before a callback is
    // scheduled, and a failed record gets one only if none is scheduled yet.
    if (cache->state == AudioCache::Ready) {
        start();
        return;
    }
    cache->pendingPlays.push_back(this);
    if (cache->state == AudioCache::Failed) {
        if (!cache->callbackScheduled)
            cache->scheduleLoadCallback();
    } else if (cache->state != AudioCache::Loading) {
        log(LogLevel::Error, "Audio:PlayCB Invalid state: %d", cache->state);
    }
}

// `buffer` is a reference because a refused fill deletes the name and generates another, which has
// to replace the old one in the caller's array.
bool AudioPlayer::fillQueueBuffer(ALuint& buffer, const void* bytes, int32_t size)
{
    alBufferData(buffer, cache->format, bytes, size, cache->sampleRate);
    if (alGetError() == AL_NO_ERROR)
        return true;
    alDeleteBuffers(1, &buffer);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, cache->format, bytes, size, cache->sampleRate);
    return alGetError() == AL_NO_ERROR;
}

bool AudioPlayer::start()
{
    if (!cache || cache->state != AudioCache::Ready) {
        log(LogLevel::Error, "alBuffer isn't ready for playing!");
        return false;
    }
    if (!source)
        return false;
    // A restart (after a seek, a pause or an end) replaces the last stream.
    endStreamingThread();

    alGetError();
    // Detaching empties the source's queue, so the three buffers can be filled again or a static
    // buffer attached.
    alSourcei(source, AL_BUFFER, 0);
    logALError(DetachBuffer);
    alSourcef(source, AL_PITCH, 1.0f);
    logALError(SetPitch);
    alSourcef(source, AL_GAIN, volume);
    logALError(SetGain);
    // Without looping the source reaches AL_STOPPED at its end, which is what checkFinished waits
    // for.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    logALError(SetLooping);

    int64_t startFrame = 0;
    const bool streamed = cache->isStreamed();
    if (streamed) {
        if (!buffersGenerated) {
            alGenBuffers(3, m_buffers);
            buffersGenerated = true;
        }
        // With a seek pending the pre-read chunks are the wrong part of the file. startFrame then
        // stays 0, which tells the streaming loop to fill and start the queue itself from `time`.
        // Otherwise, with chunkFrames 4410, the thread reads on from frame 13230.
        if (!seekPending) {
            if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
                log(LogLevel::Error, "Audio:alGenBuffers error code:%x", unsigned(error));
                return false;
            }
            for (int i = 0; i < 3; ++i) {
                if (!fillQueueBuffer(m_buffers[i], cache->chunks[i].data(), int32_t(cache->chunks[i].size())))
                    return false;
            }
            // Before: the thread went on at 3 chunks + 1 frame, dropping one
            // frame after the pre-read chunks; now it goes on where they end.
            startFrame = int64_t(cache->chunkFrames) * 3;
        }
        streaming = true;
    }

    {
        std::lock_guard lock(m_mutex);
        if (streamed && startFrame) {
            alSourceQueueBuffers(source, 3, m_buffers);
            logALError(QueueFresh);
            startStreamingThread(startFrame);
            alSourcePlay(source);
        } else if (streamed) {
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Buffers queued on a stopped source count as processed at once; rewinding puts it
            // back to its initial state before the thread queues new ones.
            if (state == AL_STOPPED) {
                alSourceRewind(source);
                logALError(RewindSource);
            }
            startStreamingThread(0);
        } else {
            alSourcei(source, AL_BUFFER, ALint(cache->buffer));
            if (seekPending) {
                // Cleared before the checks, so a refused position is not tried again by the next
                // start.
                seekPending = false;
                const float at = time;
                if (at - cache->duration >= -1e-7f) {
                    log(LogLevel::Error, "Audio:time >= duration, time:%.2f", double(at));
                    return false;
                }
                alSourcef(source, AL_SEC_OFFSET, at);
                if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
                    log(LogLevel::Error, "Audio:Set AL_SEC_OFFSET error code:%x", unsigned(error));
                    return false;
                }
            }
            alSourcePlay(source);
        }
    }
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        log(LogLevel::Error, "Audio:alSourcePlay error code:%x", unsigned(error));
        return false;
    }
    playing = true;
    return true;
}

// The previous thread must have been joined: assigning to a joinable std::thread ends the program.
// Both flags are reset before the new thread can read them.
void AudioPlayer::startStreamingThread(int64_t startFrame)
{
    threadDone = false;
    m_threadStop = false;
    m_thread = std::thread([this, startFrame] { streamingLoop(startFrame); });
}

// Ends only the thread. stopRequested and the record stay as they are, so a paused player can be
// started again, unlike after stop.
void AudioPlayer::endStreamingThread()
{
    if (!m_thread.joinable())
        return;
    {
        // The loop tests this flag under the same mutex just before it waits, so the notify cannot
        // fall between test and wait and be missed.
        std::lock_guard lock(m_mutex);
        m_threadStop = true;
    }
    m_condition.notify_all();
    m_thread.join();
    m_threadStop = false;
}

// Runs on the player's thread. It first gets the queue going or takes over the one start filled,
// then refills each played buffer until the file ends or it is told to stop. The record and source
// it uses stay valid because stop and releaseSource join it before letting go of them.
void AudioPlayer::streamingLoop(int64_t startFrame)
{
    currentLogThreadId();
    AudioCache& record = *cache;
    const ALuint playSource = source;
    const int32_t bytesPerFrame = record.bytesPerFrame();
    long error = 0;
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(record.path, error);
    if (!reader) {
        log(LogLevel::Error, "Audio:AP Open FAILED, Error = %ld", error);
        threadDone = true;
        return;
    }
    std::vector<int16_t> chunk(size_t(record.chunkBytes / 2));
    const double rate = record.fileSampleRate;

    if (!startFrame) {
        seekPending = false;
        const float at = time;
        // Three frames or fewer cannot usefully be shared among three buffers.
        if (at >= record.duration || rate * (record.duration - at) <= 3) {
            // Nothing worth playing is left: silence, and no end event.
            time = 0;
            threadDone = true;
            return;
        }
        const int64_t from = int64_t(double(at) * rate);
        reader->seek(from);
        // A short rest is split evenly so that no buffer is left empty: 3000 frames with
        // chunkFrames 4410 give 1000 to each.
        const int64_t frames = std::min<int64_t>((record.totalFrames - from) / 3, record.chunkFrames);
        for (ALuint& buffer : m_buffers) {
            const int64_t got = reader->read(chunk.data(), frames);
            if (!fillQueueBuffer(buffer, chunk.data(), int32_t(got * bytesPerFrame)))
                logALError(SeekFill);
        }
        alSourceQueueBuffers(playSource, 3, m_buffers);
        // On this path start has not played the source, since there was nothing in its queue until
        // now.
        alSourcePlay(playSource);
    } else {
        reader->seek(startFrame);
    }

    float marked = time;
    bool ended = false;
    while (!stopRequested && !m_threadStop) {
        ALint state = 0;
        alGetSourcei(playSource, AL_SOURCE_STATE, &state);
        // A source that is not playing yet is left alone and looked at again in the next round.
        if (state == AL_PLAYING) {
            ALint processed = 0;
            alGetSourcei(playSource, AL_BUFFERS_PROCESSED, &processed);
            for (; processed > 0 && !ended; --processed) {
                // The exchange reads and clears in one step, so a seek requested at the same
                // moment is kept for the next buffer. The new position is heard only after the
                // buffers still queued have played.
                if (seekPending.exchange(false)) {
                    const float at = time;
                    if (at >= record.duration) {
                        time = 0;
                        ended = true;
                        break;
                    }
                    reader->seek(int64_t(double(at) * rate));
                } else {
                    // Without a seek, a played buffer moves the time on by 0.1 s, capped at the
                    // end: 1.95 becomes 2.0 in a 2.0 s sound.
                    const float now = std::min(time + 0.1f, record.duration);
                    time = now;
                    // Counting from 0, the steps to 0.1, 0.2 and 0.3 pass quietly and 0.4 marks an
                    // update as due. The absolute difference lets a jump backwards count too.
                    if (std::fabs(now - marked) > 0.3f) {
                        marked = now;
                        timeUpdateDue = true;
                    }
                }
                // Read before unqueueing, so that at the end of the file the queue is left
                // untouched.
                const int64_t got = reader->read(chunk.data(), record.chunkFrames);
                if (!got) {
                    ended = true; // end of file: the source plays what is queued and stops
                    break;
                }
                ALuint buffer = 0;
                alSourceUnqueueBuffers(playSource, 1, &buffer);
                alBufferData(buffer, record.format, chunk.data(), ALsizei(got * bytesPerFrame), record.sampleRate);
                alSourceQueueBuffers(playSource, 1, &buffer);
                logALError(RefillQueue);
            }
        }
        std::unique_lock lock(m_mutex);
        if (ended || stopRequested || m_threadStop)
            break;
        // 75 ms is shorter than one 0.1 s chunk, so a played buffer is refilled while the others
        // still sound. An early wake-up only repeats the round.
        m_condition.wait_for(lock, std::chrono::milliseconds(75));
    }
    threadDone = true;
}

void AudioPlayer::stop()
{
    // The flag starts true and only play clears it, so a stop before the first play, or a second
    // stop, does nothing.
    if (stopRequested)
        return;
    {
        std::lock_guard lock(m_mutex);
        stopRequested = true;
    }
    m_condition.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // The source is silenced but still held; releaseSource is what returns it to the pool.
    if (source) {
        alSourceStop(source);
        logALError(StopSource);
        alSourcei(source, AL_BUFFER, 0);
        logALError(StopDetach);
    }
    if (cache)
        cache->forget(this);
    cache = nullptr;
    playing = false;
}

void AudioPlayer::releaseSource()
{
    if (!source)
        return;
    // The stream feeds this source: it ends before the source is shared again.
    endStreamingThread();
    // Drops any older error, so the check below reports only the looping call.
    alGetError();
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        log(LogLevel::Error, "Audio:audio id = %p, error = %x", static_cast<void*>(this), unsigned(error));
    // Stopped first, because OpenAL refuses to change the buffer of a playing source.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alGetError();
    if (engine)
        engine->freeSource(source);
    source = 0;
}

void AudioPlayer::pause(bool keep)
{
    pausedByEngine = keep;
    if (source && cache && cache->decoded) {
        // Read before the release: a static sound's position lives in the source and is lost with
        // it.
        time = currentTime();
        releaseSource();
    }
    if (!keep && engine)
        engine->removePlaying(this);
}

float AudioPlayer::currentTime()
{
    // For a queue, OpenAL counts the offset from the first queued buffer, not from the start of
    // the file, so a streamed sound reports the time its loop keeps.
    if (playing && source && cache && !cache->isStreamed()) {
        ALfloat offset = 0;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        logALError(ReadOffset);
        return offset;
    }
    return time;
}

bool AudioPlayer::setTime(float seconds)
{
    if (seconds < 0)
        seconds = 0;
    if (!playing) {
        time = seconds;
        // A start from 0 needs no seek, which lets a stream use its pre-read chunks.
        if (seconds > 1e-7f)
            seekPending = true;
        return false;
    }
    if (std::fabs(seconds - time) > 1e-7f) {
        time = seconds;
        seekPending = true;
    }
    // Storing the time is enough here: the streaming loop picks the seek up at its next played
    // buffer, and a player without a source applies it when it starts.
    if (!cache || cache->isStreamed() || !source)
        return true;
    if (seconds > cache->duration) {
        log(LogLevel::Error, "Audio:AP time > duration, time:%.2f", double(seconds));
        alSourcef(source, AL_SEC_OFFSET, cache->duration);
        alGetError();
        return false;
    }
    alSourcef(source, AL_SEC_OFFSET, seconds);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        log(LogLevel::Error, "Audio:AP Set AL_SEC_OFFSET error code:%x", unsigned(error));
        return false;
    }
    return true;
}

bool AudioPlayer::checkFinished()
{
    if (!source)
        return true;
    // Holds a source but has not started, for instance while its record loads: not an end.
    if (!playing)
        return false;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED)
        return false;
    // Clearing this makes the end count once; the next call returns false while the source is
    // still held.
    playing = false;
    time = 0;
    return true;
}

void AudioPlayer::setVolume(float value)
{
    volume = value;
    // Otherwise the stored value is enough, since start sets the gain from it.
    if (source && playing) {
        alSourcef(source, AL_GAIN, value);
        logALError(SetGain);
    }
}

} // namespace vorel
