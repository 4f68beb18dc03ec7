// The device facts of the machine the runtime runs on, in the names the game
// expects of the mobile platform: the generic model name, the hardware
// identifier, the OS name and version, and an identifier for the vendor.
// Thread-safe.
#pragma once

#include "rt2/core/SystemInfo.h"

#include <string>
#include <string_view>

namespace vorel {

// The facts of this machine; `vendor` names the application's vendor (its
// bundle identifier's leading part), on which the vendor identifier depends.
DeviceFacts readDeviceFacts(std::string_view vendor);

// A UUID text derived from `machineId` and `vendor` with SHA-256: stable for
// one machine and vendor, different across vendors, and revealing nothing of
// the machine's own identifier.
std::string vendorIdentifier(std::string_view machineId, std::string_view vendor);

} // namespace vorel
