// AVPlayer: plays one item at a time. Its time runs on the run loop's clock
// while it plays (rate 1) and an item that is ready to play; at the item's
// duration it stops and posts the item's did-play-to-end notification.
// No sound track is played.
// REQUIRES: used on the run loop's thread; the run loop outlives the player.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <memory>

namespace vorel {

class AVPlayerItem;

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

    RunLoop& m_runLoop;
    std::shared_ptr<AVPlayerItem> m_item;
    float m_rate { 0 };
    double m_time { 0 }; // item time at m_since
    double m_since { 0 }; // clock time when m_time was taken
    bool m_advancing { false }; // whether the time advances since m_since
    bool m_allowsExternalPlayback { true };
    std::unique_ptr<RunLoop::Timer> m_endTimer;
};

} // namespace vorel
