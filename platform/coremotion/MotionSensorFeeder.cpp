// One timer per kind of device, running only while its sensor has
// subscribers. The heading is worked out from the magnetometer's field: with
// the device flat, north lies along the field's horizontal part, and the
// heading is the clockwise angle from the device's top to it.
#include "platform/coremotion/MotionSensorFeeder.h"

#include "platform/coremotion/IioMotionSensors.h"
#include "platform/coremotion/SdlMotionSensors.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel {

namespace {

// The sensor the subscribers of a device's readings listen to.
MotionSensor listenedSensor(MotionSensor deviceKind)
{
    // Magnetometer readings are handed on only as headings, so it is the heading's subscribers
    // that keep the magnetometer being read.
    return deviceKind == MotionSensor::Magnetometer ? MotionSensor::Heading : deviceKind;
}

const char* sensorName(MotionSensor kind)
{
    switch (kind) {
    case MotionSensor::Accelerometer:
        return "accelerometer";
    case MotionSensor::Gyroscope:
        return "gyroscope";
    default:
        return "magnetometer";
    }
}

CLHeading headingOf(const MotionVector& field)
{
    // atan2 takes -x first so that the angle grows clockwise. A field of (0, 20) gives 0, the top
    // pointing north; (-20, 0) has north to the left and gives 90, east; (20, 0) gives -90, which
    // becomes 270 below.
    double degrees = std::atan2(-field.x, field.y) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    CLHeading heading;
    // Adding 360 to a tiny negative angle can round to exactly 360, so this keeps the result from
    // 0 up to but not including 360.
    heading.magneticHeading = degrees >= 360 ? 0 : degrees;
    return heading;
}

} // namespace

MotionSensorFeeder::MotionSensorFeeder(MotionSensorSource& source, RunLoop& runLoop,
    std::vector<std::unique_ptr<MotionSensorDevice>> devices, const std::string& lookedFor)
    : m_source(source)
    , m_runLoop(runLoop)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto& device : devices) {
        // Null entries and kinds without a feed are passed over, and once a feed has its device
        // later ones of that kind are dropped, so the order of the list decides which is used.
        Feed* feed = device ? feedFor(device->kind()) : nullptr;
        if (!feed || feed->device)
            continue;
        log(LogLevel::Always, "Motion sensors: %s is the %s", device->description().c_str(),
            sensorName(device->kind()));
        feed->device = std::move(device);
    }
    if (!m_accelerometer.device && !m_gyroscope.device && !m_magnetometer.device)
        log(LogLevel::Always, "Motion sensors: none found (looked for %s); the sensors stay unavailable",
            lookedFor.c_str());
    m_source.setAvailable(MotionSensor::Accelerometer, m_accelerometer.device != nullptr);
    m_source.setAvailable(MotionSensor::Gyroscope, m_gyroscope.device != nullptr);
    m_source.setAvailable(MotionSensor::Magnetometer, m_magnetometer.device != nullptr);
    m_source.setAvailable(MotionSensor::Heading, m_magnetometer.device != nullptr);
    // The listener captures this, so the destructor has to take it away again.
    m_source.setDemandListener([this](MotionSensor sensor) { demandChanged(sensor); });
    // Subscriptions made before the feeder existed notified nobody, so the demand is looked at
    // once here. Heading stands for the magnetometer, as both share one feed.
    for (MotionSensor sensor : { MotionSensor::Accelerometer, MotionSensor::Gyroscope, MotionSensor::Heading })
        demandChanged(sensor);
}

MotionSensorFeeder::~MotionSensorFeeder()
{
    // Subscribers stay registered in the source after this and get no failure, unlike when a
    // device is removed.
    m_source.setDemandListener(nullptr);
    for (Feed* feed : { &m_accelerometer, &m_gyroscope, &m_magnetometer }) {
        feed->timer.reset();
        if (feed->device) {
            m_source.setAvailable(feed->device->kind(), false);
            m_source.setAvailable(listenedSensor(feed->device->kind()), false);
        }
    }
}

std::unique_ptr<MotionSensorFeeder> MotionSensorFeeder::forMachine(
    MotionSensorSource& source, RunLoop& runLoop, const std::filesystem::path& iioRoot)
{
    VOREL_ASSERT_MAIN_THREAD();
    // SDL's devices come first, so an SDL accelerometer is preferred to an IIO one.
    std::vector<std::unique_ptr<MotionSensorDevice>> devices = findSdlMotionSensors();
    for (auto& device : findIioMotionSensors(iioRoot))
        devices.push_back(std::move(device));
    return std::make_unique<MotionSensorFeeder>(source, runLoop, std::move(devices),
        "SDL sensors, game controllers with motion sensors, and IIO accelerometers, gyroscopes and magnetometers "
        "under "
            + iioRoot.string());
}

MotionSensorFeeder::Feed* MotionSensorFeeder::feedFor(MotionSensor sensor)
{
    switch (sensor) {
    case MotionSensor::Accelerometer:
        return &m_accelerometer;
    case MotionSensor::Gyroscope:
        return &m_gyroscope;
    case MotionSensor::Magnetometer:
    case MotionSensor::Heading:
        return &m_magnetometer;
    default:
        return nullptr;
    }
}

void MotionSensorFeeder::demandChanged(MotionSensor sensor)
{
    Feed* feed = feedFor(sensor);
    if (!feed || !feed->device)
        return;
    // The call may name Magnetometer or Heading for the same feed. Going by the device's kind, the
    // subscribers are counted under Heading while the interval is taken from Magnetometer.
    const MotionSensor kind = feed->device->kind();
    if (m_source.subscriberCount(listenedSensor(kind)) == 0) {
        feed->timer.reset();
        return;
    }
    double interval = m_source.updateInterval(kind);
    // An interval of 0 (none set) or below gives 0.2 s, 0.001 is raised to 0.01, and 0.05 is kept.
    interval = interval > 0 ? std::max(interval, shortestInterval) : defaultInterval;
    // A further subscriber at the same interval must not restart the timer, which would delay the
    // next reading.
    if (feed->timer && feed->interval == interval)
        return;
    feed->interval = interval;
    feed->timer = m_runLoop.scheduleTimer(interval, interval, [this, kind] { poll(kind); });
}

void MotionSensorFeeder::poll(MotionSensor kind)
{
    Feed* feed = feedFor(kind);
    if (!feed || !feed->device)
        return;
    const std::optional<MotionVector> value = feed->device->read();
    // Asked after the read, since reading is how a device may find out that it has been removed;
    // without this check the timer would keep polling it.
    if (feed->device->isGone()) {
        deviceGone(kind, *feed);
        return;
    }
    // A reading missed this time is not reported to the subscribers; the next tick tries again.
    if (!value)
        return;
    switch (kind) {
    case MotionSensor::Accelerometer:
        m_source.feed(CMAcceleration { value->x, value->y, value->z });
        break;
    case MotionSensor::Gyroscope:
        m_source.feed(CMRotationRate { value->x, value->y, value->z });
        break;
    default:
        m_source.feed(headingOf(*value));
        break;
    }
}

// The order matters: the log line needs the device before it is released, and the failure goes out
// last, so that a handler which restarts its stream already finds the sensor unavailable. If a
// handler unsubscribes, demandChanged finds no device and returns.
void MotionSensorFeeder::deviceGone(MotionSensor kind, Feed& feed)
{
    log(LogLevel::Error, "Motion sensors: %s was removed; the %s stops", feed.device->description().c_str(),
        sensorName(kind));
    feed.timer.reset();
    feed.device.reset();
    m_source.setAvailable(kind, false);
    m_source.setAvailable(listenedSensor(kind), false);
    m_source.fail(listenedSensor(kind), MotionError { std::string("The ") + sensorName(kind) + " was removed." });
}

} // namespace vorel
