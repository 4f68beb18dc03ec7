// Heading updates: a subscription of the fed compass, thinned by the filter.
#include "platform/coremotion/CLLocationManager.h"

#include "rt2/base/MainThread.h"

#include <cmath>

namespace vorel {

namespace {

// The smaller angle between two headings, in degrees.
double headingDistance(double a, double b)
{
    const double difference = std::fmod(std::fabs(a - b), 360.0);
    // Goes the short way round: 350 and 10 differ by 340, which becomes 20.
    return difference > 180 ? 360 - difference : difference;
}

} // namespace

CLLocationManager::CLLocationManager(MotionSensorSource& source)
    : m_source(source)
{
    VOREL_ASSERT_MAIN_THREAD();
}

CLLocationManager::~CLLocationManager()
{
    // The subscribed handler captures this, so it must be gone before the object is.
    stopUpdatingHeading();
}

void CLLocationManager::startUpdatingHeading()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!headingAvailable() || m_subscription)
        return;
    // Forgets the last heading, so the first one after a start passes the filter whatever its
    // value.
    m_lastDelivered.reset();
    m_subscription
        = m_source.subscribe(MotionSensor::Heading, [this](const MotionReading* reading, const MotionError*) {
              if (const CLHeading* heading = reading ? std::get_if<CLHeading>(reading) : nullptr)
                  receive(*heading);
          });
}

void CLLocationManager::stopUpdatingHeading()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_source.unsubscribe(m_subscription);
    m_subscription = 0;
}

void CLLocationManager::receive(const CLHeading& heading)
{
    // Measured from the last heading passed on, not the last received, so slow drift adds up: with
    // a filter of 5, after 10 a 13 is dropped and a 15 goes through.
    if (m_lastDelivered && headingDistance(*m_lastDelivered, heading.magneticHeading) < m_headingFilter)
        return;
    m_lastDelivered = heading.magneticHeading;
    if (m_delegate)
        m_delegate->locationManagerDidUpdateHeading(*this, heading);
}

} // namespace vorel
