// The machine's motion sensors behind the motion managers: a recorded IIO
// sysfs folder (in a temporary folder) read through the real IIO source and
// the feeder on a run loop driven by hand, and SDL's sensors where this
// machine has any.
#include "platform/coremotion/MotionSensorFeeder.h"
#include "platform/coremotion/CLLocationManager.h"
#include "platform/coremotion/CMMotionManager.h"
#include "platform/coremotion/IioMotionSensors.h"
#include "platform/coremotion/SdlMotionSensors.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorel::test {
namespace {

class HeadingRecorder final : public CLLocationManagerDelegate {
public:
    void locationManagerDidUpdateHeading(CLLocationManager&, const CLHeading& heading) override
    {
        headings.push_back(heading.magneticHeading);
    }
    std::vector<double> headings;
};

class MotionSensorFeederTest : public ::testing::Test {
protected:
    // An MPU-6050 (accelerometer and gyroscope, its chip turned a quarter on
    // the board), a magnetometer turned half round, and a light sensor.
    void SetUp() override
    {
        const auto imu = root() / "iio:device0";
        write(imu / "name", "mpu6050");
        write(imu / "in_accel_x_raw", "100");
        write(imu / "in_accel_y_raw", "-200");
        write(imu / "in_accel_z_raw", "16384");
        write(imu / "in_accel_scale", "0.000598550"); // m/s² a step: 16384 steps are 1 g
        // Each row gives one device axis in terms of the chip's: x is the chip's y, y is the
        // chip's -x, and z stays. The raw (100, -200, 16384) becomes (-200, -100, 16384).
        write(imu / "in_accel_mount_matrix", "0, 1, 0; -1, 0, 0; 0, 0, 1");
        write(imu / "in_anglvel_x_raw", "131");
        write(imu / "in_anglvel_y_raw", "0");
        write(imu / "in_anglvel_z_raw", "-262");
        write(imu / "in_anglvel_scale", "0.000133158"); // rad/s a step: 131 steps are 1 degree/s
        const auto compass = root() / "iio:device1";
        write(compass / "name", "ak8975");
        write(compass / "in_magn_x_raw", "0");
        write(compass / "in_magn_y_raw", "300");
        write(compass / "in_magn_z_raw", "-400");
        // This device has a scale for each axis, where the one above has one scale for all three,
        // so both layouts get read.
        write(compass / "in_magn_x_scale", "0.001"); // gauss a step
        write(compass / "in_magn_y_scale", "0.001");
        write(compass / "in_magn_z_scale", "0.002");
        // A matrix without a channel in its name applies to the device. This one negates x and y
        // and keeps z.
        write(compass / "mount_matrix", "-1, 0, 0; 0, -1, 0; 0, 0, 1");
        // A device without a motion channel, which the search has to pass over.
        write(root() / "iio:device2" / "in_illuminance_raw", "40");
    }

    std::filesystem::path root() const { return m_dir.path() / "devices"; }
    // Creates the device's folder when needed and ends the value with a newline, so an empty text
    // still leaves a file with a blank line.
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, text + "\n");
    }
    // The folder is searched during this call. Files that decide which sensors exist have to be
    // written before it, while raw values may be changed afterwards.
    std::unique_ptr<MotionSensorFeeder> feeder()
    {
        return std::make_unique<MotionSensorFeeder>(source, runLoop, findIioMotionSensors(root()), "the test's folder");
    }
    // Moves the clock on in steps of `step` seconds, firing the timers at each.
    // The first step is a hair longer, so that no step ends just where a
    // timer is due (rounding would decide whether it fires).
    void advance(double seconds, double step)
    {
        clock.advance(step * 1e-3);
        // The small allowance absorbs rounding: ten steps of 0.1 add up to just under 1, and
        // without it an eleventh step would be taken.
        for (double done = 0; done + 1e-9 < seconds; done += step) {
            clock.advance(step);
            runLoop.runUntilIdle();
        }
    }

    TempDir m_dir;
    ManualClock clock { 50 };
    RunLoop runLoop { clock };
    MotionSensorSource source;
};

TEST_F(MotionSensorFeederTest, ValuesAreScaledAndTurnedOntoTheDevicesAxes)
{
    auto feed = feeder();
    CMMotionManager manager(source);
    ASSERT_TRUE(manager.isAccelerometerAvailable());
    ASSERT_TRUE(manager.isGyroAvailable());
    ASSERT_TRUE(manager.isMagnetometerAvailable());
    // The folder's devices measure single quantities and none gives an attitude.
    EXPECT_FALSE(manager.isDeviceMotionAvailable());
    std::vector<CMAcceleration> accelerations;
    std::vector<CMRotationRate> rotations;
    manager.startAccelerometerUpdates([&](const CMAcceleration* data, const MotionError*) {
        if (data)
            accelerations.push_back(*data);
    });
    manager.startGyroUpdates([&](const CMRotationRate* data, const MotionError*) {
        if (data)
            rotations.push_back(*data);
    });
    // One step of one interval makes the timer fire once, so each stream gets exactly one reading.
    advance(MotionSensorFeeder::defaultInterval, MotionSensorFeeder::defaultInterval);
    ASSERT_EQ(1u, accelerations.size());
    ASSERT_EQ(1u, rotations.size());
    // Lying face up: -1 g on z; the chip's x is the device's -y, its y the device's x.
    EXPECT_NEAR(0.012207, accelerations[0].x, 1e-5);
    // The turned values are divided by 1 g and change sign: -200 and -100 steps of 16384 become
    // 0.0122 and 0.0061, and gravity on z becomes -1.
    EXPECT_NEAR(0.0061035, accelerations[0].y, 1e-5);
    EXPECT_NEAR(-1, accelerations[0].z, 1e-5);
    // The matrix in this folder is named for the accelerometer, so rotation rates are only scaled:
    // 131 * 0.000133158 = 0.0174437 stays on x.
    EXPECT_NEAR(0.0174437, rotations[0].x, 1e-6);
    EXPECT_EQ(0, rotations[0].y);
    EXPECT_NEAR(-0.0348874, rotations[0].z, 1e-6);

    // Each reading reads the device again.
    write(root() / "iio:device0" / "in_accel_z_raw", "-8192");
    advance(MotionSensorFeeder::defaultInterval, MotionSensorFeeder::defaultInterval);
    ASSERT_EQ(2u, accelerations.size());
    // -8192 steps are half of 1 g, and the change of sign makes that +0.5.
    EXPECT_NEAR(0.5, accelerations[1].z, 1e-5);
}

TEST_F(MotionSensorFeederTest, HeadingComesFromTheMagnetometer)
{
    auto feed = feeder();
    CLLocationManager manager(source);
    ASSERT_TRUE(manager.headingAvailable());
    HeadingRecorder recorder;
    manager.setDelegate(&recorder);
    manager.startUpdatingHeading();
    // The chip's field, and where the device's top points (the chip is turned half round).
    struct Case {
        const char* x;
        const char* y;
        double heading;
    } cases[] = { { "0", "300", 180 }, { "300", "0", 90 }, { "-300", "0", 270 }, { "0", "-300", 0 } };
    // The matrix negates the chip's x and y before the heading is worked out. A chip field of
    // (300, 0) is (-300, 0) on the device: north lies to its left, so its top points east, at 90.
    // For (0, 300) north lies behind it, which gives 180.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        write(root() / "iio:device1" / "in_magn_x_raw", c.x);
        write(root() / "iio:device1" / "in_magn_y_raw", c.y);
        // Each case has to deliver one new heading, so the one from the case before is removed.
        recorder.headings.clear();
        advance(MotionSensorFeeder::defaultInterval, MotionSensorFeeder::defaultInterval);
        ASSERT_EQ(1u, recorder.headings.size());
        EXPECT_NEAR(c.heading, recorder.headings[0], 1e-9);
    }
}

TEST_F(MotionSensorFeederTest, ReadsAtTheAskedRateOnlyWhileListenedTo)
{
    auto feed = feeder();
    CMMotionManager manager(source);
    int readings = 0;
    manager.setAccelerometerUpdateInterval(0.1);
    // A second passes with an interval set but no stream started.
    advance(1, 0.1);
    manager.startAccelerometerUpdates(
        [&](const CMAcceleration* data, const MotionError*) { readings += data ? 1 : 0; });
    advance(0.05, 0.05);
    // The interval counts from the start of the stream, so half of it brings nothing yet. The
    // remaining 0.95 s complete one second and ten readings.
    EXPECT_EQ(0, readings);
    advance(0.95, 0.05);
    EXPECT_EQ(10, readings) << "ten a second at 0.1 s";

    manager.setAccelerometerUpdateInterval(0.02);
    // A new interval takes effect on the running stream, without stopping and starting it: 50 more
    // readings make 60.
    advance(1, 0.02);
    EXPECT_EQ(60, readings) << "fifty a second at 0.02 s";

    manager.setAccelerometerUpdateInterval(0.001);
    // The steps are as short as the interval asked for, so a timer without a lower limit would
    // bring about a hundred readings here. Only ten come, one every 0.01 s.
    advance(0.1, 0.001);
    EXPECT_EQ(70, readings) << "no faster than " << MotionSensorFeeder::shortestInterval << " s";

    manager.stopAccelerometerUpdates();
    advance(1, 0.02);
    EXPECT_EQ(70, readings);
}

TEST_F(MotionSensorFeederTest, ARemovedDeviceEndsItsReadingsWithALogLine)
{
    auto feed = feeder();
    CMMotionManager manager(source);
    int readings = 0;
    std::string failure;
    manager.startAccelerometerUpdates([&](const CMAcceleration* data, const MotionError* error) {
        if (data)
            ++readings;
        else
            failure = error->localizedDescription;
    });
    advance(0.2, 0.2);
    ASSERT_EQ(1, readings);

    LogCapture log;
    // The device's folder disappears while its stream runs, as it does when a sensor is unplugged.
    std::filesystem::remove_all(root() / "iio:device0");
    advance(1, 0.2);
    EXPECT_EQ(1, readings);
    // The handler is told of the removal by a call without data, and the sensor then counts as
    // unavailable.
    EXPECT_EQ("The accelerometer was removed.", failure);
    EXPECT_NE(std::string::npos, log.text().find("Motion sensors: IIO iio:device0 (mpu6050, accel) was removed"))
        << log.text();
    EXPECT_FALSE(manager.isAccelerometerAvailable());
    EXPECT_TRUE(source.isAvailable(MotionSensor::Heading)) << "the other device stays";
}

TEST_F(MotionSensorFeederTest, UnreadableValuesAreSkipped)
{
    // Written before the search, so the whole magnetometer is left out, and with it the heading
    // that is worked out from it.
    write(root() / "iio:device1" / "in_magn_z_scale", "fast");
    LogCapture log;
    auto feed = feeder();
    EXPECT_NE(std::string::npos, log.text().find("iio:device1 has an unreadable magn scale or offset")) << log.text();
    EXPECT_FALSE(source.isAvailable(MotionSensor::Heading));

    CMMotionManager manager(source);
    int readings = 0, failures = 0;
    // The conditional yields one of the two counters itself, so the increment changes readings
    // when there is data and failures when there is none.
    manager.startGyroUpdates([&](const CMRotationRate* data, const MotionError*) { ++(data ? readings : failures); });
    // One axis without a number spoils the whole reading, although x and z can still be read. The
    // handler is not called at all, not even with an error.
    write(root() / "iio:device0" / "in_anglvel_y_raw", "");
    advance(0.4, 0.2);
    EXPECT_EQ(0, readings) << "a value that is no number is no reading";
    // The stream stayed active through the bad values, so the next good one is delivered without a
    // new start.
    write(root() / "iio:device0" / "in_anglvel_y_raw", "12");
    advance(0.2, 0.2);
    EXPECT_EQ(1, readings);
    EXPECT_EQ(0, failures);
}

TEST_F(MotionSensorFeederTest, AMachineWithoutSensorsSaysWhatWasLookedFor)
{
    LogCapture log;
    // This folder is never created, so the search has to treat a missing folder as one without
    // devices.
    const auto empty = m_dir.path() / "none";
    // The last argument describes where the search was made and is used in the log line. The
    // capture has to be in place before this, because the line is written during construction.
    MotionSensorFeeder feed(source, runLoop, findIioMotionSensors(empty), "IIO devices under " + empty.string());
    for (MotionSensor sensor : { MotionSensor::Accelerometer, MotionSensor::Gyroscope, MotionSensor::DeviceMotion,
             MotionSensor::Magnetometer, MotionSensor::Heading })
        EXPECT_FALSE(source.isAvailable(sensor));
    EXPECT_NE(std::string::npos,
        log.text().find("Motion sensors: none found (looked for IIO devices under " + empty.string()))
        << log.text();
}

TEST(SdlMotionSensors, ReadingsOfThisMachinesSensors)
{
    auto devices = findSdlMotionSensors();
    // Skipping also leaves the test, so the code below can rely on at least one device.
    if (devices.empty())
        GTEST_SKIP() << "this machine has no SDL sensor and no game controller with motion sensors";
    ManualClock clock;
    RunLoop runLoop(clock);
    MotionSensorSource source;
    MotionSensorFeeder feed(source, runLoop, std::move(devices), "SDL");
    std::vector<double> values;
    CMMotionManager manager(source);
    manager.startAccelerometerUpdates([&](const CMAcceleration* data, const MotionError*) {
        if (data)
            values.insert(values.end(), { data->x, data->y, data->z });
    });
    manager.startGyroUpdates([&](const CMRotationRate* data, const MotionError*) {
        if (data)
            values.insert(values.end(), { data->x, data->y, data->z });
    });
    for (int i = 0; i < 5; ++i) {
        clock.advance(MotionSensorFeeder::defaultInterval);
        runLoop.runUntilIdle();
    }
    // Real sensors give values no test can foretell, so it only requires that some arrive and that
    // they are finite numbers.
    ASSERT_FALSE(values.empty());
    for (double value : values)
        EXPECT_TRUE(std::isfinite(value));
}

} // namespace
} // namespace vorel::test
