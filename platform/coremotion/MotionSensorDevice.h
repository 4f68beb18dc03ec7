// MotionSensorDevice: one physical motion sensor of the machine (an IIO
// device's channel group, an SDL sensor, a game controller's sensor), read on
// demand. Readings come in the units and axes the platform reports: g for
// acceleration (-1 on z for a device lying face up), radians per second for
// rotation, microtesla for the magnetic field, on the device's own axes
// (x to the right of the screen, y to its top, z out of it).
// REQUIRES: main thread only.
#pragma once

#include "platform/coremotion/MotionTypes.h"

#include <optional>
#include <string>

namespace vorel {

struct MotionVector {
    double x { 0 };
    double y { 0 };
    double z { 0 };
};

// Standard gravity, in m/s², for converting accelerations to g.
inline constexpr double standardGravity = 9.80665;

class MotionSensorDevice {
public:
    MotionSensorDevice() = default;
    virtual ~MotionSensorDevice() = default;
    MotionSensorDevice(const MotionSensorDevice&) = delete;
    MotionSensorDevice& operator=(const MotionSensorDevice&) = delete;

    // Accelerometer, Gyroscope or Magnetometer.
    virtual MotionSensor kind() const = 0;
    // Names the device in log lines (its source and the name it gives itself).
    virtual std::string description() const = 0;
    // The current reading; none when it could not be read this time, or when
    // the device is gone (isGone() then says so).
    virtual std::optional<MotionVector> read() = 0;
    virtual bool isGone() const = 0;
};

} // namespace vorel
