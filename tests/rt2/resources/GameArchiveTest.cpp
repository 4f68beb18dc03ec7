// Mounting a game's own package from a script's path: inside the game's folders
// only, and only real (correctly enciphered) zip archives.
#include "rt2/resources/GameArchive.h"

#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeZip;
namespace fs = std::filesystem;

namespace {

// Works on the shared FileUtils instance, so what a test mounts or sets stays until TearDown
// undoes it.
class GameArchiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_work / "subpacks");
        fs::create_directories(m_bundle);
        setResourcePath(m_bundle.string());
        // loadGameArchive receives just a path, so the work folder has to be known to the shared
        // instance beforehand.
        files().setWorkDirectory(m_work.string());
    }
    void TearDown() override
    {
        files().unmountAllPackages();
        // Also empties the work directory, which would otherwise carry over to the next test.
        files().reset();
        setResourcePath({});
    }
    static FileUtils& files() { return FileUtils::getInstance(); }

    TempDir m_dir;
    fs::path m_work { m_dir.path() / "work" };
    fs::path m_bundle { m_dir.path() / "bundle" };
};

TEST_F(GameArchiveTest, MountsPackagesInsideTheGameFoldersOnly)
{
    // Each archive has an entry name of its own. The rows below share one package list, so that
    // name tells which archive was mounted.
    writeZip(m_work / "subpacks" / "a.zip", { { "a/one.txt", "1" } });
    writeZip(m_dir.path() / "outside.zip", { { "b/two.txt", "2" } });
    writeZip(m_bundle / "c.zip", { { "c/three.txt", "3" } });
    vorel::test::writeFile(m_work / "subpacks" / "not.zip", "plain text, no archive");
    const std::string work = m_work.string() + "/";

    // The row with "../outside.zip" after the work folder begins with an allowed prefix but leads
    // to a real archive outside, so comparing the start of the text is not enough.
    const struct {
        std::string path;
        bool mounted;
        const char* entry; // an entry that becomes readable, or null
    } rows[] = {
        { work + "subpacks/a.zip", true, "a/one.txt" },
        { "c.zip", true, "c/three.txt" },
        { (m_dir.path() / "outside.zip").string(), false, "b/two.txt" },
        { work + "../outside.zip", false, "b/two.txt" },
        { "../outside.zip", false, "b/two.txt" },
        { work + "subpacks/not.zip", false, nullptr },
        { work + "subpacks/missing.zip", false, nullptr },
        { "", false, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(loadGameArchive(row.path), row.mounted);
        // Rows without an entry have no readable archive behind them, so the return value is all
        // there is to check.
        if (row.entry) {
            EXPECT_EQ(files().isFileInPackages(row.entry), row.mounted);
        }
    }
}

TEST_F(GameArchiveTest, EncipheredPackageNeedsTheRightKey)
{
    const std::string plain = writeZip(m_dir.path() / "plain.zip", { { "sub/x.js", "x()" } });
    vorel::test::writeFile(m_work / "subpacks" / "sub.bin", vorel::test::rc4Reference("right key", plain));
    const std::string path = m_work.string() + "/subpacks/sub.bin";

    files().setPackageKey("wrong key");
    EXPECT_FALSE(loadGameArchive(path));
    EXPECT_FALSE(files().isFileInPackages("sub/x.js"));
    // The key is looked up at each mount, and the earlier failure must not stick to the path.
    files().setPackageKey("right key");
    EXPECT_TRUE(loadGameArchive(path));
    EXPECT_TRUE(files().isFileInPackages("sub/x.js"));
}

TEST_F(GameArchiveTest, NoWorkDirectoryRefusesEveryAbsolutePath)
{
    writeZip(m_work / "subpacks" / "a.zip", { { "a/one.txt", "1" } });
    files().reset();
    // An empty work directory is stored as "/", with which every absolute path begins. The archive
    // is real and was inside the work folder before, so this refusal comes from the setting.
    files().setWorkDirectory("");
    EXPECT_FALSE(loadGameArchive((m_work / "subpacks" / "a.zip").string()));
    EXPECT_FALSE(files().isFileInPackages("a/one.txt"));
}

} // namespace
