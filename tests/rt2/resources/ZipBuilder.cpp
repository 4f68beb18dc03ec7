// Test archives are written through minizip's zip writer into the test's own
// temporary folder and read back, which gives real archives of every shape the
// tests need (stored or deflated entries, odd names, duplicates).
#include "tests/rt2/resources/ZipBuilder.h"

#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <zip.h>

namespace vorel::test {

std::string writeZip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr) << path;
    if (!zip)
        return {};
    for (const auto& entry : entries) {
        zip_fileinfo info {};
        info.dosDate = entry.dosDate;
        const int method = entry.stored ? 0 : Z_DEFLATED;
        EXPECT_EQ(ZIP_OK,
            zipOpenNewFileInZip64(
                zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION, 0));
        if (!entry.content.empty()) {
            EXPECT_EQ(ZIP_OK, zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())));
        }
        EXPECT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    EXPECT_EQ(ZIP_OK, zipClose(zip, nullptr));
    return readFile(path);
}

std::string rc4Reference(const std::string& key, std::string bytes)
{
    uint8_t state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + uint8_t(key[i % key.size()])) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < bytes.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        bytes[n] = char(uint8_t(bytes[n]) ^ state[(state[i] + state[j]) & 0xFF]);
    }
    return bytes;
}

} // namespace vorel::test
