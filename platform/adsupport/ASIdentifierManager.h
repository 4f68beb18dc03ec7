// ASIdentifierManager: the device's advertising identifier, a random UUID made
// once per data folder and kept in it, so it stays the same across launches
// and goes away with the application's data. Any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace vorel {

class ASIdentifierManager {
public:
    // The identifier kept under `folder` (made at the first ask).
    explicit ASIdentifierManager(std::filesystem::path folder);
    ASIdentifierManager(const ASIdentifierManager&) = delete;
    ASIdentifierManager& operator=(const ASIdentifierManager&) = delete;

    // The identifier as an upper-case UUID text ("8-4-4-4-12"). Made from the
    // system's random source and stored the first time; a stored text that is
    // not a UUID is replaced. When it cannot be stored, the identifier lives
    // for the process only (logged).
    std::string advertisingIdentifier();

private:
    const std::filesystem::path m_folder;
    std::mutex m_lock;
    std::string m_identifier;
};

} // namespace vorel
