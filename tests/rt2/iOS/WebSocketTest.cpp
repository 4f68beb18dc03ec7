// vorel_native.WebSocket through real scripts in a started context, against
// the loopback WebSocket servers: the test's thread is the main thread and
// drains the task list by hand, the client reports on the context's
// "com.vorel.jsthread" queue, as in the running host.
#include "CollectGarbage.h"
#include "ScriptNetworkContext.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/iOS/WebSocket.h"
#include "rt2/iOS/WebSocketImpl.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestWebSocketServer.h"

namespace vorel::test {
namespace {

class WebSocketTest : public ScriptNetworkContextTest {
protected:
    void SetUp() override
    {
        ScriptNetworkContextTest::SetUp();
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        platform.registerBindings(ScriptBindingGroup::FsAndWebSocket, ctx(), vorelNative);
        // sock(url) opens a socket whose listener records every call in r.calls.
        eval(R"(
            function recorder(r) {
                return {
                    onOpen: function () { r.calls.push('open'); },
                    onMsg: function (m) {
                        r.calls.push(typeof m == 'string' ? 'text:' + m
                            : (m instanceof ArrayBuffer ? 'binary:' : 'other:') + Array.prototype.join.call(new Uint8Array(m), ','));
                    },
                    onError: function (e) { r.calls.push('error'); r.error = e; },
                    onClose: function (code, reason, wasClean) {
                        r.calls.push('close:' + [code, JSON.stringify(reason), wasClean].join(' '));
                        r.closed = true;
                    }
                };
            }
            function sock(url) {
                var r = { calls: [], ws: new vorel_native.WebSocket() };
                r.ws.open(url, 'chat', recorder(r));
                return r;
            }
            function has(r, call) { return r.calls.indexOf(call) >= 0; })");
    }

    std::string calls(const std::string& recorder) { return evalString(recorder + ".calls.join()"); }
    WebSocket* nativeSocket(const std::string& expression)
    {
        return nativeOf<WebSocket>(JSValueToObject(ctx(), eval(expression), nullptr));
    }

    iOSRuntimeServices platform;
    TestWebSocketServer ws;
};

TEST_F(WebSocketTest, EchoesTextAndBytes)
{
    eval("var r = sock('" + ws.url("/echo") + "')");
    drainUntil("has(r, 'open')");
    eval("r.ws.send('héllo'); r.ws.send(new Uint16Array([1, 2, 0x0303])); r.ws.send(42);"
         "r.ws.send(new Uint8Array([9, 8, 7, 6]).subarray(1, 3).buffer.slice(1, 3))");
    drainUntil("r.calls.length == 4");
    EXPECT_EQ("open,text:héllo,binary:1,0,2,0,3,3,binary:8,7", calls("r"));
    // The number was not sent; the typed array went as its 6 bytes.
    const std::vector<std::string> expected { "open /echo", "text héllo", "binary 6", "binary 2" };
    EXPECT_EQ(expected, ws.log());
}

TEST_F(WebSocketTest, ASecondOpenOnlyReplacesTheListener)
{
    eval("var r = sock('" + ws.url("/first")
        + "'); var r2 = { calls: [] };"
          "r.ws.open('"
        + ws.url("/second") + "', '', recorder(r2))");
    drainUntil("has(r2, 'open')");
    eval("r.ws.send('to the second')");
    drainUntil("has(r2, 'text:to the second')");
    EXPECT_EQ("", calls("r"));
    EXPECT_EQ("open /first", ws.log().front());
    EXPECT_EQ(2u, ws.log().size()) << "one connection only";
}

// "onClose" hears the server's code and reason and that the close was clean
// (a close frame without a code gives 1005), with no "onError" before it.
TEST_F(WebSocketTest, AServerCloseCallsOnCloseWithItsCodeAndReason)
{
    struct {
        uint16_t code;
        const char* reason;
        bool dropAtOnce; // the server does not wait for the client's answer
        const char* expected;
    } cases[] = {
        { 4001, "bye", false, "open,close:4001 \"bye\" true" },
        { 1000, "", false, "open,close:1000 \"\" true" },
        { 0, "", false, "open,close:1005 \"\" true" },
        { 4003, "gone", true, "open,close:4003 \"gone\" true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ws.setHandler([&c](TestWebSocketPeer& peer, const TestWebSocketMessage&) {
            if (c.dropAtOnce)
                peer.closeAndDrop(c.code, c.reason);
            else
                peer.close(c.code, c.reason);
        });
        eval("var r = sock('" + ws.url("/") + "')");
        drainUntil("has(r, 'open')");
        eval("r.ws.send('close please')");
        drainUntil("r.closed");
        EXPECT_EQ(c.expected, calls("r"));
        // Calls on the closed socket do nothing.
        eval("r.ws.send('after'); r.ws.close()");
        AsyncTaskPool::runMainThreadCallbacks();
        EXPECT_EQ(c.expected, calls("r"));
    }
}

TEST_F(WebSocketTest, FailuresCallOnErrorThenOnClose)
{
    TestCertificateAuthority authority;
    TestWebSocketServer secure(authority.issueForLoopback());
    const uint16_t refusedPort = [] {
        TestWebSocketServer gone;
        return gone.port();
    }();
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage&) { peer.sendText("bad \xC3\x28 text"); });
    struct {
        const char* name;
        std::string url;
        bool sendFirst;
        const char* expected;
        const char* error;
    } cases[] = {
        { "refused", "ws://127.0.0.1:" + std::to_string(refusedPort) + "/", false, "error,close:1006 \"\" false",
            "connect: " },
        { "untrusted certificate", secure.url("/"), false, "error,close:1006 \"\" false", "TLS handshake: " },
        { "not a WebSocket URL", "http://127.0.0.1:" + std::to_string(ws.port()) + "/", false,
            "error,close:1006 \"\" false", "unsupported URL" },
        { "invalid UTF-8 in a text message", ws.url("/"), true, "open,error,close:1006 \"\" false", "read: " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eval("var r = sock('" + c.url + "')");
        if (c.sendFirst) {
            drainUntil("has(r, 'open')");
            eval("r.ws.send('go')");
        }
        drainUntil("r.closed");
        EXPECT_EQ(c.expected, calls("r"));
        EXPECT_EQ(0u, evalString("r.error").find(c.error)) << evalString("r.error");
    }
    // With the authority trusted, the same server opens.
    context->webSocketTrustedCAFile = authority.caFilePath();
    eval("var r = sock('" + secure.url("/tls") + "')");
    drainUntil("has(r, 'open')");
    EXPECT_TRUE(secure.waitFor("open /tls"));
}

TEST_F(WebSocketTest, UrlFixUp)
{
    struct {
        const char* url;
        const char* fixed;
    } cases[] = {
        { "ws://h/p", "ws://h/p" },
        { "ws:/h/p", "ws://h/p" },
        { "ws:h/p", "ws://h/p" },
        { "ws:\\\\h/p", "ws://h/p" },
        { "ws:///h/p", "ws://h/p" },
        { "ws:/\\/\\h", "ws://h" },
        { "ws:", "ws://" },
        { "wss://h:1/a:b//c", "wss://h:1/a:b//c" }, // only the first ':' counts
        { "abc", "://bc" }, // no ':': the first character goes
        { "", "://" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.fixed, fixWebSocketUrl(c.url));
    }
    // A script's URL is opened fixed, with a space and non-ASCII escaped.
    const std::string mangled = "ws:\\\\\\\\127.0.0.1:" + std::to_string(ws.port()) + "/fixed path/é";
    eval("var r = sock('" + mangled + "')");
    drainUntil("has(r, 'open')");
    // The client may hear the handshake's answer before the server logs it.
    EXPECT_TRUE(ws.waitFor("open /fixed%20path/%C3%A9"));
}

TEST_F(WebSocketTest, MessageAfterCloseCallIsDeliveredOneAfterCloseEventIsNot)
{
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage&) {
        peer.sendText("last words");
        peer.close(4000, "done");
    });
    eval("var r = sock('" + ws.url("/") + "')");
    drainUntil("has(r, 'open')");
    eval("r.ws.send('go')");
    // Once the server's close was answered, the client has read both; once
    // the client's queue has run, both steps wait on the main-thread list.
    ASSERT_TRUE(ws.waitFor("ended by server"));
    flushClientQueue();
    // The script closes before the steps run: the message comes in state 2.
    eval("r.ws.close()");
    drainUntil("r.closed");
    EXPECT_EQ("open,text:last words,close:4000 \"done\" true", calls("r"));

    // A message the client reports after its close event: queued behind the
    // close step, it finds the socket gone; reported later, it is not even queued.
    eval("var s = sock('" + ws.url("/") + "')");
    drainUntil("has(s, 'open')");
    WebSocketImpl* impl = nativeSocket("s.ws")->impl();
    ASSERT_NE(nullptr, impl);
    impl->retain(); // the test's own hold
    impl->retain(); // the reference a client hands over with its close event
    impl->onClose(1000, "");
    impl->onMessage("queued behind the close");
    drainUntil("s.closed");
    impl->onMessage("after the close");
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ("open,close:1000 \"\" true", calls("s"));
    EXPECT_EQ(nullptr, impl->owner());
    impl->release();
}

TEST_F(WebSocketTest, ClosingWhileMessagesStreamInKeepsOrderAndEndsWithOnClose)
{
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage& message) {
        if (message.data != "flood")
            return;
        for (int i = 0; i < 500; ++i)
            peer.sendText(std::to_string(i));
    });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        eval("var r = sock('" + ws.url("/")
            + "');"
              "r.ws.open('', '', { onOpen: function () { r.calls.push('open'); r.ws.send('flood'); "
              "},"
              "  onMsg: function (m) { r.calls.push(m); if (m == '3') r.ws.close(); },"
              "  onError: function (e) { r.calls.push('error'); }, onClose: function () { r.calls.push('close'); } })");
        drainUntil("has(r, 'close')");
        // Messages came in order, from 0, and nothing after the close.
        EXPECT_EQ("true",
            evalString("var n = r.calls.slice(1, -1);"
                       "r.calls[0] == 'open' && r.calls[r.calls.length - 1] == 'close' && n.length >= 4"
                       " && n.every(function (m, i) { return m == String(i); })"))
            << calls("r");
        AsyncTaskPool::runMainThreadCallbacks();
        EXPECT_EQ("close", evalString("r.calls[r.calls.length - 1]"));
    }
}

TEST_F(WebSocketTest, ACollectedConnectedSocketClosesWithoutCallingHandlers)
{
    eval("var seen = [], kept = new vorel_native.WebSocket();"
         "kept.open('"
        + ws.url("/collected")
        + "', '', { onOpen: function () { seen.push('open'); }, onMsg: function () { seen.push('msg'); },"
          "  onError: function () { seen.push('error'); }, onClose: function () { seen.push('close'); } })");
    drainUntil("seen.length == 1");
    WebSocketImpl* impl = nativeSocket("kept")->impl();
    ASSERT_NE(nullptr, impl);
    impl->retain(); // the test's own hold, to see the owner go
    eval("kept = null");
    // The collector scans the stack conservatively: a stale slot may keep the
    // object for a round.
    for (int round = 0; round < 10 && impl->owner(); ++round)
        collectGarbage(ctx());
    EXPECT_EQ(nullptr, impl->owner()) << "the socket was collected";
    EXPECT_TRUE(ws.waitFor("close 1000")) << "the collected socket closes its connection";
    // The client's close event finds no owner: it calls nothing and lets go,
    // leaving only the test's hold.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (impl->refCount() > 1 && std::chrono::steady_clock::now() < deadline) {
        flushClientQueue();
        AsyncTaskPool::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, impl->refCount());
    EXPECT_EQ("open", evalString("seen.join()"));
    impl->release();
}

TEST_F(WebSocketTest, CallsOnOtherObjectsDoNothing)
{
    EXPECT_EQ("undefined undefined undefined",
        evalString("var w = new vorel_native.WebSocket(), o = {};"
                   "[typeof w.send.call(o, 'x'), typeof w.close.call(o),"
                   " typeof w.open.call(o, '"
            + ws.url("/") + "', '', {})].join(' ')"));
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_TRUE(ws.log().empty()) << "no connection was made";
}

} // namespace
} // namespace vorel::test
