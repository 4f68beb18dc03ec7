// MotionSensorFeeder: the machine's motion sensors behind a MotionSensorSource.
// The first device of each kind is used: an accelerometer makes the
// accelerometer available, a gyroscope the gyroscope, a magnetometer the
// magnetometer and the compass heading (its direction in the horizontal plane,
// the device lying flat). A sensor is read on the run loop at its update
// interval only while it has subscribers. A device that goes away ends its
// sensor: a log line names it, the sensor becomes unavailable and its
// subscribers get a failure. Device motion (attitude) stays unavailable.
// REQUIRES: main thread only; the source and the run loop outlive the feeder.
#pragma once

#include "platform/coremotion/MotionSensorDevice.h"
#include "platform/coremotion/MotionSensorSource.h"
#include "platform/foundation/RunLoop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class MotionSensorFeeder {
public:
    // The interval a sensor is read at before one is set, and the shortest one.
    static constexpr double defaultInterval = 0.2;
    static constexpr double shortestInterval = 0.01;

    // Feeds `devices` into `source`. When none of them is of a usable kind,
    // logs that nothing was found in `lookedFor` (what was searched).
    MotionSensorFeeder(MotionSensorSource& source, RunLoop& runLoop,
        std::vector<std::unique_ptr<MotionSensorDevice>> devices, const std::string& lookedFor);
    // Makes its sensors unavailable again and stops reading.
    ~MotionSensorFeeder();
    MotionSensorFeeder(const MotionSensorFeeder&) = delete;
    MotionSensorFeeder& operator=(const MotionSensorFeeder&) = delete;

    // The machine's sensors: SDL's sensors and game controllers, then the IIO
    // devices under `iioRoot`.
    static std::unique_ptr<MotionSensorFeeder> forMachine(
        MotionSensorSource& source, RunLoop& runLoop, const std::filesystem::path& iioRoot);

private:
    struct Feed {
        std::unique_ptr<MotionSensorDevice> device;
        std::unique_ptr<RunLoop::Timer> timer;
        double interval { 0 }; // of the running timer
    };
    // The device read for `sensor` (the magnetometer's for the heading).
    Feed* feedFor(MotionSensor sensor);
    // The sensor whose subscribers and interval decide how `feed` is read.
    void demandChanged(MotionSensor sensor);
    void poll(MotionSensor sensor);
    void deviceGone(MotionSensor sensor, Feed& feed);

    MotionSensorSource& m_source;
    RunLoop& m_runLoop;
    Feed m_accelerometer;
    Feed m_gyroscope;
    Feed m_magnetometer;
};

} // namespace vorel
