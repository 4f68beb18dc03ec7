// The facts the mobile platform's device calls give, read on Linux: the model
// is the generic "PC", the hardware identifier the kernel's machine name, the
// OS version the numeric part of the kernel release, and the idiom the one
// the host plays (UIDevice).
//
// The vendor identifier is derived, never the machine identifier itself:
// /etc/machine-id must not leave the machine, and a game must not be able to
// match its players across vendors. Hashing it with the vendor keeps the
// identifier stable per machine and vendor, as the platform's own is.
#include "rt2/iOS/iOSDeviceFacts.h"

#include "platform/uikit/UIDevice.h"
#include "rt2/base/OpenFile.h"

#include <cstdio>
#include <nettle/sha2.h>
#include <random>
#include <sys/utsname.h>

namespace vorel {

namespace {

std::string readMachineId()
{
    for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        FileHandle file = openFile(path, "r");
        if (!file)
            continue;
        char line[128] {};
        if (std::fgets(line, sizeof line, file.get())) {
            std::string id(line);
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
                id.pop_back();
            if (!id.empty())
                return id;
        }
    }
    return {};
}

// Without a machine identifier: one for this process, so that nothing stable
// is made up.
std::string processMachineId()
{
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(random()) + "-" + std::to_string(random());
}

} // namespace

std::string vendorIdentifier(std::string_view machineId, std::string_view vendor)
{
    static constexpr std::string_view domain = "vorel.identifierForVendor";
    sha256_ctx hash;
    sha256_init(&hash);
    sha256_update(&hash, domain.size(), reinterpret_cast<const uint8_t*>(domain.data()));
    sha256_update(&hash, machineId.size(), reinterpret_cast<const uint8_t*>(machineId.data()));
    const uint8_t separator = 0;
    sha256_update(&hash, 1, &separator);
    sha256_update(&hash, vendor.size(), reinterpret_cast<const uint8_t*>(vendor.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&hash, sizeof digest, digest);

    // A version 4, variant 1 UUID from the first 16 bytes.
    digest[6] = uint8_t((digest[6] & 0x0F) | 0x40);
    digest[8] = uint8_t((digest[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

DeviceFacts readDeviceFacts(std::string_view vendor)
{
    DeviceFacts facts;
    facts.model = "PC";
    utsname name {};
    if (uname(&name) == 0) {
        facts.machine = name.machine;
        facts.systemName = name.sysname;
    }
    facts.systemVersion = UIDevice::currentDevice().systemVersion();
    facts.isPhone = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Phone;
    static const std::string machineId = [] {
        std::string id = readMachineId();
        return id.empty() ? processMachineId() : id;
    }();
    facts.vendorId = vendorIdentifier(machineId, vendor);
    return facts;
}

} // namespace vorel
