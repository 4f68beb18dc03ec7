// The kernel's Industrial I/O motion sensors, read through sysfs: under the
// devices folder (normally /sys/bus/iio/devices) each "iio:deviceN" with the
// raw x, y and z channels of an accelerometer ("in_accel_x_raw" ...), a
// gyroscope ("in_anglvel_*") or a magnetometer ("in_magn_*") gives one device
// per kind. A value is (raw + offset) × scale, the scale and offset being the
// group's ("in_accel_scale") or the axis' own ("in_accel_x_scale"), turned
// onto the device's axes by the mount matrix ("in_accel_mount_matrix" or
// "mount_matrix", rows separated by ";"), then from the kernel's units (m/s²
// pointing away from the ground, rad/s, gauss) into the platform's (g towards
// the ground, rad/s, µT). A device whose raw files can no longer be opened
// has been removed.
#pragma once

#include "platform/coremotion/MotionSensorDevice.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vorel {

// The default place of the IIO devices.
inline constexpr const char* iioDevicesFolder = "/sys/bus/iio/devices";

// The motion sensors under `root`, in the order of the devices' names. A
// device whose scale or mount matrix cannot be read is skipped with a log line.
std::vector<std::unique_ptr<MotionSensorDevice>> findIioMotionSensors(const std::filesystem::path& root);

} // namespace vorel
