/*
 * Runs the path checks and file helpers against real files in a temporary folder, and checks the
 * RC4 transform in memory. The file helpers report failure by a false, null or zero result, so the
 * tests repeat calls and pass bad input to see both outcomes. Unqualified writeFile is the
 * function under test; the vorel::test helpers prepare files and read them back independently, so
 * a fault in one is not hidden by the other.
 */
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/Rc4.h"
#include "rt2/resources/SafePath.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorel;
using vorel::test::TempDir;
namespace fs = std::filesystem;

TEST(FileOperations, ContainedRelativePath)
{
    // A ".." segment is refused even where the path would stay inside, as in "a/../b", but dots
    // within a longer name are fine. The last row needs its explicit length: cut at the zero byte
    // it would be "a", which is accepted.
    struct {
        std::string name;
        bool contained;
    } cases[] = {
        { "a.txt", true },
        { "a/b/c.png", true },
        { "./a", true },
        { "..a", true },
        { "a..", true },
        { "a/...", true },
        { "", false },
        { "..", false },
        { "../x", false },
        { "a/../b", false },
        { "a/..", false },
        { "/abs", false },
        { "a//../b", false },
        { std::string("a\0b", 3), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.contained, isContainedRelativePath(c.name));
    }
}

TEST(FileOperations, AbsolutePath)
{
    EXPECT_FALSE(isAbsolutePath(""));
    EXPECT_FALSE(isAbsolutePath("a/b"));
    // The tilde is expanded by shells, not by the file system, so this is a relative path.
    EXPECT_FALSE(isAbsolutePath("~/a"));
    EXPECT_TRUE(isAbsolutePath("/"));
    EXPECT_TRUE(isAbsolutePath("/a"));
}

TEST(FileOperations, MakeDirectories)
{
    TempDir dir;
    const std::string a = dir.path().string() + "/a";
    ASSERT_TRUE(fs::create_directory(a));
    EXPECT_TRUE(makeDirectories(a + "/b/c/"));
    EXPECT_TRUE(fs::is_directory(a + "/b"));
    EXPECT_TRUE(fs::is_directory(a + "/b/c"));
    // Existing folders count as success, so callers may repeat the call, with or without the
    // trailing slash. An existing regular file does not, as checked further down.
    EXPECT_TRUE(makeDirectories(a + "/b/c/"));
    EXPECT_TRUE(makeDirectories(a + "/b/c"));

    vorel::test::writeFile(a + "/file", "x");
    EXPECT_FALSE(makeDirectories(a + "/file/sub"));
    EXPECT_FALSE(makeDirectories(a + "/file"));
    EXPECT_FALSE(makeDirectories(""));
    EXPECT_FALSE(makeDirectories("vorel-missing-first-component/sub"));
    EXPECT_FALSE(fs::exists("vorel-missing-first-component"));
}

TEST(FileOperations, MakeParentDirectories)
{
    TempDir dir;
    const std::string root = dir.path().string();
    // A trailing slash belongs to the last name: for "/r/s/" the parent is "/r", and "s" is not
    // made. "/top" and "plain" have no parent to create and still succeed, while an empty path
    // fails. An empty made skips the folder check.
    struct {
        std::string path;
        bool result;
        std::string made;
    } cases[] = {
        { root + "/p/q/file", true, root + "/p/q" },
        { root + "/r/s/", true, root + "/r" },
        { "/top", true, "" },
        { "plain", true, "" },
        { "", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.result, makeParentDirectories(c.path));
        if (!c.made.empty()) {
            EXPECT_TRUE(fs::is_directory(c.made));
        }
    }
    EXPECT_FALSE(fs::exists(root + "/r/s"));
}

TEST(FileOperations, WriteAppendRemoveRename)
{
    TempDir dir;
    const std::string file = dir.path().string() + "/f.bin";
    EXPECT_TRUE(writeFile(file, "abc", 3));
    EXPECT_TRUE(appendFile(file, "de", 2));
    // A null pointer is accepted with a length of zero and refused with any other length tried
    // here.
    EXPECT_TRUE(appendFile(file, nullptr, 0));
    EXPECT_EQ("abcde", vorel::test::readFile(file));
    // Writing replaces the whole content: one byte over "abcde" leaves "z", not "zbcde".
    EXPECT_TRUE(writeFile(file, "z", 1));
    EXPECT_EQ("z", vorel::test::readFile(file));
    EXPECT_TRUE(writeFile(file, nullptr, 0));
    EXPECT_EQ("", vorel::test::readFile(file));
    EXPECT_FALSE(writeFile(file, nullptr, 4));
    EXPECT_FALSE(appendFile(file, nullptr, 4));
    // The missing folder is not created on the way; a caller has to make the parents first.
    EXPECT_FALSE(writeFile(dir.path().string() + "/missing/f", "x", 1));
    EXPECT_FALSE(appendFile("", "x", 1));

    // A relative path is refused before any disk call: nothing appears in the
    // current folder.
    const std::string relative = "vorel-append-relative.txt";
    EXPECT_FALSE(appendFile(relative, "x", 1));
    EXPECT_FALSE(fs::exists(relative));

    const std::string moved = dir.path().string() + "/g.bin";
    EXPECT_TRUE(renameFile(file, moved));
    EXPECT_FALSE(renameFile(file, moved));
    EXPECT_TRUE(isRegularFile(moved));
    EXPECT_FALSE(isDirectory(moved));
    EXPECT_TRUE(removeFile(moved));
    EXPECT_FALSE(removeFile(moved));
    EXPECT_FALSE(isRegularFile(moved));

    const std::string sub = dir.path().string() + "/sub";
    ASSERT_TRUE(fs::create_directory(sub));
    vorel::test::writeFile(sub + "/x", "x");
    EXPECT_FALSE(removeFile(sub)) << "a non-empty directory stays";
    EXPECT_TRUE(removeFile(sub + "/x"));
    // The same call that refused the folder while it held a file removes it once empty.
    EXPECT_TRUE(removeFile(sub));
}

TEST(FileOperations, ReadDiskFile)
{
    TempDir dir;
    const std::string file = dir.path().string() + "/r.bin";
    vorel::test::writeFile(file, std::string("a\0b", 3));
    DataBuffer data = readDiskFile(file);
    ASSERT_EQ(3u, data.getSize());
    // Four bytes are compared though the size is 3: a zero byte follows the data without being
    // counted, and code that reads the buffer as a C string can depend on it.
    EXPECT_EQ(0, std::memcmp(data.getBytes(), "a\0b\0", 4));
    EXPECT_EQ(nullptr, readDiskFile(dir.path().string() + "/missing").getBytes());
    EXPECT_EQ(nullptr, readDiskFile(dir.path().string()).getBytes());
    // Zero stands for failure here, so a caller can't tell a missing file from one dated at the
    // epoch.
    EXPECT_EQ(0, getModificationTime(dir.path().string() + "/missing"));

    struct stat status;
    ASSERT_EQ(0, stat(file.c_str(), &status));
    EXPECT_EQ(int64_t(status.st_mtime), getModificationTime(file));
}

TEST(Rc4, MatchesPublishedVectorsAndTheReference)
{
    struct {
        std::string key, plain, cipherHex;
    } cases[] = {
        { "Key", "Plaintext", "bbf316e8d940af0ad3" },
        { "Wiki", "pedia", "1021bf0420" },
        { "Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string bytes = c.plain;
        rc4Transform(c.key, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        std::string hex;
        // The unsigned type matters: as a negative char, 0xbb would widen to ffffffbb, and the
        // three-byte buffer would keep just "ff".
        for (unsigned char ch : bytes) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", ch);
            hex += pair;
        }
        EXPECT_EQ(c.cipherHex, hex);
        // RC4 XORs the data with a stream derived from the key, so a second pass with the same key
        // restores the plain text.
        rc4Transform(c.key, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(c.plain, bytes);
    }
    // Keys of every length, past the 256 bytes the key schedule can use.
    for (size_t length : { size_t(1), size_t(255), size_t(256), size_t(257), size_t(600) }) {
        SCOPED_TRACE(length);
        std::string key(length, '\0');
        // Stepping by 7 gives the first 256 bytes distinct values. Byte 73 is 512, which wraps to
        // zero, so the longer keys also show that the key is taken by its length and not up to a
        // zero byte.
        for (size_t i = 0; i < length; ++i)
            key[i] = char(i * 7 + 1);
        std::string bytes(1000, 'x');
        rc4Transform(key, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        // 1000 bytes take the cipher's index past 255 several times, so its wrap-around is
        // compared with the reference too.
        EXPECT_EQ(vorel::test::rc4Reference(key, std::string(1000, 'x')), bytes);
    }
}
