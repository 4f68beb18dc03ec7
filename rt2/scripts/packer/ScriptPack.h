// The packed form of the built-in scripts: the scripts one after another, each
// followed by one NUL byte, compressed as one zlib stream (RFC 1950), with the
// inflated size and where each script starts. The packer writes it as a C++
// source file so that the runtime carries the stream and its table as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel::packer {

struct ScriptPack {
    std::vector<uint8_t> stream;
    size_t inflatedSize { 0 };
    std::vector<size_t> offsets;
};

// Packs `scripts` in order. Null with `error` set when a script contains a NUL
// byte (it would end the script early) or zlib fails.
std::optional<ScriptPack> packScripts(const std::vector<std::string>& scripts, std::string& error);

// The C++ source that defines vorel::builtinScriptData from `pack`.
// REQUIRES: pack.offsets holds one offset per built-in script.
std::string scriptPackSource(const ScriptPack& pack);

} // namespace vorel::packer
