// The device sensors over fed sensors: which events go out with what data,
// update intervals, stop, pause and resume, and failures.
#include "rt2/media/DeviceSensors.h"
#include "platform/coremotion/MotionSensorSource.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace vorel {
namespace {

// Runs DeviceSensors against a MotionSensorSource that the tests feed by hand, so no real sensor
// is needed. SetUp marks the sensors available, makeSensors builds the object under test on that
// source, and feedAll sends one reading of each kind. What comes out is collected as text in
// `events`, while subscriber counts, update intervals and flags show the state behind it. A sensor
// has to be started before a reading is fed, since a reading fed while its sensor is stopped
// leaves no event.
class DeviceSensorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (MotionSensor sensor : { MotionSensor::Accelerometer, MotionSensor::Gyroscope, MotionSensor::DeviceMotion,
                 MotionSensor::Magnetometer, MotionSensor::Heading })
            source.setAvailable(sensor, true);
    }

    // The callback joins event name and JSON data with one space, the form the expected strings
    // use. It captures the fixture, so the returned object must not outlive the test.
    std::unique_ptr<DeviceSensors> makeSensors()
    {
        return std::make_unique<DeviceSensors>(
            [this](
                std::string_view name, const std::string& data) { events.push_back(std::string(name) + " " + data); },
            source);
    }
    // One reading of every sensor.
    void feedAll()
    {
        // The feeding order fixes the order in `events`: accelerometer, compass, device motion,
        // gyroscope. Tests that index `events` rely on it.
        source.feed(CMAcceleration { 0.5, -1, 0 });
        source.feed(CLHeading { 90, 45.5, 10 });
        // Radians go in and degrees come out: pi/2 becomes gamma 90, -pi becomes beta -180 and
        // pi/4 becomes alpha 45.
        source.feed(CMAttitude { std::numbers::pi / 2, -std::numbers::pi, std::numbers::pi / 4 });
        source.feed(CMRotationRate { 1.25, 0, -3 });
    }

    MotionSensorSource source;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(DeviceSensorsTest, EachSensorSendsItsEvent)
{
    struct Row {
        int32_t type;
        const char* event;
    };
    const Row rows[] = {
        { 1, R"(AccelerometerChange {"x":0.5,"y":-1.0,"z":0.0})" },
        { 2, R"(CompassChange {"direction":45.5,"accuracy":10.0})" },
        { 3, R"(DeviceMotionChange {"alpha":45.0,"beta":-180.0,"gamma":90.0})" },
        { 4, R"(GyroscopeChange {"x":1.25,"y":0.0,"z":-3.0})" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        events.clear();
        // A new object for each row: the previous one ended with its iteration, so its sensor adds
        // no second event here.
        auto sensors = makeSensors();
        sensors->start(row.type, 0);
        feedAll();
        EXPECT_EQ((Events { row.event }), events);
    }
}

TEST_F(DeviceSensorsTest, CompassUsesMagneticHeadingWithoutTrueHeading)
{
    auto sensors = makeSensors();
    sensors->start(2, 1);
    source.feed(CLHeading { 12.5, 0, 3 });
    // The second value is the true heading. At 0, as above, or below 0 it counts as missing and
    // the first value, the magnetic heading, is sent; feedAll's 45.5 is used as it is.
    source.feed(CLHeading { 200, -1, 3 });
    EXPECT_EQ((Events { R"(CompassChange {"direction":12.5,"accuracy":3.0})",
                  R"(CompassChange {"direction":200.0,"accuracy":3.0})" }),
        events);
}

TEST_F(DeviceSensorsTest, SpeedChoosesTheUpdateInterval)
{
    struct Row {
        int32_t speed;
        double interval;
    };
    // Speeds 1 and 2 have their own intervals; other values, negative ones included, fall back to
    // 0.2 seconds.
    const Row rows[] = { { 1, 0.02 }, { 2, 0.06 }, { 0, 0.2 }, { 3, 0.2 }, { -1, 0.2 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        auto sensors = makeSensors();
        for (int32_t type = 1; type <= 4; ++type)
            sensors->start(type, row.speed);
        EXPECT_DOUBLE_EQ(row.interval, source.updateInterval(MotionSensor::Accelerometer));
        // The compass interval is kept under the magnetometer, although its events come from the
        // heading stream.
        EXPECT_DOUBLE_EQ(row.interval, source.updateInterval(MotionSensor::Magnetometer));
        EXPECT_DOUBLE_EQ(row.interval, source.updateInterval(MotionSensor::DeviceMotion));
        EXPECT_DOUBLE_EQ(row.interval, source.updateInterval(MotionSensor::Gyroscope));
    }
}

TEST_F(DeviceSensorsTest, StartingTwiceSetsTheIntervalButKeepsOneStream)
{
    auto sensors = makeSensors();
    sensors->start(1, 2);
    sensors->start(1, 1);
    sensors->start(2, 1);
    sensors->start(2, 1);
    EXPECT_DOUBLE_EQ(0.02, source.updateInterval(MotionSensor::Accelerometer));
    EXPECT_EQ(1u, source.subscriberCount(MotionSensor::Accelerometer));
    EXPECT_EQ(1u, source.subscriberCount(MotionSensor::Heading));
    feedAll();
    EXPECT_EQ(2u, events.size()) << "one accelerometer and one compass event";
}

TEST_F(DeviceSensorsTest, StopEndsTheEventsOfThatSensorOnly)
{
    auto sensors = makeSensors();
    for (int32_t type = 1; type <= 4; ++type)
        sensors->start(type, 0);
    sensors->stop(1);
    sensors->stop(2);
    feedAll();
    EXPECT_EQ(2u, events.size());
    EXPECT_EQ(0, events[0].rfind("DeviceMotionChange", 0));
    EXPECT_EQ(0, events[1].rfind("GyroscopeChange", 0));
    // Each sensor has two bits, one that stop leaves set and one that it clears. Device motion
    // (0x40, 0x80) and gyroscope (0x200, 0x400) still have both; the accelerometer keeps only 0x1
    // and the compass only 0x8.
    EXPECT_EQ(0x40 | 0x80 | 0x200 | 0x400 | 0x1 | 0x8, sensors->flags()) << "started bits stay, wishes go";
}

TEST_F(DeviceSensorsTest, StopOfANeverStartedSensorOrUnknownTypeChangesNothing)
{
    auto sensors = makeSensors();
    sensors->start(4, 0);
    for (int32_t type : { 1, 2, 3, 0, 5, -7 })
        sensors->stop(type);
    sensors->start(9, 1);
    EXPECT_EQ(0x200 | 0x400, sensors->flags());
    feedAll();
    EXPECT_EQ((Events { R"(GyroscopeChange {"x":1.25,"y":0.0,"z":-3.0})" }), events);
}

TEST_F(DeviceSensorsTest, PauseStopsEverySensorAndResumeRestartsTheWantedOnes)
{
    auto sensors = makeSensors();
    sensors->start(1, 1);
    sensors->start(2, 1);
    sensors->start(3, 2);
    // Unlike stop, stopAll keeps the wishes, which is how restart knows what to start again.
    sensors->stopAll();
    feedAll();
    EXPECT_TRUE(events.empty());
    sensors->restart();
    feedAll();
    EXPECT_EQ(3u, events.size());
    EXPECT_DOUBLE_EQ(0.02, source.updateInterval(MotionSensor::Accelerometer)) << "intervals stay as last set";
    EXPECT_DOUBLE_EQ(0.06, source.updateInterval(MotionSensor::DeviceMotion));
}

TEST_F(DeviceSensorsTest, FailureStopsOnlyThatSensorForGood)
{
    auto sensors = makeSensors();
    sensors->start(3, 0);
    sensors->start(4, 0);
    // Capturing starts just before the failure, so the log holds what the failure wrote.
    vorel::test::LogCapture capture;
    source.fail(MotionSensor::Gyroscope, { "Gyro broke" });
    const std::string logged = capture.take();
    EXPECT_EQ(0u, source.subscriberCount(MotionSensor::Gyroscope));
    // A pause and resume would bring back a sensor that is still wanted; the gyroscope stays
    // silent, so its failure also ended the wish.
    sensors->stopAll();
    sensors->restart();
    feedAll();
    EXPECT_EQ(1u, events.size());
    EXPECT_EQ(0, events[0].rfind("DeviceMotionChange", 0)) << "device motion keeps running";
    EXPECT_NE(std::string::npos, logged.find("VorelNative, startGyroscope Gyro broke")) << logged;
}

TEST_F(DeviceSensorsTest, UnavailableSensorsNeverSend)
{
    // Drops the availability that SetUp gave.
    source.reset();
    source.setAvailable(MotionSensor::Magnetometer, true); // a magnetometer but no heading support
    auto sensors = makeSensors();
    for (int32_t type = 1; type <= 4; ++type)
        sensors->start(type, 1);
    feedAll();
    EXPECT_TRUE(events.empty());
    // The compass is asked for on the strength of the magnetometer alone, so both its bits are set
    // even though no heading arrives. The other three leave no bits.
    EXPECT_EQ(0x8 | 0x10, sensors->flags()) << "only the compass was asked for";
}

TEST_F(DeviceSensorsTest, EndingStopsEveryStream)
{
    auto sensors = makeSensors();
    for (int32_t type = 1; type <= 4; ++type)
        sensors->start(type, 0);
    // Destroys the object while `source` lives on, so the subscriber counts can still be read.
    sensors.reset();
    for (MotionSensor sensor :
        { MotionSensor::Accelerometer, MotionSensor::Gyroscope, MotionSensor::DeviceMotion, MotionSensor::Heading })
        EXPECT_EQ(0u, source.subscriberCount(sensor));
}

} // namespace
} // namespace vorel
