// Names of new temporary files under the game's temporary root ("tmp/" in the
// work directory), in the two forms the runtime hands out: the disk path and
// the path scripts use ("user://tmp/...").
// Thread-safe (an atomic counter).
#pragma once

#include <string>
#include <string_view>

namespace vorel {

struct TempFilePath {
    std::string diskPath;
    std::string virtualPath;
};

// A new name "tmp_<counter><seconds><microseconds>" + `extension` (with its
// dot; may be empty). The counter is process-wide and starts at 1. No file is
// made.
TempFilePath makeTempFilePath(std::string_view extension);

} // namespace vorel
