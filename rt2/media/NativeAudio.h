// NativeAudio: the script-visible sound object ("NativeAudio" on vorel_native).
// It owns one AudioPlayer at a time, keeps what the script sees (playing,
// autoplay, loop, volume and position set before loading) and turns the
// engine's outcomes into calls of named methods ("onCanplay" ... "onSeeked") on
// the callback object the script hands over.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class AudioEngine;
class AudioPlayer;

class NativeAudio final : public CoreObject {
public:
    enum Event : int32_t {
        Canplay = 0,
        End = 1,
        Error = 2,
        TimeUpdate = 3,
        Play = 4,
        Pause = 5,
        Stop = 6,
        Waiting = 7,
        Seeking = 8,
        Seeked = 9,
    };
    enum State : int32_t { NotLoaded = 0, Ready = 2, LoadError = 3 };

    static ObjectRef<NativeAudio> create();
    ~NativeAudio() override;

    // The callback method name of `event`; null outside the table.
    static const char* eventMethodName(int32_t event);

    // Plays `url` (a local path; in runtime mode 2 a URL of a mounted package
    // is extracted to disk first). The outcome arrives as "onCanplay" or
    // "onError" on a later tick.
    void load(const std::string& url);
    void play();
    // True when it was playing (and "onPause" was sent).
    bool pause();
    void stop();
    void destroy();
    void onLoadError();
    void setCallbackObject(CoreObject* callback) { m_callback.assign(callback); }
    void onSetTimeCallback(bool on) { m_timeCallbacks += on ? 1 : -1; }
    void setCurrentTime(float seconds);
    // Engine outcomes and this object's own events, for the current player only.
    void dispatch(AudioPlayer* player, int32_t event);

    float duration() const;
    float currentTime() const;
    float volume() const;
    void setVolume(float volume);
    bool autoplay() const { return m_autoplay; }
    void setAutoplay(bool on) { m_autoplay = on; }
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    bool paused() const { return !m_playing; }

    AudioPlayer* player() const { return m_player.get(); }
    int32_t state() const { return m_state; }

private:
    NativeAudio() = default;
    // Starts once the record is ready (canplay with a queued play, a loop's end).
    void startAfterLoad();
    void destroyPlayer();

    ScriptRef<CoreObject> m_callback;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_playRequested { false };
    bool m_autoplay { false };
    bool m_loop { false };
    bool m_playing { false };
    int32_t m_state { NotLoaded };
    float m_pendingTime { 0 };
    float m_pendingVolume { -1 };
    int32_t m_timeCallbacks { 0 };
};

} // namespace vorel
