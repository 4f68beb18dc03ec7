// AudioEngine: the runtime context's sound on OpenAL. It decodes sound files
// into records (AudioCache, one per path), hands out players (AudioPlayer) that
// take a source from a pool of 24 while they sound, runs its task queue and
// reports what happened to each player to its NativeAudio owner once per tick
// (update). It pauses and resumes with the player and with audio-session
// interruptions: in runtime mode 1 the scripts are told and restart their own
// sounds; in modes 0 and 2 the engine restarts them where they stopped.
// REQUIRES: main thread only, except that tasks may be pushed from any thread.
#pragma once

#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel {

class AudioCache;
class AudioPlayer;
class NativeAudio;
class NativeContext;
class VorelAudioEngineSessionHandler;

// Logs an OpenAL error found after a call as "AP:<site> alError 0x<code>";
// `site` names the call site.
void logALError(int32_t site);

class AudioEngine {
public:
    static constexpr int32_t maxSources = 24;

    // Sets up the audio session and, with a device, a context with the source
    // pool on it. `context` and the owners of players outlive the engine;
    // `isApplicationActive` tells the session handler whether the application
    // is active. Without a device every play does nothing.
    AudioEngine(NativeContext& context, std::unique_ptr<AudioDevice> device, std::function<bool()> isApplicationActive);
    // Detaches every player, deletes sources and records, closes the device.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // A new, stopped player of `owner`, owned by the caller.
    std::unique_ptr<AudioPlayer> createPlayer(NativeAudio* owner);
    // The record of `path` (made and queued for decoding on first use) with
    // `player` added to its listeners; null when `player` is null.
    AudioCache* load(const std::string& path, AudioPlayer* player);
    void pause();
    void resume();
    // Once per tick: end and time-update events, the task queue (not while
    // paused), then the events reach the owners.
    void update();
    size_t memoryUsage() const;
    void onInterruption(bool began);

    // Appends a task run by the next update. Any thread.
    void pushTask(std::function<void()> task);

    bool hasDevice() const { return m_context != nullptr; }
    bool isPaused() const { return m_paused; }
    int32_t runtimeMode() const;
    // Takes the first free source of the pool; 0 when none is free.
    ALuint acquireSource();
    void freeSource(ALuint source);
    AudioCache* findCache(const std::string& path);
    void addPlaying(AudioPlayer* player) { m_playingPlayers.insert(player); }
    void removePlaying(AudioPlayer* player) { m_playingPlayers.erase(player); }
    void forgetPlayer(AudioPlayer* player);
    bool isLive(AudioPlayer* player) const { return m_allPlayers.count(player) != 0; }
    // alBufferDataStatic when the OpenAL library has it, else null.
    using BufferDataStatic = void (*)(ALuint, ALenum, ALvoid*, ALsizei, ALsizei);
    BufferDataStatic bufferDataStatic() const { return m_bufferDataStatic; }

    int32_t sourceCount() const { return m_sourceCount; }
    size_t playingCount() const { return m_playingPlayers.size(); }

private:
    struct SourceSlot {
        ALuint name { 0 };
        bool inUse { false };
    };

    void setUpSession();
    void makePool();

    bool m_paused { false };
    bool m_interruptionNotified { false };
    bool m_interrupted { false };
    NativeContext& m_runtimeContext;
    std::unordered_set<AudioPlayer*> m_allPlayers;
    std::unordered_set<AudioPlayer*> m_playingPlayers;
    std::mutex m_tasksLock;
    std::vector<std::function<void()>> m_tasks;
    bool m_sourceZeroSeen { false };
    int32_t m_sourceCount { 0 };
    SourceSlot m_sources[maxSources];
    std::unordered_map<std::string, std::unique_ptr<AudioCache>> m_caches;
    std::unique_ptr<VorelAudioEngineSessionHandler> m_sessionHandler;
    std::unique_ptr<AudioDevice> m_device;
    ALCcontext* m_context { nullptr };
    BufferDataStatic m_bufferDataStatic { nullptr };
};

} // namespace vorel
