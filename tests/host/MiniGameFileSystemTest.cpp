// A mini-game package played by the real vorel-host binary, headless, with
// symbolic links planted in its data folder before the run: every operation
// of wx.getFileSystemManager() through a link fails with "permission denied"
// and the folder the links point at stays as it was; unlink and rmdir remove
// the links themselves. (vorel_native.fs, the page's face, meets the same
// links in tests/rt2/iOS/FsLinksTest.cpp.)
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using vorel::test::HostRun;
using vorel::test::readFile;
using vorel::test::runHost;
using vorel::test::TempDir;
using vorel::test::writeFile;
using vorel::test::writeZip;

namespace {

namespace fs = std::filesystem;

// Each row runs in its own try, so one refusal does not stop the rest, and logs "ok" or the error
// text up to its first comma. The unzips are asynchronous and chained through next(), called on
// success and failure alike, so the links are removed only after the last unzip. An exception from
// that removal would keep "links removed" out of the log.
const char* const gameScript = R"JS(
var fsm = wx.getFileSystemManager();
var U = wx.env.USER_DATA_PATH;
[
    ['access', function () { fsm.accessSync(U + '/ln_dir/secret.txt'); }],
    ['readFile', function () { fsm.readFileSync(U + '/ln_dir/secret.txt', 'utf8'); }],
    ['readFile link', function () { fsm.readFileSync(U + '/ln_file'); }],
    ['stat', function () { fsm.statSync(U + '/ln_dir', true); }],
    ['readdir', function () { fsm.readdirSync(U + '/ln_dir'); }],
    ['writeFile', function () { fsm.writeFileSync(U + '/ln_dir/x', 'y'); }],
    ['appendFile', function () { fsm.appendFileSync(U + '/ln_dir/secret.txt', 'y'); }],
    ['mkdir', function () { fsm.mkdirSync(U + '/ln_dir/m/n', true); }],
    ['copyFile in', function () { fsm.copyFileSync(U + '/real/f.txt', U + '/ln_dir/c'); }],
    ['copyFile out', function () { fsm.copyFileSync(U + '/ln_dir/secret.txt', U + '/real/c'); }],
    ['rename in', function () { fsm.renameSync(U + '/real/f.txt', U + '/ln_dir/moved'); }],
    ['rename out', function () { fsm.renameSync(U + '/ln_dir/secret.txt', U + '/real/moved'); }],
    ['unlink', function () { fsm.unlinkSync(U + '/ln_dir/secret.txt'); }],
    ['rmdir', function () { fsm.rmdirSync(U + '/ln_dir/sub', true); }],
    ['writeFile package', function () { fsm.writeFileSync('game.js', 'x'); }],
    ['writeFile beside package', function () { fsm.writeFileSync('beside.js', 'x'); }],
    ['appendFile package', function () { fsm.appendFileSync('game.js', 'x'); }]
].forEach(function (row) {
    var got = 'ok';
    try {
        row[1]();
    } catch (e) {
        got = String(e.message).split(',')[0].trim();
    }
    console.log('wx ' + row[0] + ': ' + got);
});

fsm.writeFileSync(U + '/bad.zip', 'no archive here');
function unzip(name, zip, target, next) {
    fsm.unzip({
        zipFilePath: zip,
        targetPath: target,
        success: function () { console.log('wx unzip ' + name + ': ok'); next(); },
        fail: function (r) { console.log('wx unzip ' + name + ': ' + r.errMsg.split(',')[0].trim()); next(); }
    });
}
unzip('linked zip', U + '/ln.zip', U + '/real', function () {
    unzip('into a link', U + '/real/a.zip', U + '/ln_dir', function () {
        unzip('unreadable', U + '/bad.zip', U + '/real', function () {
            fsm.unlinkSync(U + '/ln_file');
            fsm.rmdirSync(U + '/ln_dir', true);
            console.log('links removed');
        });
    });
});
)JS";

// Maps each path below the folder to its content, so an added, missing or altered file makes two
// snapshots differ: sub gives "<folder>" and sub/s.txt gives "s". Times and permissions are not
// compared.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // By default the iterator does not descend into linked folders.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()]
            = entry.is_regular_file() ? readFile(entry.path()) : std::string("<folder>");
    return files;
}

} // namespace

// The folder outside and the links to it in a user root.
class LinkedDataFolder : public ::testing::Test {
protected:
    // Must run before the host starts. Every target exists and both archives are valid, so a
    // refused operation cannot be put down to a missing file or a bad zip.
    void plant(const fs::path& user)
    {
        fs::create_directories(outside / "sub");
        writeFile(outside / "secret.txt", "outside");
        writeFile(outside / "sub" / "s.txt", "s");
        writeZip(outside / "a.zip", { { "z.txt", "z" } });
        fs::create_directories(user / "real");
        writeFile(user / "real" / "f.txt", "f");
        writeZip(user / "real" / "a.zip", { { "z.txt", "z" } });
        fs::create_directory_symlink(outside, user / "ln_dir");
        fs::create_symlink(outside / "secret.txt", user / "ln_file");
        fs::create_symlink(outside / "a.zip", user / "ln.zip");
        // Taken last, when the outside folder is complete; anything written there later would
        // count as a change.
        before = snapshot(outside);
    }
    void expectLines(const HostRun& run, const std::vector<std::string>& lines)
    {
        // On a failed run this returns before the line checks, but the calling test goes on.
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            // Lines are looked for anywhere in the output, in no particular order. The colon after
            // the name keeps "wx readFile:" from matching the line of "readFile link".
            EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        }
    }
    // Besides the outside folder, this checks the real one: f.txt was not moved away, no unzip
    // left z.txt and no copy out of the link left c. is_symlink() looks at the link itself, so it
    // would notice one even if its target were gone.
    void expectOutsideUnchanged(const fs::path& user)
    {
        EXPECT_EQ(before, snapshot(outside)) << "the folder behind the links changed";
        EXPECT_FALSE(fs::is_symlink(user / "ln_file")) << "the link itself is removed";
        EXPECT_EQ("f", readFile(user / "real" / "f.txt"));
        EXPECT_FALSE(fs::exists(user / "real" / "z.txt"));
        EXPECT_FALSE(fs::exists(user / "real" / "c"));
    }

    // Declared first because outside and data are initialised from it, and members are initialised
    // in order of declaration.
    TempDir dir;
    const fs::path outside = dir.path() / "outside";
    const fs::path data = dir.path() / "data";
    std::map<std::string, std::string> before;
};

TEST_F(LinkedDataFolder, TheFileSystemManagerOfAMiniGameFollowsNoLink)
{
    // The script reaches this folder as wx.env.USER_DATA_PATH, so a link planted here as ln_dir is
    // U + '/ln_dir' there.
    const fs::path user = data / "Library" / "user";
    plant(user);
    const fs::path package = dir.path() / "mini.zip";
    writeZip(package, { { "game.json", R"({"deviceOrientation": "portrait"})" }, { "game.js", gameScript } });
    // The 30 frames bound the run, and the chained unzips must finish within them.
    const HostRun run = runHost("",
        { "--headless", "--entry", package.string(), "--frames", "30", "--data", data.string(), "--size", "200x300" });

    std::vector<std::string> lines;
    // These names must match the rows of the script's table. The last three involve no link:
    // writing to the package, or beside it, is refused with the same words.
    for (const char* name : { "access", "readFile", "readFile link", "stat", "readdir", "writeFile", "appendFile",
             "mkdir", "copyFile in", "copyFile out", "rename in", "rename out", "unlink", "rmdir", "writeFile package",
             "writeFile beside package", "appendFile package" })
        lines.push_back(std::string("wx ") + name + ": fail permission denied");
    // The third archive is reached through no link and is merely no zip, yet the same message is
    // expected for it.
    for (const char* name : { "linked zip", "into a link", "unreadable" })
        lines.push_back(std::string("wx unzip ") + name + ": fail permission denied");
    // Shows that the chain ran to its end and that both removals went through without an
    // exception.
    lines.push_back("links removed");
    expectLines(run, lines);
    expectOutsideUnchanged(user);
    EXPECT_FALSE(fs::is_symlink(user / "ln_dir"));
}
