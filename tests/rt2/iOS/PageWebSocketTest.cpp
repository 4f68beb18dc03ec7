// The page's WebSocket over vorel_native.WebSocket and the platform client,
// against the loopback WebSocket server: events reach the on-properties and
// the listeners, the close carries the page's code, and a connected socket
// lives as long as its connection.
#include "CollectGarbage.h"
#include "PageNetworkContext.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/iOS/WebSocket.h"
#include "rt2/iOS/WebSocketImpl.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/support/TestWebSocketServer.h"

#include <algorithm>

namespace vorel::test {
namespace {

class PageWebSocketTest : public PageNetworkContextTest {
protected:
    void SetUp() override
    {
        PageNetworkContextTest::SetUp();
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        platform.registerBindings(ScriptBindingGroup::FsAndWebSocket, ctx(), vorelNative);
        eval(pageModulesScript({ "webgame/WebSocket" }));
        // open(url) makes a socket whose listeners and onclose record what
        // they hear in s.seen.
        eval(R"(
            function describe(e) {
                if (e.type != 'message') return e.type;
                if (typeof e.data == 'string') return 'text:' + e.data;
                return 'bytes:' + Array.prototype.join.call(new Uint8Array(e.data), ' ');
            }
            function open(url) {
                var s = new WebSocket(url, ['chat', 'v2']);
                s.seen = [];
                ['open', 'message', 'error', 'close'].forEach(function (type) {
                    s.addEventListener(type, function (e) { s.seen.push(describe(e) + '@' + s.readyState); });
                });
                s.onclose = function (e) {
                    s.seen.push('onclose ' + e.code + ' ' + JSON.stringify(e.reason) + ' ' + e.wasClean);
                };
                return s;
            }
            function has(s, entry) { return s.seen.indexOf(entry) >= 0; })");
    }

    std::string seen(const std::string& socket) { return evalString(socket + ".seen.join()"); }
    WebSocket* nativeSocket(const std::string& socket)
    {
        return nativeOf<WebSocket>(JSValueToObject(ctx(), eval(socket + ".$native"), nullptr));
    }

    iOSRuntimeServices platform;
    TestWebSocketServer ws;
};

TEST_F(PageWebSocketTest, EchoesTextAndSendsViewsAsTheBytesTheyCover)
{
    eval("var s = open('" + ws.url("/echo") + "'); var first = s.readyState; var message;"
        + "s.onmessage = function (e) { message = e; }");
    EXPECT_EQ("0 arraybuffer 0 1 2 3",
        evalString("[first, s.binaryType, WebSocket.CONNECTING, s.OPEN, "
                   "WebSocket.CLOSING, s.CLOSED].join(' ')"));
    runUntil("has(s, 'open@1')");
    eval("s.send('hé'); s.send(new Uint16Array([1, 2, 0x0303]));"
         "s.send(new DataView(new Uint8Array([5, 6, 7, 8]).buffer, 1, 2))");
    runUntil("s.seen.length == 4");
    EXPECT_EQ("open@1,text:hé@1,bytes:1 0 2 0 3 3@1,bytes:6 7@1", seen("s"));
    EXPECT_EQ("local -1 true true",
        evalString("[message.origin, message.ports, message.source === s, "
                   "message.target === s].join(' ')"));
    const std::vector<std::string> expected { "open /echo", "text hé", "binary 6", "binary 2" };
    EXPECT_EQ(expected, ws.log());
}

// A clean close, by the server or by the page, reaches onclose and the
// listeners with its code, its reason and wasClean true, and no error before
// it; the server's close carries the server's code and reason.
TEST_F(PageWebSocketTest, CloseReachesOnCloseAndListenersWithItsCodeThenTheListenersGo)
{
    struct {
        const char* name;
        const char* closeCall;
        const char* expected;
    } cases[] = {
        { "closed by the server", "s.send('close please')", "open@1,onclose 4001 \"bye\" true,close@3" },
        { "closed by the server without a code", "s.send('close plainly')", "open@1,onclose 1005 \"\" true,close@3" },
        { "closed by a server that drops the connection at once", "s.send('close and drop')",
            "open@1,onclose 4003 \"gone\" true,close@3" },
        { "closed by the page", "s.close(4002, 'later')", "open@1,onclose 4002 \"later\" true,close@3" },
    };
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage& message) {
        if (message.data == "close please")
            peer.close(4001, "bye");
        if (message.data == "close plainly")
            peer.close(0);
        if (message.data == "close and drop")
            peer.closeAndDrop(4003, "gone");
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eval("var s = open('" + ws.url("/") + "')");
        runUntil("has(s, 'open@1')");
        eval(c.closeCall);
        runUntil("s.readyState == 3 && s.seen.length == 3");
        EXPECT_EQ(c.expected, seen("s"));
        // The listener table went with the close; calls on the closed socket do nothing.
        eval("s.dispatchEvent({ type: 'message' }); s.send('late'); s.close()");
        frame();
        EXPECT_EQ(c.expected, seen("s"));
    }
}

TEST_F(PageWebSocketTest, ARefusedConnectionFiresErrorThenClose)
{
    const uint16_t refusedPort = [] {
        TestWebSocketServer gone;
        return gone.port();
    }();
    eval("var s = open('ws://127.0.0.1:" + std::to_string(refusedPort) + "/'); var errors = 0;"
        + "s.onerror = function () { ++errors; }");
    runUntil("s.readyState == 3 && s.seen.length == 3");
    EXPECT_EQ("error@3,onclose 1006 \"\" false,close@3", seen("s"));
    EXPECT_EQ("1", evalString("errors"));

    // A connection the server drops without a close frame ends the same way.
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage&) { peer.drop(); });
    eval("var d = open('" + ws.url("/") + "')");
    runUntil("has(d, 'open@1')");
    eval("d.send('go')");
    runUntil("d.readyState == 3 && d.seen.length == 4");
    EXPECT_EQ("open@1,error@3,onclose 1006 \"\" false,close@3", seen("d"));
}

TEST_F(PageWebSocketTest, AMessageAfterCloseIsDeliveredOneAfterTheCloseEventIsNot)
{
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage&) {
        peer.sendText("last words");
        peer.close(1000);
    });
    eval("var s = open('" + ws.url("/") + "')");
    runUntil("has(s, 'open@1')");
    eval("s.send('go')");
    // Both the message and the close wait on the main-thread list when the
    // page closes: the message arrives while the socket is closing.
    ASSERT_TRUE(ws.waitFor("ended by server"));
    flushClientQueue();
    eval("s.close(1000, 'done')");
    runUntil("s.readyState == 3 && s.seen.length == 4");
    EXPECT_EQ("open@1,text:last words@2,onclose 1000 \"done\" true,close@3", seen("s"));

    // A message the client reports behind its close event finds the page's socket gone.
    eval("var t = open('" + ws.url("/") + "')");
    runUntil("has(t, 'open@1')");
    WebSocketImpl* impl = nativeSocket("t")->impl();
    ASSERT_NE(nullptr, impl);
    impl->retain(); // the test's own hold
    impl->retain(); // the reference a client hands over with its close event
    impl->onClose(1000, "");
    impl->onMessage("queued behind the close");
    runUntil("t.readyState == 3");
    impl->onMessage("after the close");
    frame();
    EXPECT_EQ("open@1,onclose 1000 \"\" true,close@3", seen("t"));
    impl->release();
}

TEST_F(PageWebSocketTest, ACollectedConnectedSocketWithoutListenersClosesItsConnection)
{
    eval("var dropped = new WebSocket('" + ws.url("/dropped") + "')");
    runUntil("dropped.readyState == 1");
    eval("dropped = null");
    auto closed = [&] {
        const auto log = ws.log();
        return std::find(log.begin(), log.end(), "close 1000") != log.end();
    };
    // The collector scans the stack conservatively: a stale slot may keep the
    // object for a round.
    for (int round = 0; round < 10 && !closed(); ++round) {
        frame();
        collectGarbage(ctx());
    }
    EXPECT_TRUE(ws.waitFor("close 1000")) << "the collected socket keeps its connection";
}

TEST_F(PageWebSocketTest, AConnectedSocketLivesOnItsHandlersAloneAndIsReleasedAfterItsClose)
{
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage& message) {
        if (message.data == "bye")
            peer.close(1000);
        else
            peer.sendText("echo " + message.data);
    });
    // The page keeps no reference of its own: only the socket's handlers do.
    eval("var heard = [], weak;"
         "(function () {"
         "  var s = new WebSocket('"
        + ws.url("/kept")
        + "');"
          "  s.onopen = function () { heard.push('open'); };"
          "  s.onmessage = function (e) { heard.push(e.data); if (e.data == 'echo ping') s.send('bye'); };"
          "  s.onclose = function (e) { heard.push('close ' + e.code); };"
          "  weak = new WeakRef(s);"
          "})()");
    runUntil("heard.length == 1");
    for (int round = 0; round < 3; ++round)
        collectGarbage(ctx());
    ASSERT_EQ("true", evalString("weak.deref() !== undefined")) << "a connected socket was collected";
    eval("weak.deref().send('ping')");
    runUntil("heard.length == 3");
    EXPECT_EQ("open,echo ping,close 1000", evalString("heard.join()"));

    // Closed, nothing holds it any more.
    for (int round = 0; round < 10 && evalString("weak.deref() === undefined") != "true"; ++round) {
        frame();
        collectGarbage(ctx());
    }
    EXPECT_EQ("true", evalString("weak.deref() === undefined")) << "the closed socket stays alive";
}

} // namespace
} // namespace vorel::test
