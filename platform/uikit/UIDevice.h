// UIDevice: the system version, the battery facts and the user-interface idiom.
// The system version is the numeric part of the kernel release. The battery facts
// come from the kernel's power-supply classes (/sys/class/power_supply): the
// first supply of type "Battery" gives the level (its "capacity" in percent)
// and the state (its "status"); a machine without a battery reports an
// unknown state and level -1. A desktop has no idiom of its own: the host
// says which device kind it plays.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

enum class UIDeviceBatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };
enum class UIUserInterfaceIdiom : int { Phone = 0, Pad = 1 };

class UIDevice {
public:
    static UIDevice& currentDevice();

    // The OS version as "major.minor.patch" ("6.1.0").
    std::string systemVersion() const;

    // The folder the power supplies are read from (tests give their own).
    void setPowerSupplyFolder(std::string folder) { m_powerSupplyFolder = std::move(folder); }

    // None until the host sets one: the device does not answer.
    std::optional<UIUserInterfaceIdiom> userInterfaceIdiom() const { return m_idiom; }
    void setUserInterfaceIdiom(std::optional<UIUserInterfaceIdiom> idiom) { m_idiom = idiom; }

    bool isBatteryMonitoringEnabled() const { return m_batteryMonitoring; }
    void setBatteryMonitoringEnabled(bool enabled) { m_batteryMonitoring = enabled; }
    // Unknown while monitoring is off.
    UIDeviceBatteryState batteryState() const;
    // 0 to 1; -1 while monitoring is off or when unknown.
    float batteryLevel() const;
    // The keyboard's click for a custom input key; recorded (there is no key
    // sound on the desktop), so the input clicks played can be counted.
    void playInputClick() { ++m_inputClicks; }
    uint64_t inputClicks() const { return m_inputClicks; }

private:
    // The folder of the first battery, or empty.
    std::string batteryFolder() const;

    std::string m_powerSupplyFolder { "/sys/class/power_supply" };
    bool m_batteryMonitoring { false };
    std::optional<UIUserInterfaceIdiom> m_idiom;
    uint64_t m_inputClicks { 0 };
};

} // namespace vorel
