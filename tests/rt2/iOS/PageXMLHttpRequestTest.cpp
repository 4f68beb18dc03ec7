// The page's XMLHttpRequest over the real request functions, the HTTP cache
// and readResource, against a loopback server.
#include "PageModules.h"
#include "ScriptNetworkContext.h"

#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

// Drives the page's XMLHttpRequest from script against a loopback server and checks what the page
// sees: states, events, status, headers and body. Requests wrapped by watch() record each event
// with the readyState at that moment, so one joined string pins both the order and the state.
// Asynchronous tests send, drain until readyState is 4 and then read the results, while
// synchronous ones read them in the same evaluation as the send.
class PageXMLHttpRequestTest : public ScriptNetworkContextTest {
protected:
    void SetUp() override
    {
        // The base class goes first because eval needs its running context.
        ScriptNetworkContextTest::SetUp();
        eval(pageModulesScript({ "webgame/Blob", "webgame/XMLHttpRequest" }));
        // Each request keeps the events it saw: "<type>:<readyState>".
        eval(R"(
            function watch(x) {
                x.seen = [];
                ['readystatechange', 'progress', 'load', 'error', 'timeout'].forEach(function (type) {
                    x.addEventListener(type, function (e) { x.seen.push(type + ':' + x.readyState); });
                });
                return x;
            })");
    }
};

TEST_F(PageXMLHttpRequestTest, TwoAsynchronousGetsOfOneUrlShareOneDownload)
{
    server.route("/game/data.txt", TestResponse::withBody("shared text"));
    // Both sends run in one evaluation, before anything is drained, so the second request starts
    // while the first is still under way. The relative name data.txt reaches the server as
    // /game/data.txt.
    eval(R"(
        var a = watch(new XMLHttpRequest()), b = watch(new XMLHttpRequest());
        a.open('GET', 'data.txt', true); b.open('GET', 'data.txt', true);
        a.send(); b.send();)");
    drainUntil("a.readyState == 4 && b.readyState == 4");
    // Two requests completed but the server saw one, so both were answered by the same transfer.
    EXPECT_EQ(1u, server.requests().size());
    for (const char* request : { "a", "b" }) {
        SCOPED_TRACE(request);
        const std::string r(request);
        EXPECT_EQ("shared text", evalString(r + ".responseText"));
        EXPECT_EQ("shared text", evalString(r + ".response"));
        EXPECT_EQ("200", evalString(r + ".status"));
        // State 1 comes from open, and 2 to 4 come as the answer is delivered. Progress is heard
        // in state 3, and load follows the change to 4.
        EXPECT_EQ("readystatechange:1,readystatechange:2,readystatechange:3,progress:3,readystatechange:4,load:4",
            evalString(r + ".seen.join()"));
    }
    // The download is over: a new request goes out again (and is answered
    // from the cache's revalidation).
    eval("var c = watch(new XMLHttpRequest()); c.open('GET', 'data.txt', true); c.send()");
    drainUntil("c.readyState == 4");
    EXPECT_EQ("shared text", evalString("c.responseText"));
}

TEST_F(PageXMLHttpRequestTest, WithoutTheAsyncArgumentTheRequestIsAsynchronous)
{
    server.route("/game/async.json", TestResponse { 200, { { "X-Kind", "level" } }, "{\"ok\":1}" });
    // Right after send the state is still 1, the status 0 and the status text empty, which leaves
    // the space at the end of "1 0 ".
    EXPECT_EQ("1 0 ",
        evalString("var a = watch(new XMLHttpRequest()); a.open('GET', 'async.json'); a.send();"
                   "[a.readyState, a.status, a.statusText].join(' ')"));
    drainUntil("a.readyState == 4");
    EXPECT_EQ("200 OK level {\"ok\":1}",
        evalString("[a.status, a.statusText, a.getResponseHeader('X-Kind'), a.responseText].join(' ')"));
}

// A synchronous request has been answered when send returns, with the status,
// its text and the headers, as an asynchronous one: the GET of a file, an
// error page, and a POST answered in memory. (Each URL is new to the cache.)
TEST_F(PageXMLHttpRequestTest, ASynchronousRequestHasItsStatusAndHeaders)
{
    server.route("/game/sync.json", TestResponse { 200, { { "X-Kind", "scores" } }, "{\"ok\":1}" });
    server.route("/game/gone.json", TestResponse { 404, { { "X-Kind", "none" } }, "no such file" });
    server.route("/game/post", TestResponse { 201, { { "X-Kind", "made" } }, "made" });
    // Each result lists the final state, status, status text, X-Kind header and body, then the
    // recorded events.
    struct {
        const char* open;
        const char* result;
    } cases[] = {
        { "s.open('GET', 'sync.json', false)",
            "4 200 OK scores {\"ok\":1} readystatechange:1,readystatechange:2,readystatechange:3,progress:3,"
            "readystatechange:4,load:4" },
        { "s.open('GET', 'gone.json', false)",
            "4 404 Not Found none no such file readystatechange:1,readystatechange:2,readystatechange:3,progress:3,"
            "readystatechange:4,load:4" },
        { "s.open('POST', 'post', false)",
            "4 201 Created made made readystatechange:1,readystatechange:2,readystatechange:3,progress:3,"
            "readystatechange:4,load:4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        // Nothing is drained between send and the reads, so the values are right only if send
        // itself waited for the whole answer. The body 'x' is passed to the GETs as well.
        EXPECT_EQ(c.result,
            evalString(std::string("var s = watch(new XMLHttpRequest()); ") + c.open
                + "; s.send('x');"
                  "[s.readyState, s.status, s.statusText, s.getResponseHeader('X-Kind'), s.responseText,"
                  " s.seen.join()].join(' ')"));
    }
}

TEST_F(PageXMLHttpRequestTest, AnArrayBufferResponseHasTheBytes)
{
    // The explicit length of 3 fixes the size of the body. The byte 0xff never occurs in valid
    // UTF-8, so 255 comes back only if the body isn't treated as text on the way.
    server.route("/game/bytes.bin", TestResponse::withBody(std::string("\x01\x02\xff", 3)));
    eval("var x = new XMLHttpRequest(); x.responseType = 'arraybuffer'; x.open('GET', 'bytes.bin', true); x.send()");
    drainUntil("x.readyState == 4");
    EXPECT_EQ("true 1,2,255",
        evalString("(x.response instanceof ArrayBuffer) + ' ' + Array.from(new Uint8Array(x.response)).join()"));
}

TEST_F(PageXMLHttpRequestTest, AnErrorStatusIsLoggedAndCompletesWithTheErrorPage)
{
    server.route("/game/missing", TestResponse::withBody("no such page", 404));
    // The capture starts before the request, so that the line logged on failure falls within it.
    LogCapture capture;
    eval("var m = watch(new XMLHttpRequest()); m.open('GET', 'missing', true); m.send()");
    drainUntil("m.readyState == 4");
    // An HTTP error status is still a complete answer: the sequence ends in load, with no error
    // event, and the page can read the body.
    EXPECT_EQ("readystatechange:1,readystatechange:2,readystatechange:3,progress:3,readystatechange:4,load:4",
        evalString("m.seen.join()"));
    EXPECT_EQ("404 no such page", evalString("m.status + ' ' + m.responseText"));
    // The URL as the page gave it.
    EXPECT_NE(std::string::npos, capture.text().find("Downloading missing FAILED. errorCode: 404")) << capture.text();
}

TEST_F(PageXMLHttpRequestTest, ANetworkFailureFiresErrorWithItsRecord)
{
    // The URL is taken from a running server that is then stopped, so nothing answers there and
    // the request fails without any HTTP status.
    TestHttpServer closed;
    const std::string url = closed.url("/x");
    closed.stop();
    LogCapture capture;
    eval("var f = watch(new XMLHttpRequest()); var record; f.onerror = function (e) { record = e; };"
         "f.open('GET', '"
        + url + "', true); f.send()");
    drainUntil("f.readyState == 4");
    // With no response, states 2 and 3 and the load event are left out: the request goes from 1
    // straight to 4, then fires error.
    EXPECT_EQ("readystatechange:1,readystatechange:4,error:4", evalString("f.seen.join()"));
    // The record names the requested URL as its filename, has zero line and column and a null
    // message, and carries the same value as the request's status. That value is compared, not
    // spelled out.
    EXPECT_EQ("0 " + url + " 0 null true",
        evalString("[record.colno, record.filename, record.lineno, String(record.message), record.error === "
                   "f.status].join(' ')"));
    // The match stops before the code itself, so the test doesn't depend on which number the
    // network layer reports.
    EXPECT_NE(std::string::npos, capture.text().find("Downloading " + url + " FAILED. errorCode: ")) << capture.text();
}

TEST_F(PageXMLHttpRequestTest, ResponseHeadersAndAPostWithRequestHeaders)
{
    server.route("/game/h.txt", TestResponse { 200, { { "X-One", "1" }, { "Content-Type", "text/plain" } }, "h" });
    // The handler echoes the body and the X-Tag header it received, with "-" for a missing header,
    // so the response text shows what was really sent.
    server.route("/game/form", [](const RecordedRequest& request) {
        return TestResponse::withBody("echo " + request.body + " " + request.header("X-Tag").value_or("-"));
    });
    eval("var h = new XMLHttpRequest(); h.open('GET', 'h.txt', true); h.send()");
    drainUntil("h.readyState == 4");
    const std::string all = evalString("h.getAllResponseHeaders()");
    // Each header is one "Name:value" line with no space after the colon, ended by CRLF. Searching
    // for single lines leaves room for other headers and for any order.
    EXPECT_NE(std::string::npos, all.find("X-One:1\r\n")) << all;
    EXPECT_NE(std::string::npos, all.find("Content-Type:text/plain\r\n")) << all;
    EXPECT_EQ("1 null", evalString("h.getResponseHeader('X-One') + ' ' + h.getResponseHeader('x-one')"));

    // Setting one header twice adds to it: 'a' then 'b' reaches the server as "a, b".
    eval("var p = new XMLHttpRequest(); p.open('POST', 'form', true);"
         "p.setRequestHeader('X-Tag', 'a'); p.setRequestHeader('X-Tag', 'b'); p.send('k=v')");
    drainUntil("p.readyState == 4");
    EXPECT_EQ("echo k=v a, b", evalString("p.responseText"));
}

TEST_F(PageXMLHttpRequestTest, AnAbortedRequestHearsNothingMoreWhileItsSharerLoads)
{
    server.route("/game/d.txt", TestResponse::withBody("d"));
    eval(R"(
        var kept = watch(new XMLHttpRequest()), dropped = watch(new XMLHttpRequest());
        kept.open('GET', 'd.txt', true); dropped.open('GET', 'd.txt', true);
        kept.send(); dropped.send(); dropped.abort();)");
    // Waiting on kept shows that the abort didn't end the download the two requests share.
    drainUntil("kept.readyState == 4");
    EXPECT_EQ("d", evalString("kept.responseText"));
    // Only the event from open is there. The abort fires none of the watched events, and the
    // shared answer isn't passed on to the aborted request.
    EXPECT_EQ("readystatechange:1", evalString("dropped.seen.join()"));
}

TEST_F(PageXMLHttpRequestTest, ABlobIsJoinedFromItsPartsAndPostedWithItsType)
{
    // The answer is the received Content-Type, a space and the body, so one string checks both.
    server.route("/game/upload", [](const RecordedRequest& request) {
        return TestResponse::withBody(request.header("Content-Type").value_or("-") + " " + request.body);
    });
    // A view gives only the bytes it covers; a value of another kind is skipped.
    eval(R"(
        var inner = new Blob(['d']);
        var b = new Blob(['a\u00e9', new Uint8Array([0x62, 0x63, 0x64]).subarray(1, 2), 7, inner,
                          new Uint8Array([0x21]).buffer], { type: 'text/x-game' });)");
    // The parts in order: 'a' is 97, é is 195 169 in UTF-8, subarray(1, 2) covers only 0x63, which
    // is 99, the number 7 adds nothing, the inner blob's 'd' is 100 and the buffer's 0x21 is 33.
    // That makes six bytes.
    EXPECT_EQ("6 text/x-game 97,195,169,99,100,33",
        evalString("[b.size, b.type, Array.from(new Uint8Array(b.data)).join()].join(' ')"));

    eval("var u = new XMLHttpRequest(); u.open('POST', 'upload', true); u.send(b)");
    drainUntil("u.readyState == 4");
    // The page set no Content-Type here, so the blob's own type is sent.
    EXPECT_EQ("text/x-game aécd!", evalString("u.responseText"));

    // A type the page set itself, in any case, is kept.
    eval("var k = new XMLHttpRequest(); k.open('POST', 'upload', true); k.setRequestHeader('CONTENT-TYPE', "
         "'text/plain');"
         "k.send(b)");
    drainUntil("k.readyState == 4");
    // The page's 'CONTENT-TYPE' wins over the blob's text/x-game although it is spelled in
    // capitals, and the body is unchanged.
    EXPECT_EQ("text/plain aécd!", evalString("k.responseText"));
}

} // namespace
} // namespace vorel::test
