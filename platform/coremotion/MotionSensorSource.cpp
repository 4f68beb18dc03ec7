// The fed sensors: availability, intervals and subscribers per sensor.
#include "platform/coremotion/MotionSensorSource.h"

#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

size_t indexOf(MotionSensor sensor)
{
    // The enum's value is the index into the per-sensor arrays, so it must stay below sensorCount.
    return static_cast<size_t>(sensor);
}

MotionSensor sensorOf(const MotionReading& reading)
{
    // Must follow the order of the types in MotionReading, since index() picks the entry; a type
    // added there needs its sensor here. Magnetometer is missing because no reading is delivered
    // under it.
    constexpr MotionSensor sensors[]
        = { MotionSensor::Accelerometer, MotionSensor::Gyroscope, MotionSensor::DeviceMotion, MotionSensor::Heading };
    return sensors[reading.index()];
}

} // namespace

MotionSensorSource& MotionSensorSource::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static MotionSensorSource source;
    return source;
}

bool MotionSensorSource::isAvailable(MotionSensor sensor) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_available[indexOf(sensor)];
}

void MotionSensorSource::setAvailable(MotionSensor sensor, bool available)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The demand listener is not told, and existing subscribers stay registered whichever way this
    // changes.
    m_available[indexOf(sensor)] = available;
}

uint64_t MotionSensorSource::subscribe(MotionSensor sensor, Listener listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Tokens count up from 1 and are not reused, so a stale one cannot remove someone else's
    // subscription.
    const uint64_t token = m_nextToken++;
    m_subscribers.push_back({ token, sensor, std::move(listener) });
    // Comes after the insertion so that the listener's count includes the new subscriber.
    demandChanged(sensor);
    return token;
}

void MotionSensorSource::unsubscribe(uint64_t token)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto found = std::find_if(m_subscribers.begin(), m_subscribers.end(),
        [token](const Subscriber& subscriber) { return subscriber.token == token; });
    if (found == m_subscribers.end())
        return;
    // Copied out first, because erasing invalidates the iterator.
    const MotionSensor sensor = found->sensor;
    m_subscribers.erase(found);
    demandChanged(sensor);
}

void MotionSensorSource::demandChanged(MotionSensor sensor)
{
    if (m_demandListener)
        m_demandListener(sensor);
}

size_t MotionSensorSource::subscriberCount(MotionSensor sensor) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return size_t(std::count_if(m_subscribers.begin(), m_subscribers.end(),
        [sensor](const Subscriber& subscriber) { return subscriber.sensor == sensor; }));
}

double MotionSensorSource::updateInterval(MotionSensor sensor) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_intervals[indexOf(sensor)];
}

void MotionSensorSource::setUpdateInterval(MotionSensor sensor, double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stored as given; the feeder applies its own default and lower limit.
    m_intervals[indexOf(sensor)] = seconds;
    demandChanged(sensor);
}

void MotionSensorSource::feed(const MotionReading& reading)
{
    VOREL_ASSERT_MAIN_THREAD();
    deliver(sensorOf(reading), &reading, nullptr);
}

void MotionSensorSource::fail(MotionSensor sensor, const MotionError& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Nothing is unsubscribed here: a failed stream stays registered until its owner ends it.
    deliver(sensor, nullptr, &error);
}

void MotionSensorSource::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_available = {};
    m_intervals = {};
    // The demand listener stays set but is not called, and the token counter runs on, so tokens
    // from before the reset remain unknown.
    m_subscribers.clear();
}

bool MotionSensorSource::isSubscribed(uint64_t token) const
{
    return std::any_of(m_subscribers.begin(), m_subscribers.end(),
        [token](const Subscriber& subscriber) { return subscriber.token == token; });
}

void MotionSensorSource::deliver(MotionSensor sensor, const MotionReading* reading, const MotionError* error)
{
    // Listeners may subscribe or unsubscribe while being called: work on a copy
    // and skip any subscriber that has gone meanwhile.
    std::vector<Subscriber> targets;
    // The copies include the listeners, so one that unsubscribes itself is not destroyed while it
    // runs.
    for (const Subscriber& subscriber : m_subscribers) {
        if (subscriber.sensor == sensor)
            targets.push_back(subscriber);
    }
    for (const Subscriber& target : targets) {
        // With A and B subscribed, if A's listener removes B and adds C, B is skipped and C first
        // hears the next delivery.
        if (isSubscribed(target.token))
            target.listener(reading, error);
    }
}

} // namespace vorel
