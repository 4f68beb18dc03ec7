// Links planted in the data folder before the game runs: every operation of
// vorel_native.fs whose path crosses one fails with 6 and leaves the folder
// the link points at as it was; unlink and rmdir remove a link itself.
#include "FsScriptContext.h"

#include "tests/support/LogCapture.h"

#include <map>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Every file below `folder` and its content.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    // Keyed by path relative to the folder and sorted, so two snapshots compare equal whatever
    // order the directory is read in.
    std::map<std::string, std::string> files;
    // The iterator does not descend into directory links by default, so the result holds what
    // really lies in the folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        files[name] = entry.is_regular_file() ? readFile(entry.path()) : std::string("<folder>");
    }
    return files;
}

// Adds a folder outside the game's data, with links to it from user, cache and tmp, so that a test
// can let the game work through the links and compare that folder with its first snapshot.
class FsLinksTest : public FsScriptTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: cache and tmp are not created below, and making a link
        // fails when its parent folder is missing.
        FsScriptTest::SetUp();
        fs::create_directories(outside / "sub");
        writeFile(outside / "secret.txt", "outside");
        writeFile(outside / "sub" / "s.txt", "s");
        writeZip(outside / "a.zip", { { "z.txt", "z" } });
        // An ordinary folder, file and archive serve as the other end of copies, renames and
        // unzips, so that the link is the one reason for a refusal.
        fs::create_directories(disk("user/real"));
        writeFile(disk("user/real/f.txt"), "f");
        writeZip(disk("user/real/a.zip"), { { "z.txt", "z" } });
        // The links differ in kind: some point at a folder and are crossed on the way to a file,
        // others point at a file and are the last part of the path.
        fs::create_directory_symlink(outside, disk("user/ln_dir"));
        fs::create_symlink(outside / "secret.txt", disk("user/ln_file"));
        fs::create_symlink(outside / "a.zip", disk("user/ln.zip"));
        fs::create_directory_symlink(outside, disk("cache/ln_c"));
        fs::create_symlink(outside / "secret.txt", disk("cache/ln_saved"));
        fs::create_symlink(outside / "secret.txt", disk("tmp/ln_tmp"));
        fs::create_directory_symlink(outside, disk("tmp/ln_t"));
        // Taken last, once everything outside is in place; any later difference was made by the
        // game's calls.
        before = snapshot(outside);
    }

    // Initialized from the base class's dir, which is constructed before this member.
    const fs::path outside = dir.path() / "outside";
    std::map<std::string, std::string> before;
};

TEST_F(FsLinksTest, EveryOperationThroughALinkIsRefused)
{
    // Operations with two paths appear twice, with the link once as source and once as target,
    // since checking one end would miss the other.
    runRows(
        {
            { "access('user://user/ln_dir/secret.txt', r)", "err:6" },
            { "access('user://user/ln_dir', r)", "err:6" },
            { "readFile('user://user/ln_dir/secret.txt', r, 0)", "err:6" },
            { "readFile('user://user/ln_file', r, 1)", "err:6" },
            { "statFile('user://user/ln_dir/secret.txt', false, r)", "err:6" },
            { "statFile('user://user/ln_dir', true, r)", "err:6" },
            { "readDir('user://user/ln_dir', r)", "err:6" },
            { "writeFileString('user://user/ln_dir/x', 'y', r)", "err:6" },
            { "writeFileBin('user://user/ln_file', new Uint8Array([1]), r)", "err:6" },
            { "appendFileString('user://user/ln_dir/secret.txt', 'y', r)", "err:6" },
            { "appendFileString('user://user/ln_file', 'y', r)", "err:6" },
            { "mkdir('user://user/ln_dir/m', false, r)", "err:6" },
            { "mkdir('user://user/ln_dir/m/n', true, r)", "err:6" },
            { "copyFile('user://user/ln_dir/secret.txt', 'user://user/real/c', r)", "err:6" },
            { "copyFile('user://user/real/f.txt', 'user://user/ln_dir/c', r)", "err:6" },
            { "renameFile('user://user/ln_dir/secret.txt', 'user://user/real/moved', r)", "err:6" },
            { "renameFile('user://user/real/f.txt', 'user://user/ln_dir/moved', r)", "err:6" },
            { "unlink('user://user/ln_dir/secret.txt', r)", "err:6" },
            { "rmdir('user://user/ln_dir/sub', true, r)", "err:6" },
            { "saveFile('user://tmp/ln_tmp', '', r)", "err:6" },
            { "saveFile('user://tmp/ln_t/secret.txt', 'user://user/saved', r)", "err:6" },
            { "removeSavedFile('user://cache/ln_c/secret.txt', r)", "err:6" },
            { "unzipFile('user://user/ln.zip', 'user://user/real', r)", "err:6" },
            { "unzipFile('user://user/real/a.zip', 'user://user/ln_dir', r)", "err:6" },
        },
        [this](const std::string& c) { return callAndWait(c); });
    // The transfers are refused before any request is made.
    runRows(
        {
            { "downloadFile('http://127.0.0.1:1/x.bin', 'user://user/ln_dir/x.bin', '', r)",
                "err:downloadFile:fail permission denied, open \"user://user/ln_dir/x.bin\"" },
            { "uploadFile('http://127.0.0.1:1/up', 'user://user/ln_file', 'f', '', '', r)",
                "err:uploadFile:fail no such file or directory, open \"user://user/ln_file\"" },
        },
        [this](const std::string& c) { return call(c); });
    // One comparison after all the rows covers every write, removal and move tried above, so a
    // difference here does not tell which row made it.
    EXPECT_EQ(before, snapshot(outside));
    // The refused rename into the link must not have taken its source away.
    EXPECT_EQ("f", readFile(disk("user/real/f.txt")));
    // The refused copy, rename and unzip must not leave a target behind in the ordinary folder
    // either; z.txt would have come from the linked archive.
    EXPECT_FALSE(fs::exists(disk("user/real/c")));
    EXPECT_FALSE(fs::exists(disk("user/real/moved")));
    EXPECT_FALSE(fs::exists(disk("user/real/z.txt")));

    // The saved files leave links out: they are no saved files of the game.
    writeFile(disk("cache/s.bin"), "12345");
    // The cache now holds two links and one ordinary file, and just the file is listed.
    EXPECT_EQ("ok", callAndWait("getSavedFileList(r)"));
    EXPECT_EQ("[\"user://cache/s.bin\"]",
        evalString("JSON.stringify(JSON.parse(r.args[0]).map(function (f) { return f.filePath; }))"));
}

TEST_F(FsLinksTest, UnlinkAndRmdirRemoveTheLinkItself)
{
    // rmdir gets true for recursive, the case in which following the link would empty the outside
    // folder.
    runRows(
        {
            { "unlink('user://user/ln_file', r)", "ok" },
            { "rmdir('user://user/ln_dir', true, r)", "ok" },
            { "removeSavedFile('user://cache/ln_saved', r)", "ok" },
        },
        [this](const std::string& c) { return callAndWait(c); });
    // is_symlink looks at the link itself, whereas exists would follow it to the target.
    EXPECT_FALSE(fs::is_symlink(disk("user/ln_file")));
    EXPECT_FALSE(fs::is_symlink(disk("user/ln_dir")));
    EXPECT_FALSE(fs::is_symlink(disk("cache/ln_saved")));
    EXPECT_EQ(before, snapshot(outside));
}

TEST_F(FsLinksTest, UnzipSkipsEntriesThatWouldGoThroughALinkInTheTarget)
{
    // Here the target is an ordinary folder with a link inside it, so the call as a whole is
    // accepted and the entries are judged one by one.
    fs::create_directories(disk("user/out"));
    fs::create_directory_symlink(outside, disk("user/out/ln_in"));
    // The first entry would create a file outside and the second would replace the existing
    // sub/s.txt; the third touches no link and must still be unpacked.
    writeZip(disk("user/b.zip"), { { "ln_in/x.txt", "x" }, { "ln_in/sub/s.txt", "overwritten" }, { "ok.txt", "ok" } });
    // Has to exist before the unzip, whose message it collects.
    LogCapture log;
    // Skipped entries do not fail the call: the result is ok with one of three entries written.
    EXPECT_EQ("ok", callAndWait("unzipFile('user://user/b.zip', 'user://user/out', r)"));
    EXPECT_EQ("ok", readFile(disk("user/out/ok.txt")));
    EXPECT_EQ(before, snapshot(outside));
    EXPECT_NE(log.text().find("unzip: entry ln_in/x.txt skipped: a symbolic link is in the way"), std::string::npos)
        << log.text();
}

TEST_F(FsScriptTest, WritesToPackagePathsAreRefusedLikeAppends)
{
    runRows(
        {
            { "writeFileString('pkg.txt', 'x', r)", "err:6" },
            { "writeFileString('beside.txt', 'x', r)", "err:6" },
            { "writeFileString('img/new.png', 'x', r)", "err:6" },
            { "writeFileBin('a/../../X', new Uint8Array([1]), r)", "err:6" },
            { "access('beside.txt', r)", "err:1" },
            { "readFile('pkg.txt', r, 1)", "ok" },
        },
        [this](const std::string& c) { return call(c); });
    // r still holds the last row's answer; had the write gone through, the length would be 1
    // instead of 11.
    EXPECT_EQ("11", evalString("String(r.args[0].byteLength)")) << "the packaged file is unchanged";
    // Nor may a refused write leave a file in the package folder on disk, where it could be taken
    // for a packaged one.
    EXPECT_FALSE(fs::exists(disk("package/pkg.txt")));
    EXPECT_FALSE(fs::exists(disk("package/beside.txt")));
    EXPECT_FALSE(fs::exists(disk("package/X")));
}

} // namespace
} // namespace vorel::test
