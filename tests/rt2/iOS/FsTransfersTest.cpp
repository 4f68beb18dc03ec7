// The transfers of vorel_native.fs against a loopback server: downloads into
// user and temporary files, sub-packages found at hand or fetched once, form
// uploads, loadFileWithSrc's three sources, and transfers that fail part-way.
#include "FsScriptContext.h"

#include "rt2/iOS/FsTransfers.h"
#include "rt2/resources/FsDownloadListener.h"

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Runs transfers end to end: a test sets routes on the server, start() makes the call,
// drainUntil() lets the answers arrive, and heard() gives the recorder's calls in order. Whatever
// heard() shows before a drain was answered inside the call itself, which is how the tests tell
// answers found at hand from real transfers. start() replaces r, so a recorder has to be read
// before the next call. server.requests() grows over a whole test, so its counts include earlier
// transfers.
class FsTransfersTest : public FsScriptTest {
protected:
    // Evaluates `call` with the recorder `r` and gives its result as text.
    std::string start(const std::string& call) { return evalString("var r = cb(); fs." + call); }
    // The number of progress calls depends on how the data happens to arrive, so they are left out
    // to keep the expected texts fixed.
    std::string heard() { return evalString("r.calls.filter(function (c) { return c != 'progress'; }).join()"); }
    // Adds quotes but escapes nothing, so the text must hold no single quote or backslash.
    std::string quoted(const std::string& text) { return "'" + text + "'"; }
};

TEST_F(FsTransfersTest, DownloadIntoANewTemporaryFile)
{
    server.route("/files/b.png", TestResponse::withBody("PNGDATA"));
    // An empty target asks for a new temporary file, and the third argument is a JSON object of
    // request headers.
    const std::string id
        = start("downloadFile(" + quoted(server.url("/files/b.png")) + ", '', '{\"X-Game\":\"7\"}', r)");
    // A started transfer returns a positive id; a refused one returns -1.
    EXPECT_GT(std::stoi(id), 0);
    EXPECT_EQ("", heard()) << "answered before the call returned";
    drainUntil("done(r)");
    EXPECT_EQ("header:200,ok", heard());
    const std::string diskPath = evalString("r.args[0]");
    const std::string virtualPath = evalString("r.args[1]");
    // The middle of the name is generated, so only its prefix and the extension taken over from
    // the URL can be checked.
    EXPECT_TRUE(virtualPath.starts_with("user://tmp/tmp_")) << virtualPath;
    EXPECT_TRUE(virtualPath.ends_with(".png")) << virtualPath;
    EXPECT_EQ(disk("tmp/") + virtualPath.substr(strlen("user://tmp/")), diskPath);
    EXPECT_EQ("PNGDATA", readFile(diskPath));
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ("7", server.requests()[0].header("X-Game"));

    // The game file is there for the local operations.
    EXPECT_EQ("ok", call("readFile(" + quoted(virtualPath) + ", r, 0)"));
    EXPECT_EQ("PNGDATA", evalString("r.args[0]"));
}

TEST_F(FsTransfersTest, DownloadIntoAUserFileKeepsTheStatus)
{
    server.route("/x.png", TestResponse::withBody("X"));
    server.route("/gone.png", TestResponse::withBody("not here", 404));
    start("downloadFile(" + quoted(server.url("/x.png")) + ", 'user://user/x.png', '', r)");
    drainUntil("done(r)");
    EXPECT_EQ("header:200,ok", heard());
    // With a target given, both answers name that file and not a temporary one.
    EXPECT_EQ(disk("user/x.png") + ",user://user/x.png", evalString("r.args.join()"));
    EXPECT_EQ("X", readFile(disk("user/x.png")));

    // An error status is no failure for downloadFile: the status came with the header.
    start("downloadFile(" + quoted(server.url("/gone.png")) + ", 'user://user/gone.png', '', r)");
    drainUntil("done(r)");
    EXPECT_EQ("header:404,ok", heard());
}

TEST_F(FsTransfersTest, ArgumentErrorsAnswerAtOnceWithoutARequest)
{
    // The first two URLs have no file name at their end. The next two targets lie outside the user
    // files, and the last row's source path cannot be resolved. The path in a message is the
    // script's own, not a disk path.
    const struct {
        std::string call;
        std::string heard;
    } rows[] = {
        { "downloadFile(" + quoted(server.url("")) + ", '', '', r)", "err:no such file or directory" },
        { "downloadFile('http://127.0.0.1', '', '', r)", "err:no such file or directory" },
        { "downloadFile(" + quoted(server.url("/x.png")) + ", 'user://cache/x.png', '', r)",
            "err:downloadFile:fail permission denied, open \"user://cache/x.png\"" },
        { "downloadFile(" + quoted(server.url("/x.png")) + ", 'img/x.png', '', r)",
            "err:downloadFile:fail permission denied, open \"img/x.png\"" },
        { "uploadFile(" + quoted(server.url("/up")) + ", './a', 'file', '', '', r)",
            "err:uploadFile:fail no such file or directory, open \"./a\"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        // There is no drain here: both the -1 and the error text must be there when the call
        // returns.
        EXPECT_EQ("-1", start(row.call));
        EXPECT_EQ(row.heard, heard());
    }
    // The paths are checked before anything is sent, so a refused upload or download costs no
    // request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(disk("cache/x.png")));
}

TEST_F(FsTransfersTest, SubpackagesAreFetchedOnce)
{
    server.route("/subs/s2.zip", TestResponse::withBody("SUBPACK"));
    server.route("/subs/lost.zip", TestResponse::withBody("no", 404));

    // A mounted package holds it: its name at once.
    EXPECT_EQ("undefined", start("downloadSubpack(" + quoted(server.url("/subs/sub.zip")) + ", r)"));
    EXPECT_EQ("ok", heard());
    // The last part of the URL, "sub.zip", is looked up in the package, and the answer is that
    // entry's name and not a disk path.
    EXPECT_EQ("sub.zip", evalString("r.args[0]"));

    start("downloadSubpack(" + quoted(server.url("/subs/s2.zip")) + ", r)");
    EXPECT_EQ("", heard());
    drainUntil("done(r)");
    EXPECT_EQ("ok", heard());
    EXPECT_EQ(disk("subpacks/s2.zip"), evalString("r.args[0]"));
    EXPECT_EQ("SUBPACK", readFile(disk("subpacks/s2.zip")));
    // Only s2.zip was requested; the call answered from the package did not add to the count.
    EXPECT_EQ(1u, server.requests().size());

    // Already downloaded: the disk path at once, without a request.
    start("downloadSubpack(" + quoted(server.url("/subs/s2.zip")) + ", r)");
    EXPECT_EQ("ok", heard());
    EXPECT_EQ(disk("subpacks/s2.zip"), evalString("r.args[0]"));
    EXPECT_EQ(1u, server.requests().size());

    // A status other than 200 is a failure.
    start("downloadSubpack(" + quoted(server.url("/subs/lost.zip")) + ", r)");
    drainUntil("done(r)");
    EXPECT_EQ("err", heard().substr(0, 3));
    // The error text is JSON, and its code field carries the HTTP status.
    EXPECT_EQ("404", evalString("String(JSON.parse(r.error).code)"));

    // Names that are no file name of the subpackage root.
    for (const char* url : { "/subs/", "/subs/..", "/subs/.", "nothing" }) {
        SCOPED_TRACE(url);
        start("downloadSubpack(" + quoted(url[0] == '/' ? server.url(url) : url) + ", r)");
        // Exactly one answer must have arrived without a drain; any other number gives an empty
        // text and fails the comparison.
        EXPECT_EQ("err", evalString("r.calls.length == 1 ? r.calls[0].slice(0, 3) : ''"));
    }
    // One request for s2.zip and one for lost.zip: the four bad names sent none.
    EXPECT_EQ(2u, server.requests().size());
}

TEST_F(FsTransfersTest, LoadFileWithSrcOfEachSource)
{
    writeFile(disk("user/u.txt"), "u");
    server.route("/img/c.png", TestResponse::withBody("CPNG"));
    server.route("/img/missing.png", TestResponse::withBody("nope", 404));
    // The last argument matters for a package entry: false gives its name, true copies it out and
    // gives the disk path. A user file is answered with its disk path even with false.
    const struct {
        const char* call;
        std::string answer;
    } local[] = {
        { "loadFileWithSrc('img/b.png', r, false)", "img/b.png" },
        { "loadFileWithSrc('img/b.png', r, true)", disk("package/img/b.png") },
        { "loadFileWithSrc('user://user/u.txt', r, false)", disk("user/u.txt") },
    };
    for (const auto& row : local) {
        SCOPED_TRACE(row.call);
        start(row.call);
        EXPECT_EQ("ok", heard());
        EXPECT_EQ(row.answer, evalString("r.args.join()"));
    }
    EXPECT_EQ("PNG", readFile(disk("package/img/b.png")));

    start("loadFileWithSrc(" + quoted(server.url("/img/c.png")) + ", r, false)");
    drainUntil("done(r)");
    EXPECT_EQ("ok", evalString("r.calls.join()")) << "quiet: no header or progress";
    EXPECT_EQ("CPNG", readFile(evalString("r.args[0]")));
    EXPECT_TRUE(evalString("r.args[1]").ends_with(".png"));

    // Here a 404 is a failure, whereas downloadFile reports it as a success with the status in the
    // header.
    start("loadFileWithSrc(" + quoted(server.url("/img/missing.png")) + ", r, false)");
    drainUntil("done(r)");
    ASSERT_EQ("1", evalString("r.calls.length")) << evalString("r.calls.join()");
    EXPECT_EQ("err", evalString("r.calls[0].slice(0, 3)"));
    // The error names the URL as well as the status, so a game can tell which source failed.
    EXPECT_EQ(server.url("/img/missing.png") + ",404", evalString("var e = JSON.parse(r.error); e.url + ',' + e.code"));
}

TEST_F(FsTransfersTest, UploadSendsTheFileAndTheFormData)
{
    // The request is built directly, while user/a.bin does not exist yet: making it only resolves
    // the path and packs the form data.
    auto request = makeFsUploadRequest(server.url("/up"), "user://user/a.bin", "file", "", "abc");
    ASSERT_TRUE(request);
    EXPECT_EQ(HttpMethodCode::Upload, request->method);
    // For an upload, savePath is the file to send, not a place to save to.
    EXPECT_EQ(disk("user/a.bin"), request->savePath);
    // "abc" has 3 characters and the terminator makes 4, so the last byte, at index 3, must be 0.
    ASSERT_EQ(4u, request->body.getSize()) << "the form data with its NUL";
    EXPECT_EQ(0, request->body.getBytes()[3]);
    EXPECT_FALSE(makeFsUploadRequest(server.url("/up"), "data://x/y", "file", "", "abc"));

    writeFile(disk("user/a.bin"), "FILEBYTES");
    server.route("/up", TestResponse::withBody("stored"));
    const std::string id = start("uploadFile(" + quoted(server.url("/up"))
        + ", 'user://user/a.bin', 'upfile', '{\"X-Up\":\"1\"}', '{\"level\":\"3\"}', r)");
    EXPECT_GT(std::stoi(id), 0);
    drainUntil("done(r)");
    EXPECT_EQ("header:undefined,ok", heard()) << "onHeader carries the headers only";
    EXPECT_EQ("stored", evalString("r.args[0]"));
    ASSERT_EQ(1u, server.requests().size());
    const RecordedRequest sent = server.requests()[0];
    EXPECT_EQ("POST", sent.method);
    EXPECT_EQ("1", sent.header("X-Up"));
    // The field name comes from the call, and the file name is the last part of the path.
    EXPECT_NE(std::string::npos, sent.body.find("name=\"upfile\"; filename=\"a.bin\""));
    EXPECT_NE(std::string::npos, sent.body.find("FILEBYTES"));
    // Each pair of the form data becomes a part of its own: the name, an empty line, then the
    // value.
    EXPECT_NE(std::string::npos, sent.body.find("name=\"level\"\r\n\r\n3\r\n"));

    // A package entry is copied to disk first and sent from there.
    start("uploadFile(" + quoted(server.url("/up")) + ", 'img/b.png', 'upfile', '', '', r)");
    drainUntil("done(r)");
    EXPECT_NE(std::string::npos, server.requests().back().body.find("PNG"));
}

TEST_F(FsTransfersTest, DropsAndStallsLeaveNoPartialFile)
{
    // Both failing downloads into this file must leave its old content, so new data may not
    // replace it before the transfer is complete.
    writeFile(disk("user/keep.bin"), "the good copy");
    // The fault comes after 5000 of 100000 bytes, so the status and some data have arrived before
    // the connection drops.
    TestResponse dropped = TestResponse::withBody(std::string(100000, 'd'));
    dropped.fault = TestResponse::Fault::DropAfter;
    dropped.faultOffset = 5000;
    server.route("/drop.bin", dropped);
    TestResponse stalled = TestResponse::withBody(std::string(100000, 's'));
    stalled.fault = TestResponse::Fault::StallAfter;
    stalled.faultOffset = 1000;
    server.route("/stall.bin", stalled);

    start("downloadFile(" + quoted(server.url("/drop.bin")) + ", 'user://user/keep.bin', '', r)");
    drainUntil("done(r)");
    // The first 14 characters are exactly "header:200,err"; the error's own text follows and is
    // not checked.
    EXPECT_EQ("header:200,err", heard().substr(0, 14));
    EXPECT_EQ("the good copy", readFile(disk("user/keep.bin")));

    start("downloadFile(" + quoted(server.url("/drop.bin")) + ", '', '', r)");
    drainUntil("done(r)");
    EXPECT_EQ("err", evalString("r.calls[r.calls.length - 1].slice(0, 3)"));

    // A stalled transfer that the game gives up on.
    const int32_t id
        = std::stoi(start("downloadFile(" + quoted(server.url("/stall.bin")) + ", 'user://user/keep.bin', '', r)"));
    // Waiting for progress makes sure that the abort hits a transfer that has already received
    // data.
    drainUntil("r.calls.indexOf('progress') >= 0");
    context->network->abortTask(id);
    drainUntil("done(r)");
    // Giving up is reported through onAbort, not as an error.
    EXPECT_EQ("header:200,abort", heard());
    EXPECT_EQ("the good copy", readFile(disk("user/keep.bin")));

    server.releaseStalls();

    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        EXPECT_EQ(std::string::npos, path.find("#temp")) << "a partial download was left";
    }
    // The second dropped download had no target and would have become a temporary file here.
    EXPECT_TRUE(fs::is_empty(disk("tmp"))) << "a file from the dropped download was left";
}

TEST_F(FsTransfersTest, TheQuietListenerReportsOnlyItsOutcome)
{
    // Both rows send the same three events. The plain listener passes each one on; the quiet one
    // drops header and progress and turns the abort into onError with "abort", so its caller needs
    // only onSuccess and onError.
    const struct {
        bool quiet;
        const char* heard;
    } rows[] = {
        { false, "header:200,progress,abort" },
        { true, "err:abort" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.quiet);
        eval("var r = cb()");
        ObjectRef<CoreObject> recorder = jsValueToCoreObject(ctx(), eval("r"));
        ASSERT_TRUE(recorder);
        {
            FsDownloadListener listener(*recorder, "user://tmp/x", row.quiet);
            listener.onHeader("{}", 200);
            listener.onProgress(1, 2);
            listener.onAbort();
        }
        EXPECT_EQ(row.heard, evalString("r.calls.join()"));
    }
}

} // namespace
} // namespace vorel::test
