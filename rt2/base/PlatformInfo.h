// Facts about the system the runtime runs on.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorel {

// (major << 24) + (minor << 16) + patch of a version text of decimal numbers
// separated by "."; missing or non-numeric parts count 0, and each part is
// cut to its field (8 bits for major and minor, 16 for the patch).
uint32_t parseVersionNumber(std::string_view text);
// parseVersionNumber() of the running OS's version (the kernel release on
// Linux), read on the first call and cached. Thread-safe.
uint32_t systemVersionNumber();
// The CPU architecture the runtime was built for ("arm64", "x86_64", ...).
const char* cpuArchitectureName();

} // namespace vorel
