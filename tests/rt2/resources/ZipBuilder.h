// Builds small zip archives for the resource tests with minizip's own writer,
// so no binary fixtures are checked in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::test {

struct ZipEntrySpec {
    std::string name;
    std::string content;
    bool stored { false }; // true: no compression, the content appears as is in the archive
    unsigned dosDate { 0 };
};

// Writes the archive to `path` and returns its bytes.
std::string writeZip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries);

// RC4 with a plain textbook implementation, independent of the code under test.
std::string rc4Reference(const std::string& key, std::string bytes);

} // namespace vorel::test
