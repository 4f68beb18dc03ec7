// The platform's player driven for one native video. Only files inside the
// game's folders (the data folder and the bundle) are opened: a path that
// points elsewhere, also through "..", loads as a failed item, so that the
// script sees "error". Pinned by
// NativeVideoTest.FilesThatCannotPlayReportError. A video's sound plays in the
// audio engine's context, so opening a video starts the engine.
#include "rt2/iOS/VideoViewHolder.h"

#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/MPMusicPlayerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIView.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/iOS/NativeVideo.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VideoView.h"
#include "rt2/iOS/VorelAVPlayerViewController.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/media/AudioMediaSystem.h"
#include "rt2/resources/FileOperations.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vorel {

namespace {

// Seek positions are counted in thousandths of a second, so a seek cannot land more finely than
// one millisecond.
constexpr int32_t seekTimescale = 1000;

// `path` must already be resolved; only the folder is resolved here. With the folder /game/data,
// /game/data/a/b.mp4 becomes a/b.mp4 and passes, while /game/database/x.mp4 becomes
// ../database/x.mp4 and is refused, which a plain prefix comparison would let through. The folder
// itself gives "." and is refused too. An empty folder or one that cannot be resolved contains
// nothing.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    const auto resolvedFolder = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const auto relative = path.lexically_relative(resolvedFolder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

RunLoop& runLoopOf(VorelNativePlayer_ios* player)
{
    return player ? player->platform().runLoop() : RunLoop::main();
}

} // namespace

VideoViewHolder::VideoViewHolder(VideoView& videoView, VorelNativePlayer_ios* player)
    : m_videoView(videoView)
    , m_player(player)
    , m_runLoop(runLoopOf(player))
    , m_avPlayerViewControler(std::make_unique<VorelAVPlayerViewController>(*this))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// The observers capture `this`, so none may outlive the holder. destroy() has normally removed
// them by now; this covers a holder deleted without it.
VideoViewHolder::~VideoViewHolder()
{
    removeObs();
}

void VideoViewHolder::load(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    setFilePath(path);
}

// Resolves links and ".." before comparing, so the test is on where the path really leads.
// weakly_canonical accepts a path whose last parts do not exist, so a missing file inside a folder
// still passes here and is left to the item to report. Without a player or its paths, the resource
// path is the one folder that counts.
bool VideoViewHolder::isInsideGameFolders(const std::string& path) const
{
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error || path.empty())
        return false;
    std::vector<std::filesystem::path> folders { getResourcePath() };
    if (m_player && m_player->paths()) {
        folders.push_back(m_player->paths()->data());
        folders.push_back(m_player->paths()->bundle());
    }
    for (const auto& folder : folders) {
        if (isInside(resolved, folder))
            return true;
    }
    return false;
}

void VideoViewHolder::setFilePath(const std::string& path)
{
    // This must come before m_avPlayerItem is replaced: removeObs() works on the current item, and
    // the old one would otherwise keep reporting to this holder.
    removeObs();
    std::string allowed = path;
    if (!isInsideGameFolders(path)) {
        log(LogLevel::Error, "NativeVideo: %s is not a file of the game; not opened", path.c_str());
        allowed.clear();
    }
    if (currentNativeContext)
        AudioMediaSystem::startEngineOf(*currentNativeContext);
    m_avPlayerItem = AVPlayerItem::createWithPath(allowed, m_runLoop);
    addObs();
    if (m_avPlayer) {
        m_avPlayer->replaceCurrentItemWithPlayerItem(m_avPlayerItem);
        return;
    }
    m_avPlayer = std::make_unique<AVPlayer>(m_avPlayerItem, m_runLoop);
    m_avPlayer->setAllowsExternalPlayback(false);
    VorelAVPlayerViewController& controller = *m_avPlayerViewControler;
    controller.setPlayer(m_avPlayer.get());
    controller.setShowsPlaybackControls(true);
    controller.setUpdatesNowPlayingInfoCenter(false);
    controller.setVideoGravity("AVLayerVideoGravityResizeAspect");
    // Reached in the first load only, as later loads return above; without a root view the player
    // exists but its view is placed nowhere.
    if (UIView* rootView = m_player ? m_player->platform().rootView() : nullptr) {
        controller.view().setFrame(rootView->bounds());
        rootView->insertSubviewAtIndex(&controller.view(), 0); // behind the game
    }
}

// Watches the current item only: the notifications are filtered by `item`, so another video's end
// does not arrive here. Each call needs a removeObs() before the item changes.
void VideoViewHolder::addObs()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    AVPlayerItem* item = m_avPlayerItem.get();
    center.addObserver(this, AVPlayerItem::didPlayToEndTimeNotification, item, [this](auto&&) { onVideoEnded(); });
    center.addObserver(
        this, AVPlayerItem::failedToPlayToEndTimeNotification, item, [this](auto&&) { onPlayStateChanged(); });
    // The raw `item` pointer is enough, since the observer is removed before the holder lets go of
    // the item; a shared pointer kept in the item's own observer would keep the item alive.
    item->addStatusObserver(this, [this, item](AVPlayerItem::Status status) {
        if (status == AVPlayerItem::Status::ReadyToPlay) {
            onVideoCanPlay();
        } else if (status == AVPlayerItem::Status::Failed) {
            log(LogLevel::Error, "NativeVideo: %s", item->error().c_str());
            onPlayStateChanged();
        }
    });
}

void VideoViewHolder::removeObs()
{
    // No item means that nothing was ever loaded, hence nothing observed. The item is kept after
    // the removal, so getDuration() still answers after destroy().
    if (!m_avPlayerItem)
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, AVPlayerItem::didPlayToEndTimeNotification);
    center.removeObserver(this, AVPlayerItem::failedToPlayToEndTimeNotification);
    m_avPlayerItem->removeStatusObserver(this);
}

void VideoViewHolder::playWithXYWidthHeight(int32_t, int32_t, int32_t, int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_avPlayer)
        return;
    // The flag is set both by the item's end and by the user closing the player, so playing after
    // either starts again from 0. After a mere pause() the flag is clear and playback goes on
    // where it stood.
    if (m_isItemPlayEnd) {
        m_avPlayer->seekToTime(0, seekTimescale);
        m_isItemPlayEnd = false;
    }
    if (UIView* rootView = m_player ? m_player->platform().rootView() : nullptr) {
        m_avPlayerViewControler->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
        // Presented over the topmost ancestor of the root view rather than the root view itself.
        // Without a root view the item still plays, unseen.
        m_avPlayerViewControler->presentOver(*rootView->rootAncestor(), true);
    }
    m_avPlayer->play();
}

void VideoViewHolder::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_avPlayer)
        m_avPlayer->pause();
}

// Only pauses: the item, the position and the observers stay, so a later play resumes. Taking the
// player down is destroy()'s work.
void VideoViewHolder::close()
{
    VOREL_ASSERT_MAIN_THREAD();
    pause();
}

float VideoViewHolder::getDuration() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_avPlayerItem ? float(m_avPlayerItem->duration()) : 0;
}

void VideoViewHolder::setCurrentTime(float seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_avPlayer)
        m_avPlayer->seekToTime(seconds, seekTimescale);
}

float VideoViewHolder::getCurrentTime() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_avPlayer ? float(m_avPlayer->currentTime()) : 0;
}

// The volume is that of the application's music player, not of m_avPlayer, so it can be set before
// a load and is shared by all videos.
void VideoViewHolder::setVolume(float volume)
{
    VOREL_ASSERT_MAIN_THREAD();
    MPMusicPlayerController::applicationMusicPlayer().setVolume(volume);
}

float VideoViewHolder::getVolume() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return MPMusicPlayerController::applicationMusicPlayer().volume();
}

void VideoViewHolder::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The video is going away: taking the player off the screen is no event.
    m_destroyed = true;
    pause();
    m_avPlayerViewControler->view().removeFromSuperview();
    m_avPlayerViewControler->dismiss(false);
    removeObs();
}

void VideoViewHolder::onVideoCanPlay()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_videoView.video().onCanPlay();
}

void VideoViewHolder::onVideoEnded()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_avPlayer)
        return;
    // Marked before the event is sent, so that a handler that plays again at once rewinds, and a
    // dismissal after the end sends no second Ended.
    m_isItemPlayEnd = true;
    m_videoView.video().dispatchEvent(NativeVideo::Event::Ended);
}

// The user closing the player counts as the video's end. Nothing is sent if the end was already
// reported, if destroy() is the cause, or before the first load.
void VideoViewHolder::onControlDismissing()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_destroyed || m_isItemPlayEnd || !m_avPlayer)
        return;
    m_isItemPlayEnd = true;
    m_videoView.video().dispatchEvent(NativeVideo::Event::Ended);
}

// Despite its name, this handles failures only: an item that failed to load and one that broke off
// while playing both become Error. A failure reported before the player exists sends nothing.
void VideoViewHolder::onPlayStateChanged()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_avPlayer)
        m_videoView.video().dispatchEvent(NativeVideo::Event::Error);
}

} // namespace vorel
