// The compass: heading updates of the location manager.
#include "rt2/media/VorelSensorReceiver.h"

#include "rt2/base/MainThread.h"

namespace vorel {

// m_manager is declared before m_headingAvailable, so it exists when asked; the answer is kept for
// the object's life.
VorelSensorReceiver::VorelSensorReceiver(MotionSensorSource& source)
    : m_manager(source)
    , m_headingAvailable(m_manager.headingAvailable())
{
    VOREL_ASSERT_MAIN_THREAD();
    m_manager.setDelegate(this);
}

VorelSensorReceiver::~VorelSensorReceiver()
{
    m_manager.stopUpdatingHeading();
    m_manager.setDelegate(nullptr);
}

bool VorelSensorReceiver::startCompress(CompassCallback callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_headingAvailable)
        return false;
    // Replaced even while updates run: a second start only changes who receives the headings.
    m_compassReceiver = std::move(callback);
    if (!m_compressActive) {
        m_manager.setHeadingFilter(1.0);
        m_manager.startUpdatingHeading();
        m_compressActive = true;
    }
    return true;
}

void VorelSensorReceiver::stopCompress()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stopping keeps the callback in place, and a repeated stop does nothing.
    if (!m_headingAvailable || !m_compressActive)
        return;
    m_manager.stopUpdatingHeading();
    m_compressActive = false;
}

void VorelSensorReceiver::locationManagerDidUpdateHeading(CLLocationManager&, const CLHeading& heading)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Core Location marks an invalid true heading as negative: with -1 true and 87 magnetic, the
    // callback gets 87.
    if (m_compassReceiver)
        m_compassReceiver(
            heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading, heading.headingAccuracy);
}

} // namespace vorel
