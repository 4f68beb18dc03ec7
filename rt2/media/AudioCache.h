// AudioCache: the decoded record of one sound file, shared by every player of
// that path. A file of at most 1 MiB of PCM is decoded whole into one OpenAL
// buffer (static record); a longer one keeps only its first three 0.1 s chunks
// and is streamed from disk by each player (streamed record). Records live
// until their engine is destroyed; a failed path stays failed.
// REQUIRES: main thread only.
#pragma once

#include <AL/al.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel {

class AudioEngine;
class AudioPlayer;

class AudioCache {
public:
    enum State : int32_t { Loading = 1, Ready = 2, Failed = 3 };
    // The most PCM a static record holds.
    static constexpr int64_t maxStaticBytes = 0x100000;
    static constexpr ALuint noBuffer = ~ALuint(0);

    AudioCache(AudioEngine& engine, std::string path);
    // Deletes the OpenAL buffer. REQUIRES: the engine's context is current.
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Decodes the file (the engine's decode task): a static or streamed record
    // in state Ready, else Failed with the reason logged; then schedules the
    // load callback.
    void decode();
    // Starts waiting players, then tells each listener the outcome (canplay
    // or error). Runs from the engine's task queue.
    void loadCallback();
    // Pushes the load callback onto the engine's tasks unless one is pending.
    void scheduleLoadCallback();

    bool isStreamed() const { return chunkFrames > 0; }
    int32_t bytesPerFrame() const { return 2 * channels; }
    // Removes `player` from the waiting lists.
    void forget(AudioPlayer* player);

    AudioEngine& engine;
    bool callbackScheduled { false };
    int32_t state { Loading };
    ALenum format { AL_FORMAT_MONO16 };
    int32_t sampleRate { 0 }; // Hz
    ALuint buffer { noBuffer }; // the static record's buffer
    std::array<std::vector<uint8_t>, 3> chunks; // a streamed record's first chunks
    int32_t chunkBytes { 0 };
    int32_t chunkFrames { 0 }; // frames in 0.1 s; 0 for a static record
    std::string path;
    bool decoded { false };
    int64_t totalBytes { 0 };
    int64_t totalFrames { 0 };
    float duration { 0 }; // seconds
    double fileSampleRate { 0 };
    int32_t channels { 0 };
    std::vector<uint8_t> pcm; // the static record's PCM while OpenAL uses it directly
    int64_t pcmFilled { 0 };
    std::vector<AudioPlayer*> pendingPlays; // asked to play before the record was ready
    std::vector<AudioPlayer*> loadListeners; // wait for the outcome of the load
};

} // namespace vorel
