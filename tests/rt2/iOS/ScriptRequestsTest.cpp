// vorel_native.loadResource, loadResourceSync, httpRequest and
// abortNetworkTask as games call them, against a loopback server.
#include "ScriptNetworkContext.h"

#include <cstring>

namespace vorel::test {
namespace {

using ScriptRequestsTest = ScriptNetworkContextTest;

// The fixture gives the network a clock that stays at one fixed second, so the 600 seconds of
// max-age cannot run out between the two loads, however slowly the test runs.
TEST_F(ScriptRequestsTest, LoadResourceDownloadsThroughTheCacheThenServesTheFreshFile)
{
    server.route("/game/a.txt",
        TestResponse { 200, { { "Cache-Control", "max-age=600" }, { "Content-Type", "text/plain" } }, "alpha" });

    // The two-argument form returns undefined, while the seven-argument form used below returns a
    // number, so only the long form gives a caller something to pass to abortNetworkTask.
    EXPECT_EQ("undefined", evalString("var r = rec(); vorel_native.loadResource('a.txt', r)"));
    EXPECT_EQ("", evalString("r.calls.join()")) << "answered on a later tick";
    drainUntilFinished("r");
    EXPECT_EQ("header:200,success", evalString("r.calls.join()"));
    EXPECT_EQ(server.url("/game/a.txt"), evalString("r.url")) << "the absolute request URL";
    // For loadResource, r.data is the path of a local file and not the content, which is why it
    // goes through readFile here.
    EXPECT_EQ("alpha", readFile(evalString("r.data")));

    // Fresh now: served from the file, with the saved headers, on a later tick.
    EXPECT_EQ("-1", evalString("var r2 = rec(); vorel_native.loadResource('a.txt', 'GET', '', '', false, r2, 0)"));
    // The -1 above means that there is no task to abort, not that no handler will run: the same
    // value comes back for a missing listener, but here the header and success calls still follow.
    EXPECT_EQ("", evalString("r2.calls.join()"));
    drainUntilFinished("r2");
    EXPECT_EQ("header:200,success", evalString("r2.calls.join()"));
    EXPECT_EQ("number", evalString("r2.statusType"));
    EXPECT_EQ("max-age=600", evalString("JSON.parse(r2.headers)['Cache-Control']"));
    EXPECT_EQ(evalString("r.data"), evalString("r2.data"));
    // Still the single request of the first load, which proves that the second answer came without
    // asking the server.
    EXPECT_EQ(1u, server.requests().size());

    // A resource that must be downloaded gives its task id.
    server.route("/game/b.txt", TestResponse::withBody("beta"));
    // The id is compared inside the script because its exact value is not fixed; only a value of
    // zero or more tells a download from an answer out of the cache.
    EXPECT_EQ(
        "true", evalString("var r3 = rec(); vorel_native.loadResource('b.txt', 'get', '', '', false, r3, 0) >= 0"));
    drainUntilFinished("r3");
    EXPECT_EQ("beta", cachedText(server.url("/game/b.txt")));
}

TEST_F(ScriptRequestsTest, HttpRequestGetDeliversTheBodyInMemory)
{
    // The literal is split because a hex escape takes in every hex digit that follows, so the
    // letters a and b would otherwise become part of \x02. The last byte, 0xFF, is not valid
    // UTF-8, so it shows that binary data is not passed through a text conversion.
    const std::string body("\x01\x02"
                           "ab\xFF",
        5);
    server.route("/game/data", TestResponse::withBody(body));
    server.route("/game/text", TestResponse::withBody("h\xC3\xA9llo"));
    const struct {
        const char* method;
        bool binary;
        const char* expected;
    } rows[] = {
        { "GET", true, "ArrayBuffer 1,2,97,98,255" },
        { "get", true, "ArrayBuffer 1,2,97,98,255" },
        { "gEt", false, "string héllo" },
    };
    // The first two rows ask for the same URL, so an answer from the cache would leave the
    // server's count at 1 where the second row expects 2.
    size_t requests = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        const std::string path = row.binary ? "data" : "text";
        EXPECT_EQ("true",
            evalString(std::string("var r = rec(); vorel_native.httpRequest('") + path + "', '" + row.method
                + "', '', '', " + (row.binary ? "true" : "false") + ", r, 0) >= 0"));
        drainUntilFinished("r");
        EXPECT_EQ("header:200,success", evalString("r.calls.join()"));
        // The script spells out both the type and the content, since evalString can only return
        // text: five bytes become "ArrayBuffer 1,2,97,98,255".
        EXPECT_EQ(row.expected,
            evalString("r.data instanceof ArrayBuffer ? 'ArrayBuffer ' + Array.from(new Uint8Array(r.data)).join() "
                       ": typeof r.data + ' ' + r.data"));
        EXPECT_EQ(server.url("/game/" + path), evalString("r.url"));
        // Every call goes to the server: the cache is neither used nor filled.
        EXPECT_EQ(++requests, server.requests().size());
    }
}

TEST_F(ScriptRequestsTest, MethodsHeadersAndBodiesReachTheServer)
{
    server.route(
        "/game/echo", [](const RecordedRequest& request) { return TestResponse::withBody("got " + request.method); });
    // The expected bytes are the floats' own memory, 4 x 4 = 16 bytes. The length must be given:
    // 1.5f is 0x3FC00000, whose low bytes are zero, so a string built up to the first NUL would be
    // cut short.
    const float floats[4] = { 1.5f, -2, 3, 4 };
    // Text goes out as UTF-8, typed arrays and ArrayBuffers as raw bytes, and a plain object as an
    // empty body with the request still sent. Methods reach the wire in upper case. wireBody is a
    // std::string because one expected body begins with a NUL.
    const struct {
        const char* method;
        const char* body;
        const char* wireMethod;
        std::string wireBody;
    } rows[] = {
        { "POST", "'text body é'", "POST", "text body \xC3\xA9" },
        { "post", "new Float32Array([1.5, -2, 3, 4])", "POST", std::string(reinterpret_cast<const char*>(floats), 16) },
        { "PUT", "new Uint8Array([0, 255, 9]).buffer", "PUT", std::string("\0\xFF\x09", 3) },
        { "post", "({ not: 'a body' })", "POST", "" },
        { "delete", "''", "DELETE", "" },
    };
    size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method + std::string(" ") + row.body);
        eval(std::string("var r = rec(); vorel_native.httpRequest('echo', '") + row.method
            + "', '{\"X-Game\":\"vorel\",\"X-Count\":2}', " + row.body + ", false, r, 0)");
        drainUntilFinished("r");
        EXPECT_EQ("header:200,success", evalString("r.calls.join()"));
        EXPECT_EQ(std::string("got ") + row.wireMethod, evalString("r.data"));
        // Each row is drained to its end before the next one starts, so the order of the recorded
        // requests is the order of the rows and index picks the right one.
        const RecordedRequest sent = server.requests().at(index++);
        EXPECT_EQ(row.wireMethod, sent.method);
        EXPECT_EQ(row.wireBody, sent.body);
        EXPECT_EQ("vorel", sent.header("X-Game").value_or(""));
        EXPECT_FALSE(sent.header("X-Count")) << "only string members become headers";
    }
}

// The calls are joined in the same script that makes the request, with no drain in between, so a
// handler left on the main-thread list would be absent from the result.
TEST_F(ScriptRequestsTest, LoadResourceSyncHasAnsweredWhenItReturns)
{
    server.route("/game/sync.json", TestResponse::withBody("{\"ok\":1}"));
    server.route(
        "/game/form", [](const RecordedRequest& request) { return TestResponse::withBody("echo " + request.body); });

    // A synchronous request hears its status and headers just before its
    // final call, as an asynchronous one does.
    EXPECT_EQ("header:200,success",
        evalString(
            "var r = rec(); vorel_native.loadResourceSync('sync.json', 'GET', '', '', false, r, 0); r.calls.join()"));
    EXPECT_EQ("{\"ok\":1}", readFile(evalString("r.data")));
    EXPECT_EQ("header:200,success",
        evalString(
            "var p = rec(); vorel_native.loadResourceSync('form', 'POST', '', 'a=1', false, p, 0); p.calls.join()"));
    // The POST hands over the response text itself, whereas the GET above handed over the path of
    // a file.
    EXPECT_EQ("echo a=1", evalString("p.data"));
}

TEST_F(ScriptRequestsTest, FailuresAndHttpErrorStatuses)
{
    server.route("/game/missing", TestResponse::withBody("not here", 404));
    // The body stops after 10 of its 10000 bytes, so the status and headers arrive but the request
    // cannot complete by itself.
    TestResponse stalled = TestResponse::withBody(std::string(10000, 's'));
    stalled.fault = TestResponse::Fault::StallAfter;
    stalled.faultOffset = 10;
    server.route("/game/stall", stalled);
    // This server is started only to obtain a loopback address and is then stopped, so that
    // nothing answers there and the load ends in onError without any header call.
    TestHttpServer closed;
    const std::string closedUrl = closed.url("/x");
    closed.stop();

    // An HTTP error status is no failure: the body comes after the status.
    eval("var r = rec(); vorel_native.httpRequest('missing', 'GET', '', '', false, r, 0)");
    drainUntilFinished("r");
    EXPECT_EQ("header:404,success", evalString("r.calls.join()"));
    EXPECT_EQ("not here", evalString("r.data"));

    eval("var e = rec(); vorel_native.loadResource('" + closedUrl + "', 'GET', '', '', false, e, 0)");
    drainUntilFinished("e");
    EXPECT_EQ("error", evalString("e.calls.join()"));
    EXPECT_EQ(closedUrl, evalString("JSON.parse(e.json).url"));
    EXPECT_EQ("number", evalString("typeof JSON.parse(e.json).code"));

    // The last argument is the time limit; the other requests pass 0 and rely on the server to
    // finish.
    eval("var t = rec(); vorel_native.loadResource('stall', 'GET', '', '', false, t, 100)");
    drainUntilFinished("t");
    EXPECT_EQ("header:200,timeout", evalString("t.calls.join()"));
    EXPECT_EQ(server.url("/game/stall"), evalString("JSON.parse(t.json).url"));
    server.releaseStalls();
}

TEST_F(ScriptRequestsTest, AbortEndsARunningRequestInExactlyOneOnAbort)
{
    // Two separate paths keep the second load independent of whatever the first, aborted one left
    // behind.
    for (const char* path : { "/game/one", "/game/two" }) {
        TestResponse stalled = TestResponse::withBody(std::string(10000, 'x'));
        stalled.fault = TestResponse::Fault::StallAfter;
        stalled.faultOffset = 100;
        server.route(path, stalled);
    }
    // evalString returns the id as decimal text, which is checked as a number here and pasted
    // unchanged into the abort call below.
    const std::string id = evalString("var r = rec(); vorel_native.loadResource('one', 'GET', '', '', false, r, 0)");
    ASSERT_GE(std::stoi(id), 0);
    drainUntil("r.calls.length > 0"); // the transfer is under way
    eval("vorel_native.abortNetworkTask(" + id + ")");
    drainUntilFinished("r");
    // drainUntil runs the main-thread list once more after its condition holds, so a second
    // onAbort queued behind the first would show up in this list.
    EXPECT_EQ("header:200,abort:0", evalString("r.calls.join()")) << "no progress, one abort";

    // A negative id aborts nothing: the running request ends its own way.
    eval("var s = rec(); vorel_native.loadResource('two', 'GET', '', '', false, s, 0)");
    drainUntil("s.calls.length > 0");
    eval("vorel_native.abortNetworkTask(-1)");
    // The stall is lifted only after the abort call, so the request is certainly still unfinished
    // when the negative id is passed.
    server.releaseStalls();
    drainUntilFinished("s");
    EXPECT_EQ("header:200,success", evalString("s.calls.join()"));
}

TEST_F(ScriptRequestsTest, NoListenerStartsNothing)
{
    server.route("/game/a", TestResponse::withBody("a"));
    EXPECT_EQ("-1", evalString("vorel_native.loadResource('a', 'GET', '', '', false, null, 0)"));
    EXPECT_EQ("-1", evalString("vorel_native.httpRequest('a', 'GET', '', '', false, 'no object', 0)"));
    EXPECT_EQ("undefined", evalString("vorel_native.loadResourceSync('a', 'GET', '', '', false, undefined, 0)"));
    // This request has a listener and serves as the control: it proves that the route works, and
    // waiting for it gives any request wrongly sent by the three calls above time to be counted.
    eval("var r = rec(); vorel_native.httpRequest('a', 'GET', '', '', false, r, 0)");
    drainUntilFinished("r");
    EXPECT_EQ(1u, server.requests().size());
}

TEST_F(ScriptRequestsTest, TheRequestObjectOutlivesTheScriptsReferences)
{
    server.route("/game/late", TestResponse::withBody("late"));
    // The listener is an object literal that no script variable holds, so once this script ends
    // only the native side can keep it alive. It also has no handler but onSuccess, so the header
    // call must cope with a missing one.
    eval("var seen = ''; vorel_native.httpRequest('late', 'GET', '', '', false,"
         " { onSuccess: function (url, text) { seen = text; } }, 0)");
    JSGarbageCollect(ctx());
    // If the listener were collected, seen would stay empty and this wait would fail at its time
    // limit.
    drainUntil("seen != ''");
    EXPECT_EQ("late", evalString("seen"));
}

} // namespace
} // namespace vorel::test
