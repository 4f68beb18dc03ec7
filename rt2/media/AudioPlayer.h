// AudioPlayer: one playback of a sound file for its NativeAudio owner. It holds
// an OpenAL source from the engine's pool while it sounds; a static record is
// played from the record's buffer, a streamed one through three queued
// buffers that a thread of the player refills from the file.
//
// Threads: everything runs on the main thread except the streaming loop. The
// flags and the time the loop shares are atomic; the loop runs only while the
// player holds its source, and is joined before the source goes back to the
// pool and before the player goes.
#pragma once

#include <AL/al.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace vorel {

class AudioCache;
class AudioEngine;
class NativeAudio;

class AudioPlayer {
public:
    // Made by AudioEngine::createPlayer. `owner` outlives the player.
    AudioPlayer(AudioEngine& engine, NativeAudio* owner);
    // Releases the source, stops, deletes the queue buffers and leaves the engine.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts (or, with `resume`, restarts at the saved time) when a source is
    // free; waits for the record when it is still loading.
    void play(bool resume);
    // Keeps the time and gives the source back; `keep`: the engine paused it
    // and will restart it.
    void pause(bool keep);
    // Ends the streaming thread, stops the source and forgets the record. Once
    // per play.
    void stop();
    float currentTime();
    // False when the owner has to keep the time itself (not playing) or the
    // position could not be set.
    bool setTime(float seconds);
    // True when the player holds no source, or when it was playing and its
    // source has stopped (the time then goes back to 0).
    bool checkFinished();

    // Plays on the held source from the record (the record is ready).
    bool start();
    // Stops the source and gives it back to the pool.
    void releaseSource();
    // The engine is going: release everything of it and forget it.
    void detachFromEngine();
    void setVolume(float volume);

    AudioCache* cache { nullptr };
    float volume { 1.0f };
    std::atomic<bool> stopRequested { true };
    bool playing { false };
    bool pausedByEngine { false };
    std::atomic<bool> timeUpdateDue { false };
    bool streaming { false };
    std::atomic<bool> seekPending { false };
    std::atomic<bool> threadDone { false };
    bool buffersGenerated { false };
    ALuint source { 0 };
    std::atomic<float> time { 0 };
    std::string path;
    NativeAudio* owner;
    AudioEngine* engine;

private:
    void startStreamingThread(int64_t startFrame);
    // Ends the streaming thread, if any, and waits for it.
    void endStreamingThread();
    void streamingLoop(int64_t startFrame);
    void deleteQueueBuffers();
    // Fills `buffer` with `bytes`; regenerates it once when OpenAL refuses.
    bool fillQueueBuffer(ALuint& buffer, const void* bytes, int32_t size);

    ALuint m_buffers[3] {};
    std::thread m_thread;
    std::atomic<bool> m_threadStop { false };
    std::condition_variable m_condition;
    std::mutex m_mutex;
};

} // namespace vorel
