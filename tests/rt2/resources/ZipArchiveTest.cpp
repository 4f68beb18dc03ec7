/*
 * Checks how ZipArchive indexes and reads entries when the same archive is opened from a file,
 * from the caller's memory or from a buffer handed over to it. Each test builds a real archive
 * with writeZip, whose returned bytes equal the file on disk, and some then alter those bytes.
 * Structural damage has to show when the archive is opened, while a wrong checksum or declared
 * size shows only when the entry is read. Tests that alter bytes and also open the file must write
 * them back first, or the file source would see the old archive.
 */
#include "rt2/resources/ZipArchive.h"
#include "rt2/base/Log.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeZip;

namespace {

// A buffer without bytes gives "", the same as an empty one, so tests that care about the
// difference must check the pointer themselves.
std::string text(const DataBuffer& buffer)
{
    return buffer.getBytes() ? std::string(reinterpret_cast<const char*>(buffer.getBytes()), buffer.getSize()) : "";
}

// A failed read becomes its status in parentheses, so a comparison with the expected content fails
// and shows the reason.
std::string text(const Result<DataBuffer>& read)
{
    return read ? text(*read) : "(" + read.status().toString() + ")";
}

enum class Source { File, BorrowedMemory, OwnedMemory };

// For memory sources the caller's bytes should outlive the archive; the tests here declare them
// first, so they are destroyed last.
bool openFrom(ZipArchive& archive, Source source, const std::filesystem::path& path, const std::string& bytes)
{
    switch (source) {
    case Source::File:
        return archive.openFile(path.string());
    case Source::BorrowedMemory:
        return archive.openMemory(bytes.data(), bytes.size());
    case Source::OwnedMemory: {
        // Works on a copy, because the buffer is moved into the archive while the caller still
        // needs its bytes for the next source.
        DataBuffer owned;
        owned.copy(bytes.data(), bytes.size());
        return archive.openMemory(std::move(owned));
    }
    }
    return false;
}

// Writes the lowest byte first, as zip headers store numbers: 100000 (0x000186A0) becomes A0 86 01
// 00. All four bytes from the offset on must already exist in the string.
void putLittleEndian32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Sets the uncompressed size of the one entry in both its local and central headers.
std::string withDeclaredSize(std::string bytes, uint32_t size)
{
    // The lengths are given explicitly, and the search takes the first match. This works for
    // archives with one entry whose content does not itself contain a header signature.
    const size_t local = bytes.find(std::string("PK\x03\x04", 4));
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    EXPECT_EQ(local, 0u);
    EXPECT_NE(central, std::string::npos);
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central one,
    // which has an additional two-byte version field near its start. Checksum and compressed size
    // stay as written.
    putLittleEndian32(bytes, local + 22, size);
    putLittleEndian32(bytes, central + 24, size);
    return bytes;
}

const char* sourceName(Source source)
{
    return source == Source::File ? "file" : source == Source::BorrowedMemory ? "borrowed memory" : "owned memory";
}

} // namespace

TEST(ZipArchive, ReadsEntriesFromEverySource)
{
    TempDir dir;
    const std::string big(200000, 'z'); // more than one read chunk
    const std::string bytes = writeZip(dir.path() / "a.zip",
        {
            { "deflated.txt", "hello deflate", false, 0x5A2B3C4D },
            { "stored/s.txt", "hello stored", true, 0 },
            { "empty.txt", "", false, 0 },
            { "big.bin", big, false, 0 },
        });
    for (Source source : { Source::File, Source::BorrowedMemory, Source::OwnedMemory }) {
        SCOPED_TRACE(sourceName(source));
        ZipArchive archive;
        ASSERT_TRUE(openFrom(archive, source, dir.path() / "a.zip", bytes));
        EXPECT_EQ("hello deflate", text(archive.read("deflated.txt")));
        EXPECT_EQ("hello stored", text(archive.read("stored/s.txt")));
        EXPECT_EQ(big, text(archive.read("big.bin")));

        Result<DataBuffer> stored = archive.read("stored/s.txt");
        ASSERT_TRUE(stored);
        // Reads one byte past the reported size on purpose: the terminator is there but is not
        // counted in getSize.
        EXPECT_EQ(0, stored->getBytes()[stored->getSize()]) << "a NUL follows the bytes";
        Result<DataBuffer> empty = archive.read("empty.txt");
        ASSERT_TRUE(empty) << "an empty entry is found, with only its NUL";
        // The pointer is checked separately because text() could not tell an empty buffer from a
        // missing one.
        ASSERT_NE(nullptr, empty->getBytes());
        EXPECT_EQ(0u, empty->getSize());

        ZipEntryInfo info = archive.getEntryInfo("deflated.txt");
        EXPECT_EQ(13u, info.uncompressedSize);
        EXPECT_EQ(0x5A2B3C4Du, info.dosDateTime);
        EXPECT_EQ(uint64_t(big.size()), archive.getEntryInfo("big.bin").uncompressedSize);

        EXPECT_FALSE(archive.contains("missing"));
        EXPECT_EQ(StatusCode::NotFound, archive.read("missing").status().code());
        // An unknown name gives zeroed info rather than an error, so a size of 0 alone does not
        // show whether the entry exists; contains does.
        EXPECT_EQ(0u, archive.getEntryInfo("missing").uncompressedSize);

        archive.close();
        EXPECT_FALSE(archive.contains("deflated.txt"));
        // A closed archive reports a different code from an open one that lacks the name, so
        // callers can tell the two apart.
        EXPECT_EQ(StatusCode::FailedPrecondition, archive.read("deflated.txt").status().code());
        EXPECT_EQ(0u, archive.getEntryInfo("deflated.txt").uncompressedSize);
    }
}

TEST(ZipArchive, IndexSkipsDirectoriesAndKeepsTheFirstOfTwoNames)
{
    TempDir dir;
    // The two long names share their first 301 characters and differ in the last one. A reader
    // that cut names at a shorter fixed length would take them for duplicates and lose the second.
    const std::string longA = std::string(300, 'n') + "/a";
    const std::string longB = std::string(300, 'n') + "/b";
    const std::string bytes = writeZip(dir.path() / "a.zip",
        {
            { "a/", "" },
            { "a/b.txt", "b" },
            { "dup", "first" },
            { "dup", "second" },
            { longA, "long a" },
            { longB, "long b" },
        });
    ZipArchive archive;
    ASSERT_TRUE(archive.openMemory(bytes.data(), bytes.size()));
    const auto names = archive.entryNames();
    EXPECT_EQ(
        (std::set<std::string> { "a/b.txt", "dup", longA, longB }), std::set<std::string>(names.begin(), names.end()));
    EXPECT_FALSE(archive.contains("a/"));
    EXPECT_EQ("first", text(archive.read("dup")));
    EXPECT_EQ("long a", text(archive.read(longA)));
    EXPECT_EQ("long b", text(archive.read(longB)));
}

TEST(ZipArchive, EntriesThatWouldLeaveTheirFolderAreNotIndexed)
{
    TempDir dir;
    // The first four names are refused, even "a/..", which would not climb above the archive's
    // top. "ok/..dots" must pass: a segment counts only if it is exactly "..", not if it merely
    // begins with two dots.
    const std::string bytes = writeZip(dir.path() / "a.zip",
        {
            { "../x", "evil" },
            { "/etc/abs", "evil" },
            { "a/../../y", "evil" },
            { "a/..", "evil" },
            { "ok/..dots", "fine" },
            { "ok.txt", "fine" },
        });
    ZipArchive archive;
    // The capture has to start before the archive is opened, because refused names are logged
    // while the index is built, not when they are looked up.
    vorel::test::LogCapture capture;
    ASSERT_TRUE(archive.openMemory(bytes.data(), bytes.size()));
    const std::string logged = capture.take();
    for (const char* name : { "../x", "/etc/abs", "a/../../y", "a/.." }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(archive.contains(name));
        EXPECT_EQ(StatusCode::NotFound, archive.read(name).status().code());
        EXPECT_NE(std::string::npos, logged.find(name)) << logged;
    }
    EXPECT_EQ("fine", text(archive.read("ok/..dots")));
    EXPECT_EQ("fine", text(archive.read("ok.txt")));
}

TEST(ZipArchive, DamagedArchivesDoNotOpen)
{
    TempDir dir;
    const std::string good = writeZip(dir.path() / "good.zip", { { "a.txt", "some text to compress" } });
    // An end record without a comment is 22 bytes long. Cutting 30 bytes thus removes it and the
    // last 8 bytes of the central directory, keeping only the last 22 leaves a whole record whose
    // directory is gone, and cutting 11 leaves half a record.
    struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        { "no bytes", "" },
        { "not a zip", "this is plain text, not an archive at all" },
        { "cut in half", good.substr(0, good.size() / 2) },
        { "central directory cut", good.substr(0, good.size() - 30) },
        { "end record only", good.substr(good.size() - 22) },
        { "first half of the end record", good.substr(0, good.size() - 11) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir.path() / "damaged.zip";
        vorel::test::writeFile(path, c.bytes);
        for (Source source : { Source::File, Source::BorrowedMemory, Source::OwnedMemory }) {
            SCOPED_TRACE(sourceName(source));
            ZipArchive archive;
            EXPECT_FALSE(openFrom(archive, source, path, c.bytes));
            // A failed open must leave the archive closed, with no partly built index behind.
            EXPECT_FALSE(archive.isOpen());
            EXPECT_FALSE(archive.contains("a.txt"));
        }
    }
    ZipArchive archive;
    EXPECT_FALSE(archive.openFile((dir.path() / "missing.zip").string()));
}

TEST(ZipArchive, CrcMismatchIsDataLoss)
{
    TempDir dir;
    std::string bytes = writeZip(
        dir.path() / "a.zip", { { "flipped.txt", "payload-to-flip", true }, { "intact.txt", "intact", true } });
    // The entry is stored uncompressed, so its text can be found in the archive and altered there.
    const size_t at = bytes.find("payload-to-flip");
    ASSERT_NE(std::string::npos, at);
    // Turns the "l" of "payload" into "m" while the recorded checksum stays the same, so the entry
    // still has the right length and only the CRC can reveal the change.
    bytes[at + 3] ^= 0x01;
    vorel::test::writeFile(dir.path() / "a.zip", bytes);
    for (Source source : { Source::File, Source::BorrowedMemory }) {
        SCOPED_TRACE(sourceName(source));
        ZipArchive archive;
        ASSERT_TRUE(openFrom(archive, source, dir.path() / "a.zip", bytes));
        EXPECT_TRUE(archive.contains("flipped.txt"));
        EXPECT_EQ(StatusCode::DataLoss, archive.read("flipped.txt").status().code());
        EXPECT_EQ("intact", text(archive.read("intact.txt"))) << "the archive stays usable";
    }
}

TEST(ZipArchive, DeclaredSizeIsNotTrusted)
{
    TempDir dir;
    const std::string content = "ten bytes!";
    // The real content is ten bytes, so the claims lie on either side of it. The last one stays
    // below 0xFFFFFFFF, which in a zip header means that the size is kept in a zip64 field.
    struct {
        const char* label;
        bool stored;
        uint32_t declared;
        StatusCode failure;
    } cases[] = {
        { "stored, claims more", true, 100000, StatusCode::DataLoss },
        { "deflated, claims more", false, 100000, StatusCode::DataLoss },
        { "stored, claims less", true, 4, StatusCode::DataLoss },
        { "deflated, claims less", false, 4, StatusCode::DataLoss },
        { "claims beyond the entry cap", false, 0xFFFFFFF0u, StatusCode::ResourceExhausted },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes
            = withDeclaredSize(writeZip(dir.path() / "a.zip", { { "e", content, c.stored } }), c.declared);
        ZipArchive archive;
        ASSERT_TRUE(archive.openMemory(bytes.data(), bytes.size()));
        // The entry info passes on the declared number unchecked; the comparison with the real
        // data happens in read.
        EXPECT_EQ(c.declared, archive.getEntryInfo("e").uncompressedSize);
        EXPECT_EQ(c.failure, archive.read("e").status().code()) << archive.read("e").status().toString();
    }
}
