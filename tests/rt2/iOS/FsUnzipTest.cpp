// vorel_native.fs.unzipFile against hostile archives: an unreadable archive
// fails, entries that cannot be written are logged with their reason, the
// later of two entries of one name wins, and an archive past the bounds fails
// and leaves nothing of itself behind.
#include "FsScriptContext.h"

#include "rt2/base/RuntimeOptions.h"
#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Stores handmade archives under user/, unzips them into user/out and checks the result code, the
// log and what is left in the target. The target starts with keep.txt in it, so a test can tell
// whether a failed unzip touched a file that was there before. Each test sets its own bounds
// through RuntimeOptions, and TearDown clears them.
class FsUnzipTest : public FsScriptTest {
protected:
    void SetUp() override
    {
        // The base has to go first: it sets the work directory that disk() builds on.
        FsScriptTest::SetUp();
        fs::create_directories(disk("user/out"));
        writeFile(disk("user/out/keep.txt"), "kept");
    }
    void TearDown() override
    {
        // The options are reached through static calls and not held by the fixture, so a low bound
        // left set would reach later tests.
        RuntimeOptions::clear();
        FsScriptTest::TearDown();
    }

    std::string unzip(const std::string& archive, const std::string& bytes)
    {
        writeFile(disk("user/" + archive), bytes);
        return callAndWait("unzipFile('user://user/" + archive + "', 'user://user/out', r)");
    }
    // The names in the target, "keep.txt" left out.
    std::vector<std::string> written() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(disk("user/out"))) {
            const std::string name = fs::relative(entry.path(), disk("user/out")).string();
            if (name != "keep.txt")
                names.push_back(name);
        }
        // The order of directory iteration is unspecified; sorting lets the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FsUnzipTest, AnArchiveThatCannotBeReadFails)
{
    // The bytes of a good archive, to be cut in two ways below. A zip's end record takes at least
    // 22 bytes, so losing 12 leaves it incomplete.
    const std::string zip = writeZip(dir.path() / "good.zip", { { "a.txt", std::string(200, 'a') } });
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        { "not a zip", "just some text, no archive" },
        { "empty", "" },
        { "truncated", zip.substr(0, zip.size() / 2) },
        { "end record cut", zip.substr(0, zip.size() - 12) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ("err:6", unzip("bad.zip", row.bytes));
        EXPECT_NE(log.text().find("is no readable zip archive"), std::string::npos) << log.text();
        EXPECT_TRUE(written().empty());
    }
    EXPECT_EQ("kept", readFile(disk("user/out/keep.txt")));
}

TEST_F(FsUnzipTest, SkippedEntriesAreLoggedWithTheirReason)
{
    // The entry f is a file, so f/g.txt would need it as a directory. The long name has 304
    // characters, more than the usual limit of 255.
    std::string zip = writeZip(dir.path() / "skips.zip",
        { { "crc.txt", "abcdefgh", true }, { "f", "a file" }, { "f/g.txt", "under a file" },
            { std::string(300, 'n') + ".txt", "long" }, { "dup.txt", "first" }, { "dup.txt", "second" },
            { "evilQ.png", "nul" }, { "good/deep.txt", "good" } });
    // A stored entry's bytes appear as they are: damage one to break its CRC,
    // and put a NUL into a name in both of its headers.
    zip[zip.find("abcdefgh")] = 'X';
    // The replacement keeps the length, so offsets in the archive stay right. A patched name no
    // longer matches, so searching again from the same place finds the next header.
    for (size_t at = zip.find("evilQ"); at != std::string::npos; at = zip.find("evilQ", at))
        zip[at + 4] = '\0';
    LogCapture log;
    EXPECT_EQ("ok", unzip("skips.zip", zip));
    // Directories are listed too, and a skipped entry does not stop those after it.
    EXPECT_EQ((std::vector<std::string> { "dup.txt", "f", "good", "good/deep.txt" }), written());
    EXPECT_EQ("second", readFile(disk("user/out/dup.txt"))) << "the later entry of one name wins";
    EXPECT_EQ("a file", readFile(disk("user/out/f")));
    const std::string text = log.text();
    for (const char* line : { "unzip: entry crc.txt skipped: the entry fails its CRC check",
             "unzip: entry f/g.txt skipped: Not a directory", "skipped: File name too long",
             "zip entry with unsafe name ignored: evil\\x00.png" }) {
        SCOPED_TRACE(line);
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
}

TEST_F(FsUnzipTest, AnArchivePastItsBoundsFailsAndRemovesWhatItWrote)
{
    // Each block is 300 KiB. Two of them and the small file fit in 700 KiB, but the third brings
    // the total to 900, so the failure comes after files have been written.
    const std::string zeros(300 * 1024, '\0');
    const std::string bomb = writeZip(dir.path() / "bomb.zip",
        { { "a/one.bin", zeros }, { "b/c/two.bin", zeros }, { "keep.txt", "replaced" }, { "d/three.bin", zeros } });
    RuntimeOptions::set("maxUnzipBytes", std::to_string(700 * 1024));
    {
        LogCapture log;
        EXPECT_EQ("err:6", unzip("bomb.zip", bomb));
        EXPECT_NE(log.text().find("option \"maxUnzipBytes\""), std::string::npos) << log.text();
    }
    EXPECT_TRUE(written().empty());
    // The archive had already overwritten keep.txt, so the cleanup removes it and the old content
    // does not come back.
    EXPECT_FALSE(fs::exists(disk("user/out/keep.txt"))) << "what the unzip wrote is removed";

    // 1000 KiB is enough for all the data, which leaves the entry count as the only bound to
    // break.
    RuntimeOptions::set("maxUnzipBytes", std::to_string(1000 * 1024));
    RuntimeOptions::set("maxUnzipEntries", "3");
    EXPECT_EQ("err:6", unzip("bomb.zip", bomb)) << "four entries";
    EXPECT_TRUE(written().empty());

    // The bound is inclusive: four entries pass with a limit of 4.
    RuntimeOptions::set("maxUnzipEntries", "4");
    EXPECT_EQ("ok", unzip("bomb.zip", bomb));
    EXPECT_EQ(zeros.size(), fs::file_size(disk("user/out/d/three.bin")));
    EXPECT_EQ("replaced", readFile(disk("user/out/keep.txt")));
}

} // namespace
} // namespace vorel::test
