// The real host feeds the game's sensors from the machine: a recorded IIO
// folder given with --iio-devices reaches a mini-game's accelerometer and
// compass handlers, and a folder without sensors leaves them unavailable with
// a log line that says where they were looked for.
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Both tests run this script. The literals join into one line without breaks, so each statement
// needs its semicolon. Tilt is printed to three decimals, which hides small rounding differences
// from the sensor scale.
const char* sensorGame = "wx.onAccelerometerChange(function (r) { console.log('tilt ' + r.x.toFixed(3) + ' ' +"
                         " r.y.toFixed(3) + ' ' + r.z.toFixed(3)); });"
                         "wx.onCompassChange(function (r) { console.log('heading ' + r.direction); });"
                         "wx.startCompass({ fail: function () { console.log('no compass'); } });";

// Creates the device folder on demand, so calls for one device can come in any order; the value
// ends in a newline, as in a sysfs file.
void writeSensor(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, text + "\n");
}

TEST(HostSensors, ARecordedIioFolderFeedsTheGame)
{
    TempDir dir;
    const auto devices = dir.path() / "iio";
    const auto imu = devices / "iio:device0";
    writeSensor(imu / "name", "lis3dh");
    writeSensor(imu / "in_accel_x_raw", "0");
    // Raw times scale is in m/s², and the game sees g with the sign turned: -512 * 0.009576 is
    // about -4.903, which divided by 9.80665 and negated gives 0.500. In the same way -1024 on z
    // gives 1.000.
    writeSensor(imu / "in_accel_y_raw", "-512");
    writeSensor(imu / "in_accel_z_raw", "-1024");
    writeSensor(imu / "in_accel_scale", "0.009576"); // 1024 steps a g
    // This device has no name file, so it has to be found by its in_magn channels. Scaled, x is
    // -250 * 0.0015 = -0.375 and y is 0, for which the game must read a heading of 90.
    const auto compass = devices / "iio:device1";
    writeSensor(compass / "in_magn_x_raw", "-250");
    writeSensor(compass / "in_magn_y_raw", "0");
    writeSensor(compass / "in_magn_z_raw", "-400");
    writeSensor(compass / "in_magn_scale", "0.0015");
    const auto package = dir.path() / "tilt.zip";
    writeZip(package, { { "game.json", "{}" }, { "game.js", sensorGame } });
    HostRun run = runHost("",
        { "--headless", "--entry", package.string(), "--frames", "240", "--data", (dir.path() / "data").string(),
            "--iio-devices", devices.string() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("tilt 0.000 0.500 1.000"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("heading 90"), std::string::npos) << run.output;
}

TEST(HostSensors, NoSensorsAreUnavailableAndSaySo)
{
    TempDir dir;
    const auto devices = dir.path() / "iio";
    std::filesystem::create_directories(devices / "iio:device0");
    // A light sensor makes the folder hold a real device, so the test shows that a device without
    // motion channels is not taken for one.
    writeSensor(devices / "iio:device0" / "in_illuminance_raw", "10");
    const auto package = dir.path() / "tilt.zip";
    writeZip(package, { { "game.json", "{}" }, { "game.js", sensorGame } });
    HostRun run = runHost("",
        { "--headless", "--entry", package.string(), "--frames", "30", "--data", (dir.path() / "data").string(),
            "--iio-devices", devices.string() });
    // Missing sensors must not fail the run: the host still plays its frames and exits with 0.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // SDL finds sensors and controllers apart from the given folder, so on a machine that has them
    // the checks below cannot hold. This has to come before them.
    if (run.output.find("Motion sensors: SDL sensor") != std::string::npos
        || run.output.find("Motion sensors: game controller") != std::string::npos)
        GTEST_SKIP() << "this machine has SDL motion sensors of its own";
    // The expected line contains this test's own temporary path, which proves that the search used
    // the folder from --iio-devices.
    EXPECT_NE(run.output.find("Motion sensors: none found (looked for SDL sensors, game controllers with motion "
                              "sensors, and IIO accelerometers, gyroscopes and magnetometers under "
                  + devices.string() + ")"),
        std::string::npos)
        << run.output;
    // The handlers are registered but must never be called, not even with zeros, which would print
    // a tilt line.
    EXPECT_EQ(run.output.find("tilt "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("heading "), std::string::npos) << run.output;
}

} // namespace
} // namespace vorel::test
