// The local operations of vorel_native.fs as games call them: the result code
// of each operation for the cases the built-in script turns into its error
// texts, the answers with results, and when the answers arrive.
#include "FsScriptContext.h"

#include "rt2/resources/FsTask.h"

#include <unistd.h>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Each test makes script calls, compares what the recorder heard with the expected text, and then
// checks the disk or r.args for what that text cannot show. Tests that go through call() read the
// recorder as soon as the call returns, so an operation that answers later would show up as an
// empty text; callAndWait() drains the main-thread list first. Both put a new recorder in the
// script's global r, so r.args has to be read before the next call. The rows of one table share
// the disk, and their order can matter.
TEST_F(FsScriptTest, AccessByPathKind)
{
    // Gives the second row a directory to find: access answers for directories as well as for
    // files.
    fs::create_directories(disk("user/d"));
    runRows(
        {
            { "access('user://user/', r)", "ok" },
            { "access('user://user/d', r)", "ok" },
            { "access('pkg.txt', r)", "ok" },
            { "access('/pkg.txt', r)", "ok" },
            { "access('user://other/x', r)", "err:1" },
            { "access('./a', r)", "err:1" },
            { "access('data://h/a', r)", "err:1" },
            { "access('nothing.txt', r)", "err:1" },
        },
        [this](const std::string& c) { return call(c); });
}

// As the rows show them: 1 is a missing path, 3 a file where a directory is needed, 4 a directory
// that is not empty, 5 a directory where a file is needed, 6 a place the operation does not
// accept, 7 a target that exists already and 8 an unlink of a directory. A missing parent
// directory depends on the operation: writeFileString gives 6 for it, mkdir without the recursive
// flag and copyFile give 1.
TEST_F(FsScriptTest, CodesOfTheFileAndDirectoryOperations)
{
    // In order: each row sees what the rows before it left on disk.
    runRows(
        {
            { "mkdir('user://user/a/b', false, r)", "err:1" },
            { "mkdir('user://user/a/b', true, r)", "ok" },
            { "mkdir('user://user/a/b', true, r)", "err:7" },
            { "mkdir('user://cache/x', true, r)", "err:6" },
            { "mkdir('pkgdir', true, r)", "err:6" },
            { "writeFileString('user://user/a/f.txt', 'hi', r)", "ok" },
            { "mkdir('user://user/a/f.txt', false, r)", "err:7" },
            { "appendFileString('user://user/a/f.txt', '!', r)", "ok" },
            { "appendFileBin('user://user/a/f.txt', new Uint8Array([63]), r)", "ok" },
            { "appendFileString('user://user/missing.txt', 'x', r)", "err:1" },
            { "appendFileString('user://user/a', 'x', r)", "err:5" },
            { "appendFileString('pkg.txt', 'x', r)", "err:6" },
            { "writeFileString('./x', 'x', r)", "err:6" },
            { "writeFileString('data://h/x', 'x', r)", "err:6" },
            { "writeFileString('user://user/nodir/x', 'x', r)", "err:6" },
            { "unlink('user://user/a', r)", "err:8" },
            { "unlink('pkg.txt', r)", "err:6" },
            { "unlink('user://user/none', r)", "err:1" },
            { "rmdir('user://user/a', false, r)", "err:4" },
            { "rmdir('user://user/none', false, r)", "err:1" },
            { "rmdir('user://tmp/', false, r)", "err:6" },
            { "readDir('user://user/a/f.txt', r)", "err:3" },
            { "readDir('user://user/none', r)", "err:1" },
            { "readDir('user://cache/', r)", "err:6" },
            { "renameFile('user://user/none', 'user://user/n2', r)", "err:1" },
            { "renameFile('user://user/a/f.txt', 'user://cache/f.txt', r)", "err:6" },
            { "renameFile('user://user/a/f.txt', 'user://user/g.txt', r)", "ok" },
            { "rmdir('user://user/a', true, r)", "ok" },
            { "copyFile('pkg.txt', 'user://user/copy.txt', r)", "ok" },
            { "copyFile('pkg.txt', 'user://tmp/x', r)", "err:6" },
            { "copyFile('pkg.txt', 'user://user/nodir/x', r)", "err:1" },
            { "copyFile('none.txt', 'user://user/x', r)", "err:1" },
        },
        [this](const std::string& c) { return call(c); });

    // "hi" came from writeFileString, "!" from appendFileString and "?" from byte 63 of
    // appendFileBin. The refused rename into the cache left the file in place, so the next rename
    // could still move it here.
    EXPECT_EQ("hi!?", readFile(disk("user/g.txt")));
    EXPECT_FALSE(fs::exists(disk("user/missing.txt"))) << "append never creates a file";
    // The directory still held b when the recursive rmdir ran, so this covers removal of a
    // directory with contents.
    EXPECT_FALSE(fs::exists(disk("user/a")));
    EXPECT_FALSE(fs::exists(disk("package/pkg.txt"))) << "append to a package entry made a disk file";
    EXPECT_EQ("\xEF\xBB\xBFpackaged", readFile(disk("user/copy.txt"))) << "copied out of the package as stored";
    EXPECT_FALSE(fs::exists(fs::current_path() / "x")) << "an Invalid path wrote into the working directory";
}

// r.args[0] is JSON text for readDir and statFile, and the data itself for readFile. For statFile,
// r.args[1] is true when r.args[0] lists a directory's contents and false when it is a single
// record.
TEST_F(FsScriptTest, ResultsOfReadDirReadFileAndStat)
{
    fs::create_directories(disk("user/empty"));
    fs::create_directories(disk("user/one"));
    writeFile(disk("user/one/a.txt"), "abc");
    writeFile(disk("user/bom.txt"), "\xEF\xBB\xBFpackaged");
    writeFile(disk("user/main.js"), "code");
    writeFile(disk("user/empty.bin"), "");

    EXPECT_EQ("ok", call("readDir('user://user/empty', r)"));
    EXPECT_EQ("[]", evalString("r.args[0]"));
    EXPECT_EQ("ok", call("readDir('user://user/one', r)"));
    EXPECT_EQ("[\"a.txt\"]", evalString("r.args[0]"));
    fs::create_directories(disk("user/names"));
    writeFile(disk("user/names/q\"u\\ote\n.txt"), "");
    EXPECT_EQ("ok", call("readDir('user://user/names', r)"));
    EXPECT_EQ("true", evalString("JSON.parse(r.args[0])[0] === 'q\"u\\\\ote\\n.txt'")) << "names are escaped";

    // The last argument picks text (0) or bytes (1). Bytes keep the mark of a user file:
    // 239,187,191 is EF BB BF, and 112 is the "p" after it. An empty file gives null as text but
    // an ArrayBuffer of length zero as bytes.
    const CallRow reads[] = {
        // A package entry keeps its byte-order mark; a user file loses it.
        { "readFile('pkg.txt', r, 0)", "string \xEF\xBB\xBFpackaged" },
        { "readFile('user://user/bom.txt', r, 0)", "string packaged" },
        { "readFile('user://user/bom.txt', r, 1)", "bytes 239,187,191,112,97,99,107,97,103,101,100" },
        { "readFile('user://user/empty.bin', r, 0)", "null" },
        { "readFile('user://user/empty.bin', r, 1)", "bytes " },
        { "readFile('user://user/one', r, 0)", "err:1" },
    };
    for (const auto& row : reads) {
        SCOPED_TRACE(row.call);
        const std::string heard = call(row.call);
        // A failed read has no data to describe, so its code is compared directly; a successful
        // one goes on to the check of r.args[0].
        if (heard != "ok") {
            EXPECT_EQ(row.heard, heard);
            continue;
        }
        // Null has to be tested first, because typeof null is "object". An ArrayBuffer cannot be
        // indexed itself, so a Uint8Array view lists its bytes.
        EXPECT_EQ(row.heard,
            evalString("var d = r.args[0]; d === null ? 'null' : d instanceof ArrayBuffer ? 'bytes ' + "
                       "Array.from(new Uint8Array(d)).join() : typeof d + ' ' + d"));
    }

    EXPECT_EQ("err:1", call("statFile('user://user/main.js', false, r)")) << ".js files have no stat record";
    EXPECT_EQ("err:1", call("statFile('user://user/none', false, r)"));
    EXPECT_EQ("ok", call("statFile('user://user/one/a.txt', false, r)"));
    EXPECT_EQ("3,false", evalString("JSON.parse(r.args[0]).size + ',' + r.args[1]"));
    EXPECT_EQ("ok", call("statFile('pkg.txt', false, r)"));
    // 33152 is octal 100600, in stat terms a regular file that its owner may read and write. The
    // size 11 is the 3 bytes of the mark plus the 8 of "packaged", so the mark counts here too.
    EXPECT_EQ("33152,11", evalString("var s = JSON.parse(r.args[0]); s.mode + ',' + s.size"));

    EXPECT_EQ("ok", call("statFile('user://user/one', true, r)"));
    // The array alternates names and records: "a.txt" and its record, then "/" and the record of
    // the directory itself. One file therefore gives 4 elements.
    EXPECT_EQ("4,a.txt,3,/,true,true",
        evalString("var a = JSON.parse(r.args[0]); [a.length, a[0], a[1].size, a[2], "
                   "a[3].lastModifiedTime > 0, r.args[1]].join()"));
    EXPECT_EQ("ok", call("statFile('user://user/one', false, r)")) << "a directory's own record";
    EXPECT_EQ("false", evalString("String(r.args[1])"));
}

// Each successful save uses up its own temporary file, because saveFile moves the source. Without
// a target, or with one in the cache, the file lands in the cache under its own name; a user path
// is used as given.
TEST_F(FsScriptTest, SavingTemporaryFiles)
{
    writeFile(disk("tmp/t1.bin"), "one");
    writeFile(disk("tmp/t2.bin"), "two");
    writeFile(disk("tmp/t3.bin"), "three");
    writeFile(disk("user/u.bin"), "user");

    EXPECT_EQ("ok", call("saveFile('user://tmp/t1.bin', '', r)"));
    EXPECT_EQ("user://cache/t1.bin", evalString("r.args[0]"));
    EXPECT_EQ("one", readFile(disk("cache/t1.bin")));
    EXPECT_FALSE(fs::exists(disk("tmp/t1.bin")));

    EXPECT_EQ("ok", call("saveFile('user://tmp/t2.bin', 'user://user/keep.bin', r)"));
    EXPECT_EQ("user://user/keep.bin", evalString("r.args[0]"));
    EXPECT_EQ("two", readFile(disk("user/keep.bin")));

    EXPECT_EQ("ok", call("saveFile('user://tmp/t3.bin', 'user://cache/other.bin', r)"));
    EXPECT_EQ("user://cache/t3.bin", evalString("r.args[0]")) << "the given cache path is not used";

    // A source outside the temporary root gives 6 even though the file exists, while a missing
    // temporary file gives 2.
    runRows(
        {
            { "saveFile('user://user/u.bin', '', r)", "err:6" },
            { "saveFile('user://tmp/none.bin', '', r)", "err:2" },
        },
        [this](const std::string& c) { return call(c); });
    // The refused source must still be there with its content.
    EXPECT_EQ("user", readFile(disk("user/u.bin")));
}

TEST_F(FsScriptTest, SavedFileListAndRemoval)
{
    // Always asynchronous.
    EXPECT_EQ("ok", callAndWait("getSavedFileList(r)"));
    // A cache directory with nothing in it is a success with an empty list, unlike the missing
    // directory at the end of this test.
    EXPECT_EQ("[]", evalString("r.args[0]"));

    writeFile(disk("cache/s.bin"), "12345");
    writeFile(disk("user/x"), "x");
    EXPECT_EQ("ok", callAndWait("getSavedFileList(r)"));
    // The path appears only if the list has exactly one entry, otherwise the text starts with
    // "false". This also shows that user/x is not listed.
    EXPECT_EQ("user://cache/s.bin,5,true",
        evalString("var l = JSON.parse(r.args[0]); [l.length == 1 && l[0].filePath, l[0].size, "
                   "typeof l[0].createTime == 'number'].join()"));

    // A file outside the cache gives the same 2 as a missing cache file, and the check after the
    // table makes sure it was not removed.
    runRows(
        {
            { "removeSavedFile('user://user/x', r)", "err:2" },
            { "removeSavedFile('user://cache/none', r)", "err:2" },
            { "removeSavedFile('user://cache/s.bin', r)", "ok" },
        },
        [this](const std::string& c) { return callAndWait(c); });
    EXPECT_TRUE(fs::exists(disk("user/x")));
    EXPECT_FALSE(fs::exists(disk("cache/s.bin")));

    // With the directory itself gone there is nothing to list, and the answer is code 0 through
    // onError, not an empty array.
    fs::remove_all(disk("cache"));
    EXPECT_EQ("err:0", callAndWait("getSavedFileList(r)"));
}

TEST_F(FsScriptTest, UnzippingIntoAUserDirectory)
{
    // Two entries stay inside the target and two climb out of it. From user/out, "../evil" leads
    // to user/evil, and "x/../../evil2" goes down one level and up two, to user/evil2.
    writeZip(disk("user/a.zip"),
        { { "x/one.txt", "1" }, { "two.txt", "2" }, { "../evil", "evil" }, { "x/../../evil2", "evil" } });
    fs::create_directories(disk("user/out"));
    // The target directory must exist: unzipFile does not create it and gives 1, as for a missing
    // archive. Entries with climbing names do not make the last row fail.
    runRows(
        {
            { "unzipFile('user://user/none.zip', 'user://user/out', r)", "err:1" },
            { "unzipFile('user://user/a.zip', 'user://user/missing', r)", "err:1" },
            { "unzipFile('user://user/a.zip', 'user://cache/', r)", "err:6" },
            { "unzipFile('user://user/a.zip', 'user://user/out', r)", "ok" },
        },
        [this](const std::string& c) { return callAndWait(c); });
    EXPECT_EQ("1", readFile(disk("user/out/x/one.txt")));
    EXPECT_EQ("2", readFile(disk("user/out/two.txt")));
    EXPECT_FALSE(fs::exists(disk("user/evil")));
    // The entry must not turn up inside the target either, with the ".." merely cut off.
    EXPECT_FALSE(fs::exists(disk("user/out/evil")));
    EXPECT_FALSE(fs::exists(disk("evil2")));
    EXPECT_FALSE(fs::exists(disk("user/evil2")));
}

// The %s in each form is the async flag. Each form runs synchronously first and then
// asynchronously.
TEST_F(FsScriptTest, SynchronousCallsAnswerBeforeReturningAsynchronousOnesNever)
{
    fs::create_directories(disk("user/d"));
    writeFile(disk("user/f.txt"), "f");
    const char* calls[] = {
        "access('user://user/f.txt', r, %s)",
        "writeFileString('user://user/w.txt', 'w', r, %s)",
        "readFile('user://user/f.txt', r, 0, %s)",
        "statFile('user://user/d', true, r, %s)",
        "readDir('user://user/d', r, %s)",
        "mkdir('user://user/m', true, r, %s)",
        "copyFile('pkg.txt', 'user://user/c.txt', r, %s)",
        "unlink('user://user/none', r, %s)",
    };
    for (const char* form : calls) {
        for (const bool async : { false, true }) {
            // Ample for the forms above; snprintf would cut a longer one short instead of writing
            // past the end.
            char text[200];
            snprintf(text, sizeof text, form, async ? "true" : "false");
            SCOPED_TRACE(text);
            const std::string heard = call(text);
            if (!async) {
                // Any answer will do here, since the codes are covered elsewhere: the unlink of a
                // missing file, for one, answers with an error.
                EXPECT_NE("", heard);
                continue;
            }
            EXPECT_EQ("", heard) << "answered before the call returned";
            // The task is counted from the call on, before its answer has been delivered.
            EXPECT_GT(FsTask::tasksInFlight(), 0);
            drainUntil("done(r)");
            // One answer and no more: a second callback would make this 2.
            EXPECT_EQ("1", evalString("r.calls.length"));
            // Remove what the synchronous form made, so the async form meets the same state.
            fs::remove(disk("user/w.txt"));
            fs::remove(disk("user/m"));
            fs::remove(disk("user/c.txt"));
        }
    }
    // Every asynchronous form has been drained by now, so each task counted above must have been
    // taken off again.
    EXPECT_EQ(0, FsTask::tasksInFlight());
}

TEST_F(FsScriptTest, ACallWithoutACallbackObjectDoesNothing)
{
    // Each text is pasted in after the last real argument. With the empty one, the false that
    // follows moves into the callback's place, so a boolean is tried there as well.
    for (const char* callback : { "", ", undefined", ", null", ", 'onSuccess'", ", 7" }) {
        SCOPED_TRACE(callback);
        eval(std::string("fs.writeFileString('user://user/n.txt', 'x'") + callback + ", false)");
        eval(std::string("fs.mkdir('user://user/nd', true") + callback + ", false)");
        EXPECT_FALSE(fs::exists(disk("user/n.txt")));
        EXPECT_FALSE(fs::exists(disk("user/nd")));
        // downloadFile returns a number even without a callback object, and -1 means that no
        // transfer was started.
        EXPECT_EQ(-1,
            std::stoi(evalString(std::string("fs.downloadFile('http://127.0.0.1/a.png', '', ''") + callback + ")")));
    }
}

TEST_F(FsScriptTest, DiskPathsOfGameFiles)
{
    writeFile(disk("user/u.txt"), "u");
    // A package entry has no disk file of its own, so asking for its path copies it under package/
    // and gives the path of the copy. A user file is answered with the path it already has.
    EXPECT_EQ(disk("package/img/b.png"), evalString("fs.toDiskPath('img/b.png')"));
    EXPECT_EQ("PNG", readFile(disk("package/img/b.png")));
    EXPECT_EQ(disk("user/u.txt"), evalString("fs.toDiskPath('user://user/u.txt')"));
    EXPECT_EQ("", evalString("fs.toDiskPath('none.png')"));
    EXPECT_EQ("", evalString("fs.toDiskPath('user://user/none.txt')"));

    // The platform's vorel_native services answer with the same copy.
    fs::remove(disk("package/img/b.png"));
    EXPECT_EQ(disk("package/img/b.png"), nativeServices.getDiskPath("img/b.png"));
    EXPECT_TRUE(fs::exists(disk("package/img/b.png")));
    EXPECT_EQ("", nativeServices.getDiskPath("/img/b.png"));
    EXPECT_EQ("", nativeServices.getDiskPath("user://user/u.txt"));
}

TEST_F(FsScriptTest, TheLaunchForgetsTasksInFlight)
{
    // Nothing is drained before the count is read, so both tasks are still outstanding.
    eval("var a = cb(), b = cb(); fs.access('user://user/', a, true); fs.access('user://user/', b, true)");
    EXPECT_EQ(2, FsTask::tasksInFlight());
    platform.resetFileSystemTaskCount();
    EXPECT_EQ(0, FsTask::tasksInFlight());
    // This task starts from a count of zero and makes it 1. If a and b were also subtracted when
    // they end, the count would finish at 1 - 3 = -2.
    eval("var last = cb(); fs.access('user://user/', last, true)");
    drainUntil("done(a) && done(b) && done(last)");
    EXPECT_EQ(0, FsTask::tasksInFlight()) << "earlier tasks ending after the reset do not go below zero";
}

} // namespace
} // namespace vorel::test
