// AVPlayer: plays one item at a time, while it plays (rate 1) an item that is
// ready to play. An item with a sound track plays it on the runtime's OpenAL
// output (the context current when play starts) and its time is the sound's:
// the pictures follow what has been heard. Without a sound track, without an
// output, or once the track is over, the time runs on the run loop's clock. At
// the item's duration it stops and posts the item's did-play-to-end
// notification. The sound's gain is the player's volume (0 when muted) times
// the application music player's volume. When the application enters the
// background (the game pauses) a playing player pauses, and plays on when it
// comes back to the foreground.
// REQUIRES: used on the run loop's thread; the run loop outlives the player.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <memory>

namespace vorel {

class AVPlayerItem;
class VideoSound;

class AVPlayer {
public:
    AVPlayer(std::shared_ptr<AVPlayerItem> item, RunLoop& runLoop);
    ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    AVPlayerItem* currentItem() const { return m_item.get(); }
    // The new item starts at time 0; the rate is kept.
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);

    void play();
    void pause();
    float rate() const { return m_rate; }
    // Seconds into the item.
    double currentTime() const;
    // Moves to `seconds` (clamped to the item), in steps of 1 / timescale.
    void seekToTime(double seconds, int32_t timescale);

    float volume() const { return m_volume; }
    // Clamped to 0 ... 1; NaN is ignored.
    void setVolume(float volume);
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);

    bool allowsExternalPlayback() const { return m_allowsExternalPlayback; }
    void setAllowsExternalPlayback(bool allows) { m_allowsExternalPlayback = allows; }

private:
    bool isRunning() const;
    void observeItem();
    // Takes the time reached so far as the new starting point, before a change.
    void anchor();
    // After a change: whether time advances from now on, and the end timer.
    void reschedule();
    void reachEnd();
    // The sound's timer: keeps its buffers full, follows the volume, and ends
    // the play (or hands the time to the clock) when the track is over.
    void soundTick();
    void applyGain();
    void dropSound();
    void enterBackground();
    void enterForeground();

    RunLoop& m_runLoop;
    std::shared_ptr<AVPlayerItem> m_item;
    float m_rate { 0 };
    double m_time { 0 }; // item time at m_since
    double m_since { 0 }; // clock time when m_time was taken
    bool m_advancing { false }; // whether the time advances since m_since
    bool m_allowsExternalPlayback { true };
    float m_volume { 1 };
    bool m_muted { false };
    bool m_resumeInForeground { false };
    std::unique_ptr<RunLoop::Timer> m_endTimer;
    std::unique_ptr<VideoSound> m_sound; // of the current item's track, made at its first play
    bool m_soundClock { false }; // whether the time is the sound's
    bool m_soundFromTime { true }; // the sound must start again at m_time
    std::unique_ptr<RunLoop::Timer> m_soundTimer;
};

} // namespace vorel
