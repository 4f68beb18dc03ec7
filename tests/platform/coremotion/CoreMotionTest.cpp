// The motion and heading managers over fed sensors: streams start only on an
// available sensor, readings reach the running streams, failures reach the
// handler without data, and the heading filter thins headings.
#include "platform/coremotion/CLLocationManager.h"
#include "platform/coremotion/CMMotionManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorel {
namespace {

// Keeps the delivered headings in order, so a test sees both which ones passed and how many.
class HeadingRecorder final : public CLLocationManagerDelegate {
public:
    void locationManagerDidUpdateHeading(CLLocationManager&, const CLHeading& heading) override
    {
        headings.push_back(heading.magneticHeading);
    }
    std::vector<double> headings;
};

TEST(CMMotionManager, StreamsRunOnlyOnAvailableSensors)
{
    MotionSensorSource source;
    CMMotionManager manager(source);
    std::vector<std::string> seen;
    // This start comes before the sensor is available, so it must do nothing, now or later. Its
    // handler would write \"accelerometer 2.000000\", which the final comparison would show, while
    // the second handler writes whole numbers.
    manager.startAccelerometerUpdates([&](const CMAcceleration* data, const MotionError*) {
        seen.push_back("accelerometer " + std::to_string(data->x));
    });
    EXPECT_FALSE(manager.isAccelerometerActive());

    source.setAvailable(MotionSensor::Accelerometer, true);
    source.setAvailable(MotionSensor::Gyroscope, true);
    manager.startAccelerometerUpdates([&](const CMAcceleration* data, const MotionError*) {
        seen.push_back("accelerometer " + std::to_string(int(data->x)));
    });
    manager.startGyroUpdates([&](const CMRotationRate* data, const MotionError*) {
        seen.push_back("gyro " + std::to_string(int(data->z)));
    });
    EXPECT_TRUE(manager.isAccelerometerActive());
    EXPECT_TRUE(manager.isGyroActive());
    source.feed(CMAcceleration { 2, 0, 0 });
    source.feed(CMRotationRate { 0, 0, 7 });
    // Nobody has started device motion, so this reading must leave no entry. The same goes for the
    // rotation of 8, fed after the gyroscope was stopped.
    source.feed(CMAttitude {});
    manager.stopGyroUpdates();
    source.feed(CMRotationRate { 0, 0, 8 });
    EXPECT_EQ((std::vector<std::string> { "accelerometer 2", "gyro 7" }), seen);
}

TEST(CMMotionManager, FailureReachesTheHandlerWithoutData)
{
    MotionSensorSource source;
    source.setAvailable(MotionSensor::DeviceMotion, true);
    CMMotionManager manager(source);
    std::string outcome;
    manager.startDeviceMotionUpdates([&](const CMAttitude* data, const MotionError* error) {
        // A handler gets either data or an error, so the error may be read only when the data is
        // null.
        outcome = data ? "data" : error->localizedDescription;
        manager.stopDeviceMotionUpdates(); // stopping from inside the handler is safe
    });
    source.fail(MotionSensor::DeviceMotion, { "sensor gone" });
    EXPECT_EQ("sensor gone", outcome);
    EXPECT_FALSE(manager.isDeviceMotionActive());
    // Stopping has to remove the subscription from the source, not just mark the manager inactive.
    EXPECT_EQ(0u, source.subscriberCount(MotionSensor::DeviceMotion));
}

TEST(CMMotionManager, EndingTheManagerEndsItsStreams)
{
    MotionSensorSource source;
    source.setAvailable(MotionSensor::Accelerometer, true);
    {
        // The source outlives this scope, so a subscription left behind by the manager would still
        // be counted below.
        CMMotionManager manager(source);
        manager.startAccelerometerUpdates([](const CMAcceleration*, const MotionError*) {});
        EXPECT_EQ(1u, source.subscriberCount(MotionSensor::Accelerometer));
    }
    EXPECT_EQ(0u, source.subscriberCount(MotionSensor::Accelerometer));
}

TEST(CLLocationManager, HeadingFilterDropsSmallTurns)
{
    MotionSensorSource source;
    source.setAvailable(MotionSensor::Heading, true);
    CLLocationManager manager(source);
    HeadingRecorder recorder;
    manager.setDelegate(&recorder);
    manager.setHeadingFilter(1.0);
    manager.startUpdatingHeading();
    // Each heading is compared with the last one reported, not the last one fed. 10.5 is dropped,
    // but 11.0 is a full degree from 10.0 and passes. From 359.9 the turn to 0.5 is 0.6 degrees
    // and is dropped, and the turn to 1.0 is 1.1 and passes.
    for (double heading : { 10.0, 10.5, 11.0, 359.9, 0.5, 1.0 })
        source.feed(CLHeading { heading, -1, 5 });
    EXPECT_EQ((std::vector<double> { 10.0, 11.0, 359.9, 1.0 }), recorder.headings)
        << "the turn across north counts the short way";
    manager.stopUpdatingHeading();
    source.feed(CLHeading { 90, -1, 5 });
    EXPECT_EQ(4u, recorder.headings.size());
}

TEST(CLLocationManager, NoHeadingSupportNoUpdates)
{
    MotionSensorSource source;
    CLLocationManager manager(source);
    HeadingRecorder recorder;
    manager.setDelegate(&recorder);
    manager.startUpdatingHeading();
    // Starting without the sensor leaves the manager inactive, and the heading fed next must not
    // reach the delegate.
    EXPECT_FALSE(manager.isUpdatingHeading());
    source.feed(CLHeading { 90, -1, 5 });
    EXPECT_TRUE(recorder.headings.empty());
}

} // namespace
} // namespace vorel
