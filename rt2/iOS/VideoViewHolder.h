// VideoViewHolder: plays a native video's file in the platform's player: one
// player and one full-screen controller made at the first load, a new item
// per load (the observations move to it), and the item's outcomes turned
// into the video's events.
// REQUIRES: main thread only. The video view owns the holder; the player
// (and its root view and run loop) outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class AVPlayer;
class AVPlayerItem;
class RunLoop;
class UIView;
class VideoView;
class VorelAVPlayerViewController;
class VorelNativePlayer_ios;

class VideoViewHolder {
public:
    // `player` null: no root view, so nothing is shown (items still load).
    VideoViewHolder(VideoView& videoView, VorelNativePlayer_ios* player);
    ~VideoViewHolder();
    VideoViewHolder(const VideoViewHolder&) = delete;
    VideoViewHolder& operator=(const VideoViewHolder&) = delete;

    void load(const std::string& path);
    // The four numbers are the page's and do not place the player.
    void playWithXYWidthHeight(int32_t x, int32_t y, int32_t width, int32_t height);
    void pause();
    void close();
    float getDuration() const;
    void setCurrentTime(float seconds);
    float getCurrentTime() const;
    void setVolume(float volume);
    float getVolume() const;
    // Pauses, takes the player's view away and stops observing.
    void destroy();

    void onVideoCanPlay();
    void onVideoEnded();
    void onControlDismissing();
    void onPlayStateChanged();

    AVPlayer* player() const { return m_avPlayer.get(); }
    AVPlayerItem* item() const { return m_avPlayerItem.get(); }
    VorelAVPlayerViewController& controller() { return *m_avPlayerViewControler; }
    bool isItemPlayEnd() const { return m_isItemPlayEnd; }

private:
    void setFilePath(const std::string& path);
    void addObs();
    void removeObs();
    bool isInsideGameFolders(const std::string& path) const;

    VideoView& m_videoView;
    VorelNativePlayer_ios* m_player;
    RunLoop& m_runLoop;
    std::shared_ptr<AVPlayerItem> m_avPlayerItem;
    std::unique_ptr<AVPlayer> m_avPlayer;
    std::unique_ptr<VorelAVPlayerViewController> m_avPlayerViewControler;
    bool m_isItemPlayEnd { false };
    bool m_destroyed { false };
};

} // namespace vorel
