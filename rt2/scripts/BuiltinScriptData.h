// The packed built-in scripts as the build leaves them in the program: one
// zlib stream (RFC 1950) that inflates to the three scripts, each followed by
// one NUL byte, in the order of BuiltinScriptId. The definition is generated
// by the packer at build time; its sizes and offsets are measured there.
#pragma once

#include <array>
#include <cstddef>

namespace vorel {

inline constexpr size_t builtinScriptCount = 3;

struct BuiltinScriptData {
    const unsigned char* stream;
    size_t streamSize;
    size_t inflatedSize;
    std::array<size_t, builtinScriptCount> offsets;
};

// The bundle built into this program.
extern const BuiltinScriptData builtinScriptData;

} // namespace vorel
