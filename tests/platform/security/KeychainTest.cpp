#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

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

// A damaged file used to be refused on every read and write, so that one
// oversized item locked every later sign-in out: it is moved aside (kept,
// 0600) and the items start afresh.
TEST(Keychain, ADamagedFileIsMovedAsideAndTheItemsStartAfresh)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        { "not JSON", "{damaged" },
        { "too large",
            "{\"items\":[{\"service\":\"svc\",\"account\":\"a\",\"password\":\""
                + std::string(Keychain::maxFileBytes, 'x') + "\"}]}" },
        { "not an object", "[1,2]" },
        { "items not a list", "{\"items\":{}}" },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        Keychain keychain(folder.path());
        writeFile(keychain.file(), c.content);
        ::chmod(keychain.file().c_str(), 0644);
        EXPECT_EQ(keychain.genericPassword("svc", "a"), std::nullopt);
        const auto aside = folder.path() / "keychain.json.damaged";
        ASSERT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(readFile(aside), c.content);
        EXPECT_EQ(modeOf(aside), 0600u);
        EXPECT_FALSE(std::filesystem::exists(keychain.file()));
        const Status written = keychain.setGenericPassword("fresh", "svc", "a");
        ASSERT_TRUE(written.ok()) << written.toString();
        EXPECT_EQ(keychain.genericPassword("svc", "a"), "fresh");
        // A second damage keeps the first one's copy.
        writeFile(keychain.file(), "{again");
        ASSERT_TRUE(keychain.setGenericPassword("third", "svc", "a").ok());
        EXPECT_EQ(readFile(aside), c.content);
        EXPECT_EQ(readFile(folder.path() / "keychain.json.damaged.1"), "{again");
        EXPECT_EQ(keychain.genericPassword("svc", "a"), "third");
    }
}

// What would not read back is never written: an item over the item bound, or
// a change that makes the file larger than the reader takes (escapes grow a
// secret sixfold), leaves every item as it was; a batch is all or nothing.
TEST(Keychain, TooLargeItemsAreRefusedAndNothingIsWritten)
{
    TempDir folder;
    Keychain keychain(folder.path());
    ASSERT_TRUE(keychain.setGenericPassword("kept", "svc", "a").ok());
    const std::string before = readFile(keychain.file());
    const std::string big(Keychain::maxItemBytes + 1, 's');
    const std::string controls(Keychain::maxItemBytes, '\x01');
    const struct {
        const char* name;
        std::vector<Keychain::Item> items;
    } cases[] = {
        { "secret over the bound", { { "svc", "a", big } } },
        { "account over the bound", { { "svc", big, "x" } } },
        { "second of a batch over the bound", { { "svc", "a", "new" }, { "svc", "sid", big } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(keychain.setGenericPasswords(c.items).ok());
        EXPECT_EQ(readFile(keychain.file()), before);
        EXPECT_EQ(keychain.genericPassword("svc", "a"), "kept");
    }
    // Each fits, but together their escapes pass the file's bound.
    Status grown;
    int n = 0;
    for (; n < 20 && grown.ok(); ++n)
        grown = keychain.setGenericPassword(controls, "svc", "c" + std::to_string(n));
    EXPECT_FALSE(grown.ok()) << "the file grew past what is read back";
    EXPECT_LE(std::filesystem::file_size(keychain.file()), Keychain::maxFileBytes);
    EXPECT_EQ(keychain.genericPassword("svc", "a"), "kept");
    EXPECT_EQ(keychain.genericPassword("svc", "c" + std::to_string(n - 1)), std::nullopt);
    // A batch that fits is kept whole.
    const Keychain::Item both[] = { { "svc", "a", "pw" }, { "svc", "sid", "s1" } };
    ASSERT_TRUE(keychain.setGenericPasswords(both).ok());
    EXPECT_EQ(keychain.genericPassword("svc", "a"), "pw");
    EXPECT_EQ(keychain.genericPassword("svc", "sid"), "s1");
}
