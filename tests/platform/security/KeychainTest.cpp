#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorel;
using vorel::test::readFile;
using vorel::test::TempDir;
using vorel::test::writeFile;

namespace {

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status { };
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

} // namespace

TEST(Keychain, ItemsAreAddedReplacedAndDeletedPerServiceAndAccount)
{
    TempDir folder;
    Keychain keychain(folder.path() / "Keychains");
    EXPECT_EQ(keychain.genericPassword("svc", "a"), std::nullopt);
    ASSERT_TRUE(keychain.setGenericPassword("first", "svc", "a").ok());
    ASSERT_TRUE(keychain.setGenericPassword("other", "svc", "b").ok());
    ASSERT_TRUE(keychain.setGenericPassword("密码", "svc", "a").ok());
    EXPECT_EQ(keychain.genericPassword("svc", "a"), "密码");
    EXPECT_EQ(keychain.genericPassword("svc", "b"), "other");
    EXPECT_EQ(keychain.genericPassword("other", "a"), std::nullopt);
    // Another instance on the same folder reads what was written.
    EXPECT_EQ(Keychain(folder.path() / "Keychains").genericPassword("svc", "a"), "密码");
    ASSERT_TRUE(keychain.deleteGenericPassword("svc", "a").ok());
    ASSERT_TRUE(keychain.deleteGenericPassword("svc", "never").ok());
    EXPECT_EQ(keychain.genericPassword("svc", "a"), std::nullopt);
    EXPECT_EQ(keychain.genericPassword("svc", "b"), "other");
}

TEST(Keychain, OnlyTheUserCanReachTheFile)
{
    TempDir folder;
    const auto keychainFolder = folder.path() / "Keychains";
    // A folder someone made readable for all is narrowed at the first write.
    std::filesystem::create_directories(keychainFolder);
    ::chmod(keychainFolder.c_str(), 0755);
    const mode_t oldMask = ::umask(0);
    Keychain keychain(keychainFolder);
    Status written = keychain.setGenericPassword("secret", "svc", "a");
    ::umask(oldMask);
    ASSERT_TRUE(written.ok()) << written.toString();
    EXPECT_EQ(modeOf(keychainFolder), 0700u);
    EXPECT_EQ(modeOf(keychain.file()), 0600u);
    ASSERT_TRUE(keychain.setGenericPassword("again", "svc", "a").ok());
    EXPECT_EQ(modeOf(keychain.file()), 0600u);
}

TEST(Keychain, ADamagedFileIsNeitherReadNorOverwritten)
{
    TempDir folder;
    Keychain keychain(folder.path());
    writeFile(keychain.file(), "{damaged");
    EXPECT_EQ(keychain.genericPassword("svc", "a"), std::nullopt);
    EXPECT_FALSE(keychain.setGenericPassword("x", "svc", "a").ok());
    EXPECT_EQ(readFile(keychain.file()), "{damaged");
}
