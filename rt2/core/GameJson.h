// GameJson: the game package's "game.json", read through the file system on
// the first lookup (from the mounted package, else the work directory). A
// missing, empty or malformed file gives null for every lookup.
// REQUIRES: main thread only; made and dropped within the game boot.
#pragma once

#include "rt2/base/Json.h"

#include <optional>
#include <string>

namespace vorel {

class GameJson {
public:
    // The text of the string member `key`; nullopt when the file failed, the
    // member is absent or it is no string.
    std::optional<std::string> getString(const char* key);
    // Reads and parses the file unless that was done (or failed) already.
    void load();

private:
    bool m_loaded { false };
    bool m_failed { false };
    JsonDocument m_document;
};

} // namespace vorel
