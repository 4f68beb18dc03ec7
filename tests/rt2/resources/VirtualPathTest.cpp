// Game paths resolved to their kinds and disk paths, and the file helpers on
// resolved paths: nothing a game writes reaches outside the five roots.
#include "rt2/resources/VirtualPath.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/ResolvedFile.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

// Declared by hand because the definition in VirtualPathFuzz.cpp comes with no header. With C
// linkage the linker does not compare parameter types, so a change to one signature has to be made
// in the other as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vorel::test {
namespace {

// Gives each test its own work directory inside a temporary folder. FileUtils and the roots are
// process-wide state, so TearDown has to undo what SetUp did, or the next test would see mounted
// packages and roots that point into a deleted folder.
class VirtualPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is given without a closing slash, while the tests expect the roots right
        // below "work/". It must be set before initFileSystemRoots, which derives the roots from
        // it.
        FileUtils::getInstance().setWorkDirectory(dir.withSlash() + "work");
        initFileSystemRoots();
        work = dir.withSlash() + "work/";
    }
    void TearDown() override
    {
        FileUtils::getInstance().unmountAllPackages();
        // The reset has to come before the second init: with the work directory still set, that
        // init would build the roots again instead of emptying them.
        FileUtils::getInstance().reset();
        initFileSystemRoots(); // no work directory: the roots are emptied
    }

    TempDir dir;
    // Ends in a slash, so the tables can append relative paths such as "user/b" directly.
    std::string work;
};

TEST_F(VirtualPathTest, InitCreatesTheFiveRoots)
{
    for (const char* root : { "user", "cache", "tmp", "package", "subpacks" }) {
        SCOPED_TRACE(root);
        EXPECT_TRUE(std::filesystem::is_directory(work + root));
    }
    EXPECT_EQ(work + "subpacks/", fileSystemRoots().subpackage);
}

TEST_F(VirtualPathTest, ResolvesGamePaths)
{
    const struct {
        const char* path;
        PathKind kind;
        const char* resolvedPath; // null: the path unchanged
        const char* diskPath; // after the work directory; null: the text unchanged (Invalid)
    } rows[] = {
        { "user://user/a/../../../b", PathKind::User, nullptr, "user/b" },
        { "user://user/", PathKind::User, nullptr, "user/" },
        { "user://user", PathKind::User, nullptr, "user/" },
        { "user://USER/x.txt?v=1", PathKind::User, nullptr, "user/x.txt" },
        { "user://cache/c.bin", PathKind::Cache, nullptr, "cache/c.bin" },
        { "user://tmp/t/./u", PathKind::Temp, nullptr, "tmp/t/u" },
        { "user://other/x", PathKind::Invalid, nullptr, nullptr },
        { "user://a@user/x", PathKind::Invalid, nullptr, nullptr },
        { "./a", PathKind::Invalid, nullptr, nullptr },
        { ":a", PathKind::Invalid, nullptr, nullptr },
        { "data://h/a", PathKind::Invalid, nullptr, nullptr },
        { "img/a://b", PathKind::Invalid, nullptr, nullptr },
        { "img/a.png", PathKind::Package, nullptr, "package/img/a.png" },
        { "/img/a.png", PathKind::Package, "img/a.png", "package/img/a.png" },
        // Package paths fold like user paths and never leave the package root.
        { "a/../../../x", PathKind::Package, nullptr, "package/x" },
        { "a/./b/..", PathKind::Package, nullptr, "package/a/" },
        { "/../../etc/passwd", PathKind::Package, "../../etc/passwd", "package/etc/passwd" },
        { "..", PathKind::Invalid, nullptr, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const ResolvedPath resolved = resolveVirtualPath(row.path);
        EXPECT_EQ(row.kind, resolved.kind);
        EXPECT_EQ(row.resolvedPath ? row.resolvedPath : row.path, resolved.path);
        // A refused path comes back as the text that was passed in, so callers must look at the
        // kind before they use diskPath.
        EXPECT_EQ(row.diskPath ? work + row.diskPath : std::string(row.path), resolved.diskPath);
    }
}

TEST_F(VirtualPathTest, NulBytesAndMissingRootsAreInvalid)
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. As plain C strings these would end at the NUL,
    // and the part behind it would never reach the resolver.
    for (const std::string& path : { "user://user/..\0/x"s, "a\0/../../b"s }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PathKind::Invalid, resolveVirtualPath(path).kind);
    }
    // Without a work directory the roots are empty, and appending to an empty root would give a
    // path relative to the process's current directory. Such paths must be Invalid instead.
    FileUtils::getInstance().reset();
    initFileSystemRoots();
    for (const char* path : { "user://user/a", "a.png" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PathKind::Invalid, resolveVirtualPath(path).kind) << "relative to the working directory";
    }
}

TEST_F(VirtualPathTest, FuzzEntryHoldsOnTrickyInputs)
{
    std::vector<std::string> corpus = { "user://user/../../..", "user://cache//..//../x", "user://tmp/..%2f..", "/..",
        "a/b/../../../../..", "user://user/a/..\\..\\b", "user://user?/../x", "user://user#/../..",
        "user://user/./././.", "a//..//..//b", "user:/user/../x", "USER://user/../x" };
    // And random texts over the characters that matter, from a fixed seed.
    std::mt19937 random(20261214);
    // A braced list rather than a string literal, so sizeof counts exactly these ten characters,
    // and the NUL is in the choice because it is listed.
    const char alphabet[] = { '.', '/', 'a', ':', '?', '#', '\\', '%', '\0', 'u' };
    for (int i = 0; i < 20000; ++i) {
        std::string text = i % 3 ? "user://" : "";
        text += i % 2 ? "user/" : "";
        const size_t length = random() % 24;
        for (size_t j = 0; j < length; ++j)
            text += alphabet[random() % sizeof alphabet];
        corpus.push_back(text);
    }
    // SetUp has already filled the roots, so the entry keeps them and does not install its own
    // work directory.
    for (const std::string& text : corpus) {
        // A violation traps inside the entry.
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
}

TEST_F(VirtualPathTest, ParentPaths)
{
    // One closing slash is dropped before the last segment is cut, so "/w/a/b/" gives "/w/a". The
    // result is empty when no parent is left, and that includes "/a", whose parent is not reported
    // as "/".
    const struct {
        const char* path;
        const char* parent;
    } rows[] = {
        { "user://user/a/b", "user://user/a" },
        { "/w/a/b/", "/w/a" },
        { "/a", "" },
        { "a", "" },
        { "a/", "" },
        { "", "" },
        { "/", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.parent, getParentPath(row.path));
    }
}

TEST_F(VirtualPathTest, RecursiveRemovalRemovesLinksWithoutFollowingThem)
{
    namespace fs = std::filesystem;
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    writeFile(outside / "keep.txt", "keep");
    const fs::path doomed = fs::path(work) / "user" / "doomed";
    fs::create_directories(doomed / "sub");
    writeFile(doomed / "sub" / "f.txt", "x");
    // The link sits inside the tree to be removed and points outside it. A walk that followed it
    // would delete keep.txt, which is read back below.
    fs::create_directory_symlink(outside, doomed / "link");

    const ResolvedPath resolved = resolveVirtualPath("user://user/doomed");
    EXPECT_FALSE(removePath(resolved, false)) << "not empty";
    EXPECT_TRUE(removePath(resolved, true));
    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_EQ("keep", readFile(outside / "keep.txt"));
    // The same resolved path is used again: removing something that no longer exists reports
    // failure, even in recursive mode.
    EXPECT_FALSE(removePath(resolved, true)) << "gone";

    // Nothing is removed through a link; the link itself is removed as one.
    const fs::path via = fs::path(work) / "user" / "via";
    fs::create_directory_symlink(outside, via);
    EXPECT_FALSE(removePath(resolveVirtualPath("user://user/via/keep.txt"), false));
    // With its closing slash this path would normally name the directory behind the link. The
    // removal must still take the link itself and leave the target's contents alone.
    EXPECT_TRUE(removePath(resolveVirtualPath("user://user/via/"), true));
    EXPECT_FALSE(fs::is_symlink(via));
    EXPECT_EQ("keep", readFile(outside / "keep.txt"));
}

TEST_F(VirtualPathTest, PackageEntriesCopiedToDisk)
{
    writeZip(dir.path() / "game.zip", { { "font/a.ttf", "FONT", false, 0x5A8C6000 }, { "main.js", "code" } });
    ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "game.zip").string()));

    EXPECT_EQ(work + "package/font/a.ttf", getDiskPath("font/a.ttf"));
    EXPECT_EQ("FONT", readFile(work + "package/font/a.ttf"));
    // Overwrites the extracted copy, so the next call shows whether the entry is extracted again
    // or the file on disk is simply reused.
    writeFile(work + "package/font/a.ttf", "stale");
    EXPECT_EQ(work + "package/font/a.ttf", getDiskPath("font/a.ttf"));
    EXPECT_EQ("FONT", readFile(work + "package/font/a.ttf")) << "an earlier copy is replaced";
    // Counts what lies in the folder: only a.ttf may remain, with no temporary file from either
    // extraction.
    EXPECT_EQ(1,
        std::distance(
            std::filesystem::directory_iterator(work + "package/font"), std::filesystem::directory_iterator()))
        << "nothing is left beside the copy";
    const struct {
        const char* path;
        const char* why;
    } refused[] = {
        { "/font/a.ttf", "the unchanged text names no entry" },
        { "missing.ttf", "no such entry" },
        { "user://user/a.ttf", "not a package path" },
        { "font/../font/a.ttf", "a name with .. is never copied out" },
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ("", getDiskPath(row.path));
    }

    std::string diskPath;
    // Seen from the package root "work/package/", this name would land at "work/evil", which is
    // why that place is checked afterwards.
    EXPECT_FALSE(staticUnzipFile("../evil", diskPath));
    EXPECT_FALSE(std::filesystem::exists(work + "evil"));

    // The stat record of an entry: mode 0100600, its size and its DOS time.
    const auto stat = statResolved(resolveVirtualPath("font/a.ttf"));
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(0100600, stat->mode);
    EXPECT_EQ(4, stat->size);
    EXPECT_EQ(stat->lastAccessedTime, stat->lastModifiedTime);
    struct tm local = {};
    const time_t seconds = time_t(stat->lastModifiedTime);
    // DOS times carry no time zone and are taken as local time, so the check has to convert back
    // with localtime_r. The year is stored as an offset from 1980: 0x5A8C >> 9 is 45.
    localtime_r(&seconds, &local);
    EXPECT_EQ(2025 - 1900, local.tm_year); // 0x5A8C: 2025-04-12
    EXPECT_EQ(3, local.tm_mon);
    EXPECT_EQ(12, local.tm_mday);
    EXPECT_EQ(12, local.tm_hour); // 0x6000: 12:00:00
    EXPECT_FALSE(statResolved(resolveVirtualPath("main.js")).has_value()) << ".js files have no record";
}

} // namespace
} // namespace vorel::test
