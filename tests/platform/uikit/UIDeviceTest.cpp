// Battery facts from a power-supply folder laid out like the kernel's.
#include "platform/uikit/UIDevice.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;

namespace {

// An empty status or capacity leaves that file out altogether, which is how the mains supply and
// the row without a capacity are made.
void writeSupply(const std::filesystem::path& folder, const std::string& type, const std::string& status,
    const std::string& capacity)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "type") << type << "\n";
    if (!status.empty())
        std::ofstream(folder / "status") << status << "\n";
    if (!capacity.empty())
        std::ofstream(folder / "capacity") << capacity << "\n";
}

} // namespace

TEST(UIDevice, ReadsTheFirstBattery)
{
    struct Row {
        const char* status;
        const char* capacity;
        UIDeviceBatteryState state;
        float level;
    };
    // The capacity is a percentage, so "85" gives 0.85. Text that is no number, a value over 100
    // or a missing file gives -1, yet the state is still read from its own file. A capacity of "0"
    // is a real level of 0.0 and must not be mistaken for -1.
    const Row rows[] = {
        { "Charging", "85", UIDeviceBatteryState::Charging, 0.85f },
        { "Full", "100", UIDeviceBatteryState::Full, 1.0f },
        { "Discharging", "3", UIDeviceBatteryState::Unplugged, 0.03f },
        { "Not charging", "60", UIDeviceBatteryState::Unplugged, 0.6f },
        { "Unknown", "0", UIDeviceBatteryState::Unknown, 0.0f },
        { "Charging", "abc", UIDeviceBatteryState::Charging, -1 },
        { "Charging", "150", UIDeviceBatteryState::Charging, -1 },
        { "Charging", "", UIDeviceBatteryState::Charging, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + row.capacity);
        TempDir dir;
        writeSupply((dir.path() / "AC").string(), "Mains", "", "");
        // BAT0 stands between a mains supply, to be passed over for its type, and a second
        // battery. Had BAT1 been taken, the first row would show Unplugged and 0.1 instead of
        // Charging and 0.85.
        writeSupply((dir.path() / "BAT0").string(), "Battery", row.status, row.capacity);
        writeSupply((dir.path() / "BAT1").string(), "Battery", "Discharging", "10");
        UIDevice device;
        device.setPowerSupplyFolder(dir.path().string());
        device.setBatteryMonitoringEnabled(true);
        EXPECT_EQ(row.state, device.batteryState());
        EXPECT_FLOAT_EQ(row.level, device.batteryLevel());
    }
}

TEST(UIDevice, UnknownWithoutBatteryOrMonitoring)
{
    TempDir dir;
    writeSupply((dir.path() / "AC").string(), "Mains", "", "");
    UIDevice device;
    device.setPowerSupplyFolder(dir.path().string());
    device.setBatteryMonitoringEnabled(true);
    EXPECT_EQ(UIDeviceBatteryState::Unknown, device.batteryState());
    EXPECT_EQ(-1, device.batteryLevel());

    // Now there is a battery to find, so Unknown and -1 can only come from monitoring being off.
    writeSupply((dir.path() / "BAT0").string(), "Battery", "Charging", "50");
    device.setBatteryMonitoringEnabled(false);
    EXPECT_EQ(UIDeviceBatteryState::Unknown, device.batteryState());
    EXPECT_EQ(-1, device.batteryLevel());

    // With monitoring on again, a folder that doesn't exist must read like one without a battery.
    device.setPowerSupplyFolder((dir.path() / "missing").string());
    device.setBatteryMonitoringEnabled(true);
    EXPECT_EQ(-1, device.batteryLevel());
}
