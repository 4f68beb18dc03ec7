/*
 * Checks how FileUtils finds, reads and mounts content from three places: mounted zip packages,
 * the bundle folder and absolute paths on disk. The fixture gives each test a temporary directory
 * with a bundle folder inside, registers that folder as the resource path before the test body and
 * clears it afterwards. Tests build archives with writeZip, encipher some with rc4Reference, mount
 * them and compare the bytes read back as text. Where logging matters, a capture starts just
 * before the calls under test and is taken right after them. The last test reads on several
 * threads while another package is being mounted.
 */
#include "rt2/resources/FileUtils.h"
#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vorel;
using vorel::test::rc4Reference;
using vorel::test::TempDir;
using vorel::test::writeZip;
namespace fs = std::filesystem;

namespace {

// A null buffer becomes an empty string, so a missing file and an empty one look the same here.
// The length comes from getSize(), so zero bytes inside the content are kept.
std::string text(const DataBuffer& buffer)
{
    return buffer.getBytes() ? std::string(reinterpret_cast<const char*>(buffer.getBytes()), buffer.getSize()) : "";
}

// A failed read turns into its status in parentheses, so a mismatch shows why the read failed
// instead of an empty string.
std::string text(const Result<DataBuffer>& read)
{
    return read ? text(*read) : "(" + read.status().toString() + ")";
}

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        setLogLevel(2);
        fs::create_directories(m_bundle);
        setResourcePath(m_bundle.string());
    }
    // The resource path is set through a free function and outlives the fixture, so it must be
    // cleared or the next test could look in this test's directory.
    void TearDown() override { setResourcePath({}); }

    // The name may include a subfolder, as in "sub/nested", which no test creates beforehand.
    fs::path bundleFile(const std::string& name, const std::string& content)
    {
        vorel::test::writeFile(m_bundle / name, content);
        return m_bundle / name;
    }

    TempDir m_dir;
    // Built from m_dir, so it has to stay declared after it: members are initialised in
    // declaration order.
    fs::path m_bundle { m_dir.path() / "bundle" };
    FileUtils m_files;
};

} // namespace

TEST_F(FileUtilsTest, RelativeNamesComeFromPackagesInMountOrderThenTheBundle)
{
    // Entry names tell which places hold the entry and the content tells which place answered.
    // "first-and-second" is in both packages with different content, so the read reveals which
    // mount wins.
    writeZip(m_dir.path() / "first.zip",
        { { "in-first", "first" }, { "first-and-bundle", "first" }, { "first-and-second", "first" } });
    writeZip(m_dir.path() / "second.zip",
        { { "in-second", "second" }, { "second-and-bundle", "second" }, { "first-and-second", "second" } });
    ASSERT_TRUE(m_files.mountPackage((m_dir.path() / "first.zip").string()));
    ASSERT_TRUE(m_files.mountPackage((m_dir.path() / "second.zip").string()));
    bundleFile("in-bundle", "bundle");
    bundleFile("first-and-bundle", "bundle");
    bundleFile("second-and-bundle", "bundle");
    bundleFile("sub/nested", "bundle");
    // Lies beside the bundle folder, not in it: the absolute path finds it, while the relative
    // name "on-disk" must find nothing.
    vorel::test::writeFile(m_dir.path() / "on-disk", "disk");

    struct {
        std::string path;
        std::string expected; // empty: found nowhere
    } cases[] = {
        { "in-first", "first" },
        { "in-second", "second" },
        { "in-bundle", "bundle" },
        { "sub/nested", "bundle" },
        { "first-and-bundle", "first" },
        { "second-and-bundle", "second" },
        { "first-and-second", "first" },
        { (m_dir.path() / "on-disk").string(), "disk" },
        { "on-disk", "" },
        { "nowhere", "" },
        { (m_dir.path() / "in-bundle").string(), "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The lookup order must not depend on the mode, and this plain ASCII content must come out
        // the same in both.
        for (bool binary : { true, false }) {
            SCOPED_TRACE(binary ? "binary" : "text");
            DataBuffer data = m_files.getFileData(c.path, binary);
            EXPECT_EQ(c.expected, text(data));
            if (!c.expected.empty()) {
                // Reads one byte past the counted content: the buffer must hold a terminating zero
                // that getSize() leaves out, so "first" has size 5 and a zero at index 5.
                EXPECT_EQ(0, data.getBytes()[data.getSize()]);
            }
        }
        // The existence check has to agree with the read for each path, including the empty one.
        EXPECT_EQ(!c.expected.empty(), m_files.isFileExist(c.path));
    }
    EXPECT_TRUE(m_files.isDirectoryExist("sub"));
    EXPECT_TRUE(m_files.isDirectoryExist(m_dir.path().string()));
    // The name exists in the bundle but is a file, so mere existence is not enough.
    EXPECT_FALSE(m_files.isDirectoryExist("in-bundle"));
    EXPECT_FALSE(m_files.isDirectoryExist(""));
    // The two packages hold "first" (5 bytes) and "second" (6 bytes) under this name, so 5 shows
    // that entry info follows mount order as reads do.
    EXPECT_EQ(5u, m_files.getPackageEntryInfo("first-and-second").uncompressedSize);
    // Entry info covers packages alone; a file found just in the bundle gives a size of zero.
    EXPECT_EQ(0u, m_files.getPackageEntryInfo("in-bundle").uncompressedSize);

    m_files.unmountAllPackages();
    // The same name answered "first" while the package was mounted. Unmounting must uncover the
    // bundle file, so an earlier answer may not linger.
    EXPECT_EQ("bundle", text(m_files.getFileData("first-and-bundle", true)));
    EXPECT_FALSE(m_files.isFileExist("in-first"));
}

TEST_F(FileUtilsTest, PackageEntriesAreNeverConverted)
{
    // The three leading bytes are the UTF-8 byte order mark, which makes any text conversion
    // visible.
    const std::string withMark = "\xEF\xBB\xBFhi";
    writeZip(m_dir.path() / "p.zip", { { "pkg.txt", withMark }, { "latin.txt", "\xE9" } });
    ASSERT_TRUE(m_files.mountPackage((m_dir.path() / "p.zip").string()));
    bundleFile("bundle.txt", withMark);
    EXPECT_EQ(withMark, text(m_files.getFileData("pkg.txt", false)));
    // Byte E9 is a letter in ISO-8859-1 and would become the two bytes C3 A9 in UTF-8. Getting the
    // single byte back shows that the encoding argument has no effect on a package entry.
    EXPECT_EQ("\xE9", text(m_files.getFileData("latin.txt", false, "ISO-8859-1")));
    // The contrast to the package entry: a bundle file read as text loses the mark, and the binary
    // read below keeps it.
    EXPECT_EQ("hi", text(m_files.getFileData("bundle.txt", false)));
    EXPECT_EQ(withMark, text(m_files.getFileData("bundle.txt", true)));
}

TEST_F(FileUtilsTest, MountsPlainAndEncipheredPackagesFromFileAndMemory)
{
    // The key ends in a control byte and a byte above 7F, so it has to be used as raw bytes and
    // not as printable text.
    const std::string key = "package-key-\x01\xFF";
    const std::string plain = writeZip(m_dir.path() / "plain.zip", { { "a.txt", "from plain" } });
    writeZip(m_dir.path() / "inner.zip", { { "inner.txt", "from inner" } });
    const std::string inner = vorel::test::readFile(m_dir.path() / "inner.zip");
    // The whole archive is enciphered, not its single entries, so the file does not look like a
    // zip until the key is applied.
    vorel::test::writeFile(m_dir.path() / "enc.pkg", rc4Reference(key, plain));
    bundleFile("plain-in-bundle.zip", plain);
    bundleFile("enc-in-bundle.pkg", rc4Reference(key, plain));
    // Holds the inner archive twice, plain and enciphered, so that a package can be mounted from
    // an entry of one already mounted.
    writeZip(m_dir.path() / "outer.zip",
        { { "nested/inner.zip", inner }, { "nested/inner.pkg", rc4Reference(key, inner) } });

    struct {
        const char* label;
        std::string path;
        std::string key;
        std::string entry;
        std::string expected;
    } cases[] = {
        { "plain file on disk", (m_dir.path() / "plain.zip").string(), "", "a.txt", "from plain" },
        { "plain file in the bundle", "plain-in-bundle.zip", "", "a.txt", "from plain" },
        { "enciphered file on disk", (m_dir.path() / "enc.pkg").string(), key, "a.txt", "from plain" },
        { "enciphered file in the bundle", "enc-in-bundle.pkg", key, "a.txt", "from plain" },
        { "plain package inside a package", "nested/inner.zip", "", "inner.txt", "from inner" },
        { "enciphered package inside a package", "nested/inner.pkg", key, "inner.txt", "from inner" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new instance for each row, since most rows look for the same "a.txt" and a package
        // left from an earlier row would satisfy the read.
        FileUtils files;
        ASSERT_TRUE(files.mountPackage((m_dir.path() / "outer.zip").string()));
        // Set after the outer package is mounted: that one is plain, and a plain zip is refused
        // while a key is set.
        files.setPackageKey(c.key);
        vorel::test::LogCapture capture;
        EXPECT_TRUE(files.mountPackage(c.path));
        const std::string logged = capture.take();
        // The outer package and the one from this row.
        EXPECT_EQ(2u, files.packages().size());
        EXPECT_EQ(c.expected, text(files.readFromPackages(c.entry)));
        EXPECT_TRUE(files.isFileInPackages(c.entry));
        if (!c.key.empty()) {
            // Searches for the printable start of the key, since the log must not reveal it even
            // when mounting succeeds.
            EXPECT_EQ(std::string::npos, logged.find("package-key")) << logged;
        }
    }
}

TEST_F(FileUtilsTest, PackagesThatCannotBeReadAreNotMounted)
{
    const std::string key = "right key";
    const std::string plain = writeZip(m_dir.path() / "plain.zip", { { "a.txt", "text" } });
    vorel::test::writeFile(m_dir.path() / "enc.pkg", rc4Reference(key, plain));
    // A zip keeps its directory at the end of the file, so losing the last 30 bytes takes away
    // what a reader needs to find the entries.
    vorel::test::writeFile(m_dir.path() / "truncated.zip", plain.substr(0, plain.size() - 30));
    vorel::test::writeFile(m_dir.path() / "truncated.pkg", rc4Reference(key, plain.substr(0, plain.size() - 30)));
    vorel::test::writeFile(m_dir.path() / "text.txt", "not an archive");
    writeZip(m_dir.path() / "first.zip", { { "first.txt", "first" } });

    struct {
        const char* label;
        std::string path;
        std::string key;
    } cases[] = {
        { "wrong key", (m_dir.path() / "enc.pkg").string(), "wrong key" },
        { "key one byte short", (m_dir.path() / "enc.pkg").string(), "right ke" },
        { "enciphered package without a key", (m_dir.path() / "enc.pkg").string(), "" },
        { "plain zip with a key", (m_dir.path() / "plain.zip").string(), key },
        { "truncated plain zip", (m_dir.path() / "truncated.zip").string(), "" },
        { "truncated enciphered package", (m_dir.path() / "truncated.pkg").string(), key },
        { "not an archive", (m_dir.path() / "text.txt").string(), "" },
        { "missing file", (m_dir.path() / "missing.zip").string(), "" },
        { "missing relative name", "missing.zip", key },
        { "directory", m_dir.path().string(), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FileUtils files;
        // Mounted before the row's key is set, as it is plain. It is the witness that a failed
        // mount leaves earlier packages alone.
        ASSERT_TRUE(files.mountPackage((m_dir.path() / "first.zip").string()));
        files.setPackageKey(c.key);
        vorel::test::LogCapture capture;
        EXPECT_FALSE(files.mountPackage(c.path));
        const std::string logged = capture.take();
        // The failed package must not stay in the list, and the one before it must still be
        // readable.
        EXPECT_EQ(1u, files.packages().size());
        EXPECT_EQ("first", text(files.readFromPackages("first.txt")));
        EXPECT_FALSE(files.isFileInPackages("a.txt"));
        // An empty key has to be skipped: find("") matches at position 0, so the check would fail
        // on any log.
        if (!c.key.empty()) {
            EXPECT_EQ(std::string::npos, logged.find(c.key)) << logged;
        }
    }
}

TEST_F(FileUtilsTest, MountPackageNoKeyFillsTheGivenListOnly)
{
    const std::string plain = writeZip(m_dir.path() / "plugin.zip", { { "plugin.js", "plugin()" } });
    bundleFile("plugin.zip", plain);
    // With a key set, mountPackage refuses a plain zip. The mounts below succeed all the same,
    // which shows that the key is not applied to them.
    m_files.setPackageKey("some key");
    PackageList own;
    // The relative name is taken from the bundle and the next one from disk. Both archives have
    // the same content, yet each adds a package, hence the size of 2.
    ASSERT_TRUE(m_files.mountPackageNoKey(own, "plugin.zip"));
    ASSERT_TRUE(m_files.mountPackageNoKey(own, (m_dir.path() / "plugin.zip").string()));
    EXPECT_EQ(2u, own.size());
    EXPECT_EQ("plugin()", text(own.read("plugin.js")));
    EXPECT_EQ(8u, own.stat("plugin.js").uncompressedSize);
    // The packages went to the caller's list, so the instance's own list and its lookups must not
    // know them.
    EXPECT_EQ(0u, m_files.packages().size());
    EXPECT_FALSE(m_files.isFileInPackages("plugin.js"));
    own.clear();
    EXPECT_FALSE(own.contains("plugin.js"));
}

TEST_F(FileUtilsTest, RelativeNamesNeverLeaveTheBundle)
{
    vorel::test::writeFile(m_dir.path() / "secret.txt", "secret");
    // A readable package under a name outside the bundle, so a failed mount cannot be put down to
    // a broken archive.
    vorel::test::writeFile(
        m_dir.path() / "secret.zip", writeZip(m_dir.path() / "tmp.zip", { { "s.txt", "secret entry" } }));
    bundleFile("sub/inside.txt", "inside");
    // "sub/../../secret.txt" goes down one level and up two, ending beside the bundle. "sub/.."
    // leads back to the bundle itself and is refused as well, although it would not leave it.
    const char* names[] = { "../secret.txt", "sub/../../secret.txt", "..", "sub/..", "../secret.zip" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        vorel::test::LogCapture capture;
        EXPECT_EQ(nullptr, m_files.getFileData(name, true).getBytes());
        EXPECT_EQ(nullptr, m_files.getFileData(name, false).getBytes());
        EXPECT_FALSE(m_files.isFileExist(name));
        // ".." and "sub/.." lead to directories that exist, so false here comes from the refusal
        // and not from a failed lookup.
        EXPECT_FALSE(m_files.isDirectoryExist(name));
        EXPECT_FALSE(m_files.mountPackage(name));
        const std::string logged = capture.take();
        EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    }
    EXPECT_EQ(0u, m_files.packages().size());
    EXPECT_EQ("inside", text(m_files.getFileData("sub/inside.txt", true)));
    // A "." component stays allowed; it does not move out of the current folder.
    EXPECT_EQ("inside", text(m_files.getFileData("sub/./inside.txt", true)));
}

TEST_F(FileUtilsTest, WorkDirectoryEndsInASlash)
{
    struct {
        std::string given;
        // An empty directory is stored as "/", and a slash already there is not doubled.
        std::string stored;
    } cases[] = { { "/x/y", "/x/y/" }, { "/x/y/", "/x/y/" }, { "", "/" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        m_files.setWorkDirectory(c.given);
        EXPECT_EQ(c.stored, m_files.getWorkDirectory());
    }
    m_files.reset();
    // After a reset the value is truly empty, without the slash that setting an empty string would
    // give.
    EXPECT_EQ("", m_files.getWorkDirectory());
}

TEST_F(FileUtilsTest, CreateParentDirectory)
{
    const std::string root = m_dir.path().string();
    // The second row asks for a folder that the first has made and must succeed too. A path with
    // no slash, or with its sole slash at the start, has no parent to create and gives false.
    struct {
        std::string filePath;
        bool result;
        std::string madeDirectory; // empty: nothing to check
    } cases[] = {
        { root + "/cache/ab/cd/file", true, root + "/cache/ab/cd" },
        { root + "/cache/ab/cd/other", true, root + "/cache/ab/cd" },
        { "no-slash", false, "" },
        { "/file-in-root", false, "" },
        { "", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filePath);
        EXPECT_EQ(c.result, m_files.createParentDirectory(c.filePath));
        if (!c.madeDirectory.empty()) {
            EXPECT_TRUE(fs::is_directory(c.madeDirectory));
        }
    }
    // Takes the directory path itself, creates the missing levels and accepts a trailing slash.
    EXPECT_TRUE(m_files.createDirectory(root + "/made/deep/"));
    EXPECT_TRUE(fs::is_directory(root + "/made/deep"));
}

TEST_F(FileUtilsTest, WorkersReadWhileAPackageIsMounted)
{
    // Each entry has its own length and letter, for example "e3" is 5003 times 'd', so a mixed-up
    // or torn read shows in the comparison.
    std::vector<vorel::test::ZipEntrySpec> entries;
    for (int i = 0; i < 8; ++i)
        entries.push_back({ "e" + std::to_string(i), std::string(5000 + i, char('a' + i)) });
    writeZip(m_dir.path() / "a.zip", entries);
    writeZip(m_dir.path() / "b.zip", { { "late", "late" } });
    ASSERT_TRUE(m_files.mountPackage((m_dir.path() / "a.zip").string()));

    std::vector<std::thread> workers;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while workers run. The rest is
        // captured by reference, so the workers must be joined before these locals go away.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Shifts the workers against each other: in round 9 worker 1 reads entry 10 % 8 =
                // 2 and worker 2 reads entry 3.
                const int i = (t + round) % 8;
                if (text(m_files.getFileData("e" + std::to_string(i), true)) != entries[i].content)
                    ++wrong;
            }
        });
    }
    // Must not become an ASSERT: returning early would destroy joinable threads, which ends the
    // process.
    EXPECT_TRUE(m_files.mountPackage((m_dir.path() / "b.zip").string()));
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ("late", text(m_files.getFileData("late", false)));
}
