// The player's clock: the item's time is kept as (time, clock reading) and,
// while the player runs, is the sound's position when the item's sound track
// plays, else advances with the run loop's clock. Without sound the end is a
// timer on the run loop at the item's duration, set again at every change;
// with sound, the sound's timer ends the play when the sound reaches the
// duration. An item still being probed does not run: its time waits until it
// is ready.
#include "platform/avfoundation/AVPlayer.h"

#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/MPMusicPlayerController.h"
#include "platform/avfoundation/VideoSound.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// How often the sound's buffers are topped up; well inside what they hold.
constexpr double soundTickSeconds = 0.05;

} // namespace

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item, RunLoop& runLoop)
    : m_runLoop(runLoop)
    , m_item(std::move(item))
{
    m_since = m_runLoop.clock().now();
    observeItem();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(
        this, UIApplication::didEnterBackgroundNotification, nullptr, [this](const auto&) { enterBackground(); });
    center.addObserver(
        this, UIApplication::willEnterForegroundNotification, nullptr, [this](const auto&) { enterForeground(); });
}

AVPlayer::~AVPlayer()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    dropSound();
    if (m_item)
        m_item->removeStatusObserver(this);
}

bool AVPlayer::isRunning() const
{
    return m_rate > 0 && m_item && m_item->status() == AVPlayerItem::Status::ReadyToPlay;
}

double AVPlayer::currentTime() const
{
    if (m_soundClock && m_sound && m_item)
        return std::min(m_sound->time(), m_item->duration());
    if (!m_advancing || !m_item)
        return m_time;
    const double elapsed = std::max(0.0, m_runLoop.clock().now() - m_since);
    return std::min(m_time + elapsed, m_item->duration());
}

void AVPlayer::anchor()
{
    m_time = currentTime();
    m_since = m_runLoop.clock().now();
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    dropSound();
    if (m_item)
        m_item->removeStatusObserver(this);
    m_item = std::move(item);
    m_time = 0;
    m_since = m_runLoop.clock().now();
    observeItem();
    reschedule();
}

void AVPlayer::observeItem()
{
    if (!m_item)
        return;
    m_item->addStatusObserver(this, [this](AVPlayerItem::Status) {
        anchor();
        reschedule();
    });
}

void AVPlayer::play()
{
    anchor();
    m_rate = 1;
    m_resumeInForeground = false;
    reschedule();
}

void AVPlayer::pause()
{
    anchor();
    m_rate = 0;
    m_resumeInForeground = false;
    reschedule();
}

void AVPlayer::setVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_volume = std::clamp(volume, 0.f, 1.f);
    applyGain();
}

void AVPlayer::setMuted(bool muted)
{
    m_muted = muted;
    applyGain();
}

void AVPlayer::applyGain()
{
    if (m_sound)
        m_sound->setGain(m_muted ? 0 : m_volume * MPMusicPlayerController::applicationMusicPlayer().volume());
}

void AVPlayer::dropSound()
{
    m_soundTimer.reset();
    m_sound.reset();
    m_soundClock = false;
    m_soundFromTime = true;
}

void AVPlayer::enterBackground()
{
    if (m_rate <= 0)
        return;
    pause();
    m_resumeInForeground = true;
}

void AVPlayer::enterForeground()
{
    if (m_resumeInForeground)
        play();
}

void AVPlayer::seekToTime(double seconds, int32_t timescale)
{
    if (!std::isfinite(seconds))
        return;
    if (timescale > 0)
        seconds = std::round(seconds * timescale) / timescale;
    const double end = m_item && m_item->status() == AVPlayerItem::Status::ReadyToPlay ? m_item->duration() : 0;
    m_time = std::clamp(seconds, 0.0, end);
    m_since = m_runLoop.clock().now();
    m_soundClock = false;
    m_soundFromTime = true;
    reschedule();
}

void AVPlayer::reschedule()
{
    m_endTimer.reset();
    m_soundTimer.reset();
    m_soundClock = false;
    m_advancing = isRunning();
    if (!m_advancing) {
        if (m_sound)
            m_sound->pause();
        return;
    }
    if (!m_sound && m_item->soundTrack())
        m_sound = VideoSound::create(*m_item->soundTrack());
    if (m_sound) {
        if (m_soundFromTime)
            m_sound->start(m_time);
        else
            m_sound->resume();
        m_soundFromTime = false;
        applyGain();
        if (!m_sound->hasEnded()) {
            m_soundClock = true;
            m_soundTimer = m_runLoop.scheduleTimer(soundTickSeconds, soundTickSeconds, [this] { soundTick(); });
            return;
        }
    }
    const double remaining = std::max(0.0, m_item->duration() - currentTime());
    m_endTimer = m_runLoop.scheduleTimer(remaining, 0, [this] { reachEnd(); });
}

void AVPlayer::soundTick()
{
    m_sound->refill();
    applyGain();
    const double duration = m_item->duration();
    const double heard = m_sound->time();
    if (heard >= duration) {
        reachEnd();
        return;
    }
    if (!m_sound->hasEnded())
        return;
    // The track is shorter than the pictures (or the output went away): the
    // clock takes over from where the sound stopped.
    m_time = heard;
    m_since = m_runLoop.clock().now();
    reschedule();
}

void AVPlayer::reachEnd()
{
    m_endTimer.reset();
    m_soundTimer.reset();
    m_soundClock = false;
    m_soundFromTime = true;
    if (m_sound)
        m_sound->stop();
    m_time = m_item ? m_item->duration() : 0;
    m_since = m_runLoop.clock().now();
    m_rate = 0;
    m_advancing = false;
    if (m_item)
        NotificationCenter::defaultCenter().post(AVPlayerItem::didPlayToEndTimeNotification, m_item.get());
}

} // namespace vorel
