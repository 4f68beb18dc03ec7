// The readings of the motion and heading stand-ins, as the platform reports
// them: acceleration in g, rotation rate in radians per second, attitude in
// radians, headings and their accuracy in degrees.
#pragma once

#include <string>
#include <variant>

namespace vorel {

struct CMAcceleration {
    double x { 0 };
    double y { 0 };
    double z { 0 };
};

struct CMRotationRate {
    double x { 0 };
    double y { 0 };
    double z { 0 };
};

struct CMAttitude {
    double roll { 0 };
    double pitch { 0 };
    double yaw { 0 };
};

struct CLHeading {
    double magneticHeading { 0 };
    // Negative when the true heading is not known.
    double trueHeading { -1 };
    double headingAccuracy { 0 };
};

// Why a sensor stopped delivering.
struct MotionError {
    std::string localizedDescription;
};

enum class MotionSensor { Accelerometer, Gyroscope, DeviceMotion, Magnetometer, Heading };

using MotionReading = std::variant<CMAcceleration, CMRotationRate, CMAttitude, CLHeading>;

} // namespace vorel
