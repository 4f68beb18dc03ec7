/*
 * Sets preferences on one UserDefaults object, has synchronize write them to a JSON file, and
 * reads that file back through another object. The tests pin down how typed reads treat absent
 * keys and values of another type, and how a file that cannot be used is replaced.
 */
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorel;
using vorel::test::readFile;
using vorel::test::TempDir;
using vorel::test::writeFile;

TEST(UserDefaults, TypedValuesSurviveSynchronizeAndReload)
{
    TempDir folder;
    const auto file = UserDefaults::standardFile(ApplicationPaths(folder.path() / "bundle", folder.path() / "data"));
    EXPECT_EQ(file, folder.path() / "data" / "Library" / "Preferences" / "standard.json");
    {
        UserDefaults defaults(file);
        defaults.setStringForKey("中文 name", "text");
        // One beyond 2^53 in magnitude, which a double cannot hold: a store that passed integers
        // through double would give back -9007199254740992.
        defaults.setIntegerForKey(-9007199254740993, "integer");
        defaults.setDoubleForKey(2.5, "number");
        defaults.setBoolForKey(true, "switch");
        defaults.setStringForKey("gone", "removed");
        defaults.removeObjectForKey("removed");
        ASSERT_TRUE(defaults.synchronize().ok());
    }
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.stringForKey("text"), "中文 name");
    EXPECT_EQ(reloaded.integerForKey("integer"), -9007199254740993);
    EXPECT_EQ(reloaded.doubleForKey("number"), 2.5);
    EXPECT_EQ(reloaded.boolForKey("switch"), true);
    EXPECT_FALSE(reloaded.hasKey("removed"));
    // Absent keys and other types read as nothing; switches and integers read each other.
    EXPECT_EQ(reloaded.stringForKey("absent"), std::nullopt);
    EXPECT_EQ(reloaded.stringForKey("integer"), std::nullopt);
    EXPECT_EQ(reloaded.integerForKey("text"), std::nullopt);
    EXPECT_EQ(reloaded.integerForKey("switch"), 1);
    EXPECT_EQ(reloaded.boolForKey("integer"), true);
    // Nothing but the file is left in the folder: the temporary file was renamed.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(UserDefaults, SetterReplacesAValueOfAnotherType)
{
    TempDir folder;
    UserDefaults defaults(folder.path() / "d.json");
    defaults.setStringForKey("1", "key");
    defaults.setIntegerForKey(2, "key");
    EXPECT_EQ(defaults.integerForKey("key"), 2);
    EXPECT_EQ(defaults.stringForKey("key"), std::nullopt);
}

TEST(UserDefaults, DamagedFileStartsEmptyAndIsReplaced)
{
    TempDir folder;
    const auto file = folder.path() / "d.json";
    // Broken syntax, valid JSON whose top level is not an object, and an empty file are each
    // treated as holding no values.
    for (const char* content : { "{not json", "[1, 2]", "" }) {
        SCOPED_TRACE(content);
        writeFile(file, content);
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.hasKey("a"));
        defaults.setIntegerForKey(1, "a");
        ASSERT_TRUE(defaults.synchronize().ok());
        // The comparison is with the whole file, so nothing of the damaged content may remain
        // beside the new key.
        EXPECT_EQ(readFile(file), "{\"a\":1}");
    }
}
