// The frame loop's driver. The display link may be replaced from inside its own
// call (a reload stops and restarts the loop): DisplayLink runs a copy of its
// callback and touches nothing of itself afterwards, so dropping it there is safe.
#include "rt2/iOS/VorelRenderTicker.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/quartzcore/DisplayLink.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"

#include <algorithm>

namespace vorel {

VorelRenderTicker::VorelRenderTicker(PlayerPlatform& platform)
    : m_platform(platform)
    , m_isAppActive(platform.isApplicationActive())
{
    VOREL_ASSERT_MAIN_THREAD();
    NotificationCenter& center = m_platform.notificationCenter();
    center.addObserver(this, PlayerPlatform::didBecomeActiveNotification, nullptr,
        [this](const Notification&) { m_isAppActive = true; });
    center.addObserver(this, PlayerPlatform::willResignActiveNotification, nullptr,
        [this](const Notification&) { m_isAppActive = false; });
}

VorelRenderTicker::~VorelRenderTicker()
{
    m_platform.notificationCenter().removeObserver(this);
    stopMainLoop();
}

void VorelRenderTicker::startMainLoop(VorelNativePlayer_ios& player)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_player = &player;
    stopMainLoop();
    startMainLoopInner();
}

void VorelRenderTicker::startMainLoopInner()
{
    m_displayLink = m_platform.createDisplayLink();
    if (!m_displayLink)
        return;
    m_displayLink->setFrameInterval(m_interval);
    m_displayLink->start([this](double) { doCaller(); });
}

void VorelRenderTicker::stopMainLoop()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_displayLink)
        return;
    m_displayLink->stop();
    m_displayLink.reset();
}

// Before: the interval was the integer part of seconds x 60 as it came, so a
// frame rate above 60 gave interval 0, whatever the display link made of it.
// Now an interval below 1 is 1: the loop runs once per refresh, the most a
// display link can. Pinned by FrameLoop.FrameRateSetsTheInterval.
void VorelRenderTicker::setAnimationInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    stopMainLoop();
    m_interval = std::max(clampToInteger<int>(seconds * 60.0), 1);
    startMainLoopInner();
}

void VorelRenderTicker::doCaller()
{
    if (!m_isAppActive || !m_player)
        return;
    iOSNativeContext* context = m_player->getContext();
    if (context && context->reloadRequested) {
        m_player->reload();
        return;
    }
    m_player->update();
}

} // namespace vorel
