// vorel_native.readResource and loadArchive as games call them: resources
// made local by the cache read back as text in their character set or as
// bytes, at once or on a worker.
#include "ScriptNetworkContext.h"

#include "rt2/resources/FileOperations.h"
#include "tests/rt2/resources/ZipBuilder.h"

namespace vorel::test {
namespace {

// Both helpers work through globals of one script context: download() uses `d`, while the tests
// keep the request object under test in `q`. Each read starts with a fresh rec(), so nothing
// recorded by an earlier row can satisfy a later one.
class ReadResourceTest : public ScriptNetworkContextTest {
protected:
    // Makes the resource at `path` local through vorel_native.loadResource.
    void download(const std::string& path)
    {
        // The path is pasted into a single-quoted script literal, so it must not contain a quote
        // or a backslash.
        eval("var d = rec(); vorel_native.loadResource('" + path + "', d)");
        drainUntilFinished("d");
        // A fatal assertion in a helper leaves only the helper. The calling test goes on and then
        // fails again at its reads.
        ASSERT_EQ("header:200,success", evalString("d.calls.join()"));
    }
    // What the request object saw: "success <description of the value>" or
    // "error [<text>]". The data is the only argument of "onSuccess", which
    // rec() keeps as r.url.
    std::string answer(const char* recorder = "q")
    {
        // 'none' lets a test ask before the answer has come. Null is tested before typeof, which
        // would call it 'object'. The brackets around the error text tell an empty string, "error
        // []", from a missing one, "error [undefined]".
        return evalString(std::string("(function (q) { if (!finished(q)) return 'none';"
                                      " if (q.calls[0] == 'error') return 'error [' + q.json + ']';"
                                      " var d = q.url; if (d instanceof ArrayBuffer) return 'success ArrayBuffer ' + "
                                      "Array.from(new Uint8Array(d)).join();"
                                      " return 'success ' + (d === null ? 'null' : typeof d + ' ' + d); })(")
            + recorder + ")");
    }
};

TEST_F(ReadResourceTest, CachedTextArrivesAsUtf8InItsCharset)
{
    // In GBK the byte pairs D6 D0 and CE C4 are the two characters 中文, so the text row passes only
    // if the charset of the response header is still known when the cached file is read.
    server.route("/game/gbk.txt",
        TestResponse { 200, { { "Content-Type", "text/plain; charset=gbk" } }, "\xD6\xD0\xCE\xC4 ok" });
    // The body starts with the UTF-8 byte order mark EF BB BF, which the expected text lacks: a
    // downloaded text loses its mark.
    server.route("/game/plain.txt", TestResponse::withBody("\xEF\xBB\xBFplain \xC3\xA9"));
    download("gbk.txt");
    download("plain.txt");

    // The third argument selects the form: 1 gives the raw bytes, with D6 D0 arriving as 214,208,
    // while 0 and also 7 give text. The last argument, false, asks for the answer before the call
    // returns, so no row drains the loop.
    const struct {
        const char* call;
        const char* expected;
    } rows[] = {
        { "'gbk.txt', q, 0, false", "success string 中文 ok" },
        { "'gbk.txt', q, 1, false", "success ArrayBuffer 214,208,206,196,32,111,107" },
        { "'plain.txt', q, 0, false", "success string plain é" },
        { "'plain.txt', q, 7, false", "success string plain é" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        eval(std::string("var q = rec(); vorel_native.readResource(") + row.call + ")");
        EXPECT_EQ(row.expected, answer()) << "answered before the call returned";
        EXPECT_EQ("1", evalString("q.count")) << "onSuccess has the data only";
    }
}

TEST_F(ReadResourceTest, AsynchronousReadsAnswerOnALaterTick)
{
    // The charset is in capitals here, unlike in the test above, and has to select the same
    // decoding.
    server.route("/game/gbk.txt", TestResponse { 200, { { "Content-Type", "text/plain; charset=GBK" } }, "\xD6\xD0" });
    download("gbk.txt");
    const struct {
        const char* call;
        const char* expected;
    } rows[] = {
        { "'gbk.txt', q, 0, true", "success string 中" },
        { "'gbk.txt', q, 1, true", "success ArrayBuffer 214,208" },
        { "'nowhere.txt', q, 0, true", "error []" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        eval(std::string("var q = rec(); vorel_native.readResource(") + row.call + ")");
        // This has to be checked before the drain: even the missing file must not report its error
        // from inside the call.
        EXPECT_EQ("none", answer());
        drainUntilFinished("q");
        EXPECT_EQ(row.expected, answer());
        // One recorded call means that success and error are not both reported and that neither
        // comes twice.
        EXPECT_EQ("1", evalString("q.calls.length"));
    }
}

TEST_F(ReadResourceTest, EmptyFileGivesAnEmptyArrayBufferOrNull)
{
    server.route("/game/empty", TestResponse::withBody(""));
    download("empty");
    const struct {
        const char* call;
        // The trailing space is intended: joining the elements of a zero-length array adds nothing
        // after "ArrayBuffer ". Empty text arrives as null and not as ''.
        const char* expected;
    } rows[] = {
        { "'empty', q, 1, false", "success ArrayBuffer " },
        { "'empty', q, 0, false", "success null" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        eval(std::string("var q = rec(); vorel_native.readResource(") + row.call + ")");
        EXPECT_EQ(row.expected, answer());
    }
}

// A malformed URL and an empty path end like a file that was not downloaded: an error given during
// the call, whichever form was asked for.
TEST_F(ReadResourceTest, UnplacedResourcesAnswerOnErrorWithAnEmptyText)
{
    const struct {
        const char* call;
    } rows[] = {
        { "'never-downloaded.txt', q, 0, false" },
        { "'never-downloaded.txt', q, 1, false" },
        { "'http://[bad', q, 0, false" },
        { "'', q, 0, false" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        eval(std::string("var q = rec(); vorel_native.readResource(") + row.call + ")");
        EXPECT_EQ("error []", answer());
        // answer() alone can't prove this, since an empty array would also be joined into "error
        // []".
        EXPECT_EQ("string", evalString("typeof q.json"));
    }
    // With no object to answer to, the call must still return normally instead of raising a script
    // error.
    EXPECT_EQ("undefined", evalString("vorel_native.readResource('x', 'not an object', 0, false)"));
}

TEST_F(ReadResourceTest, PackageEntriesAreReadFromThePackageUnconverted)
{
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \xBF escape. The binary entry needs its explicit length 2, as its first byte is NUL.
    writeZip(dir.path() / "game.zip",
        { { "pkg/bom.txt",
              "\xEF\xBB\xBF"
              "abc" },
            { "pkg/bin", std::string("\0\x01", 2) } });
    ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "game.zip").string()));

    eval("var q = rec(); vorel_native.readResource('pkg/bom.txt', q, 0, false)");
    EXPECT_EQ("success string \xEF\xBB\xBF"
              "abc",
        answer())
        << "the mark stays";
    // 65279 is 0xFEFF, the mark decoded as one character, so the entry was decoded as UTF-8 but
    // not stripped.
    EXPECT_EQ("65279", evalString("q.url.charCodeAt(0)"));
    // A full URL below the game's address finds the package entry pkg/bin as well. The empty
    // request list at the end shows that the server was not asked.
    eval("var q = rec(); vorel_native.readResource('" + server.url("/game/pkg/bin") + "', q, 1, true)");
    drainUntilFinished("q");
    EXPECT_EQ("success ArrayBuffer 0,1", answer());
    EXPECT_TRUE(server.requests().empty());
}

// Before: an entry failing its CRC or size check answered "onSuccess" with no
// bytes (binary) or null (text).
TEST_F(ReadResourceTest, CorruptPackageEntryIsAnError)
{
    std::string bytes = writeZip(dir.path() / "bad.zip",
        { { "pkg/good.txt", "intact", true }, { "pkg/bad.txt", "damaged text", true }, { "pkg/empty.txt", "", true } });
    // Searching for the plain text works because these entries lie uncompressed in the archive.
    // Without the check below, a failed search would index far outside the string.
    const size_t at = bytes.find("damaged text");
    ASSERT_NE(std::string::npos, at);
    // Replacing one letter keeps the length, so the sizes and offsets in the archive still hold
    // and only the checksum is wrong.
    bytes[at] = 'D'; // the stored bytes no longer match the CRC
    vorel::test::writeFile(dir.path() / "bad.zip", bytes);
    // Mounting succeeds despite the damage, which shows up only when the entry is read.
    ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "bad.zip").string()));

    // The good entry shows that one damaged neighbour does not spoil the package, and the empty
    // one that a genuine length of zero still counts as success.
    const struct {
        const char* call;
        const char* expected;
    } rows[] = {
        { "'pkg/bad.txt', q, 0, false", "error []" },
        { "'pkg/bad.txt', q, 1, false", "error []" },
        { "'pkg/good.txt', q, 0, false", "success string intact" },
        { "'pkg/empty.txt', q, 0, false", "success null" },
        { "'pkg/empty.txt', q, 1, false", "success ArrayBuffer " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        eval(std::string("var q = rec(); vorel_native.readResource(") + row.call + ")");
        EXPECT_EQ(row.expected, answer());
    }
}

// Before: text was cut at its first NUL on the way to the script.
TEST_F(ReadResourceTest, TextKeepsItsNulCharacters)
{
    // The length is 6 + 1 + 5 = 12. Without it the string would end at the NUL and the entry would
    // hold just "before".
    writeZip(dir.path() / "nul.zip", { { "pkg/nul.txt", std::string("before\0after", 12) } });
    ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "nul.zip").string()));
    eval("var q = rec(); vorel_native.readResource('pkg/nul.txt', q, 0, false)");
    EXPECT_EQ("12", evalString("q.url.length"));
    // The doubled backslash leaves the escape for the script engine, which turns \0 into the NUL
    // character.
    EXPECT_EQ("true", evalString("q.url === 'before\\0after'"));
}

TEST_F(ReadResourceTest, LoadArchiveMountsTheGamesOwnPackages)
{
    const auto work = dir.path() / "work";
    std::filesystem::create_directories(work / "subpacks");
    FileUtils::getInstance().setWorkDirectory(work.string());
    writeZip(work / "subpacks" / "sub.zip", { { "sub/level.json", "{\"level\":2}" } });
    writeZip(dir.path() / "outside.zip", { { "out/secret.txt", "secret" } });
    vorel::test::writeFile(work / "subpacks" / "broken.zip", "no zip at all");

    // Each refusal has its own cause: a file in the right place that is no archive, a valid
    // archive outside the work directory, and a path that begins with the work directory but
    // climbs out of it through "..". A comparison of path prefixes alone would accept the third.
    const struct {
        std::string path;
        const char* mounted;
    } rows[] = {
        { (work / "subpacks" / "broken.zip").string(), "false" },
        { (dir.path() / "outside.zip").string(), "false" },
        { (work / "subpacks" / ".." / ".." / "outside.zip").string(), "false" },
        { (work / "subpacks" / "sub.zip").string(), "true" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.mounted, evalString("vorel_native.loadArchive('" + row.path + "')"));
    }
    eval("var q = rec(); vorel_native.readResource('sub/level.json', q, 0, false)");
    EXPECT_EQ("success string {\"level\":2}", answer());
    // The refused archive must not have been mounted in spite of the "false" it returned.
    eval("var q = rec(); vorel_native.readResource('out/secret.txt', q, 0, false)");
    EXPECT_EQ("error []", answer());
}

} // namespace
} // namespace vorel::test
