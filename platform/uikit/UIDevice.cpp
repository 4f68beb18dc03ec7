// Battery facts from the kernel's power-supply attributes, read at each ask.
#include "platform/uikit/UIDevice.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/PlatformInfo.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vorel {

namespace {

// A file that can't be opened gives an empty string, which matches no type or status and fails the
// capacity parse, so callers need no separate check for a missing attribute. Just the first line
// is read.
std::string readAttribute(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

std::string UIDevice::systemVersion() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // The number packs major in the top 8 bits, minor in the next 8 and patch in the low 16:
    // 0x06010000 gives "6.1.0".
    const uint32_t number = systemVersionNumber();
    return std::to_string(number >> 24) + "." + std::to_string((number >> 16) & 0xFF) + "."
        + std::to_string(number & 0xFFFF);
}

UIDevice& UIDevice::currentDevice()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIDevice device;
    return device;
}

std::string UIDevice::batteryFolder() const
{
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    // With the error code passed in, a missing folder makes an empty range instead of throwing, so
    // a machine without power supplies ends up with an empty result.
    for (const auto& entry : std::filesystem::directory_iterator(m_powerSupplyFolder, error))
        supplies.push_back(entry.path());
    // Directory order is arbitrary; the first battery by name is stable.
    std::sort(supplies.begin(), supplies.end());
    for (const auto& supply : supplies) {
        if (readAttribute(supply / "type") == "Battery")
            return supply.string();
    }
    return {};
}

UIDeviceBatteryState UIDevice::batteryState() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_batteryMonitoring)
        return UIDeviceBatteryState::Unknown;
    const std::string folder = batteryFolder();
    if (folder.empty())
        return UIDeviceBatteryState::Unknown;
    const std::string status = readAttribute(std::filesystem::path(folder) / "status");
    if (status == "Charging")
        return UIDeviceBatteryState::Charging;
    if (status == "Full")
        return UIDeviceBatteryState::Full;
    // A battery that is plugged in but held at its charge reports "Not charging" and counts as
    // Unplugged here. Any status not matched above, including an empty one, falls through to
    // Unknown.
    if (status == "Discharging" || status == "Not charging")
        return UIDeviceBatteryState::Unplugged;
    return UIDeviceBatteryState::Unknown;
}

float UIDevice::batteryLevel() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_batteryMonitoring)
        return -1;
    const std::string folder = batteryFolder();
    if (folder.empty())
        return -1;
    const std::string capacity = readAttribute(std::filesystem::path(folder) / "capacity");
    int percent = 0;
    auto [end, error] = std::from_chars(capacity.data(), capacity.data() + capacity.size(), percent);
    // The whole text must be one number from 0 to 100: "87" gives 0.87, while "87%", "" and "101"
    // give -1.
    if (error != std::errc() || end != capacity.data() + capacity.size() || percent < 0 || percent > 100)
        return -1;
    return float(percent) / 100;
}

} // namespace vorel
