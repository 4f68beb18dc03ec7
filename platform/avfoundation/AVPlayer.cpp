// The player's clock: the item's time is kept as (time, clock reading) and
// advances with the run loop's clock while the player runs; the end is a
// timer on the run loop at the item's duration, set again at every change.
// An item still being probed does not run: its time waits until it is ready.
#include "platform/avfoundation/AVPlayer.h"

#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace vorel {

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item, RunLoop& runLoop)
    : m_runLoop(runLoop)
    , m_item(std::move(item))
{
    m_since = m_runLoop.clock().now();
    observeItem();
}

AVPlayer::~AVPlayer()
{
    if (m_item)
        m_item->removeStatusObserver(this);
}

bool AVPlayer::isRunning() const
{
    return m_rate > 0 && m_item && m_item->status() == AVPlayerItem::Status::ReadyToPlay;
}

double AVPlayer::currentTime() const
{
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
    reschedule();
}

void AVPlayer::pause()
{
    anchor();
    m_rate = 0;
    reschedule();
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
    reschedule();
}

void AVPlayer::reschedule()
{
    m_endTimer.reset();
    m_advancing = isRunning();
    if (!m_advancing)
        return;
    const double remaining = std::max(0.0, m_item->duration() - currentTime());
    m_endTimer = m_runLoop.scheduleTimer(remaining, 0, [this] { reachEnd(); });
}

void AVPlayer::reachEnd()
{
    m_endTimer.reset();
    m_time = m_item ? m_item->duration() : 0;
    m_since = m_runLoop.clock().now();
    m_rate = 0;
    m_advancing = false;
    if (m_item)
        NotificationCenter::defaultCenter().post(AVPlayerItem::didPlayToEndTimeNotification, m_item.get());
}

} // namespace vorel
