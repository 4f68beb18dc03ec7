// The WebSocket client against the loopback ws and wss servers: messages both
// ways, the close codes, and the safe forms (scheme, chain, host name, SNI,
// size and UTF-8 limits).
#include "platform/websocket/WebSocketClient.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/support/TestWebSocketServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorel::test {
namespace {

using platform::WebSocketClient;
using platform::WebSocketConfiguration;

// Records events as "open", "text <t>", "binary <n>", "fail", "close <code> <reason>".
class RecordingDelegate final : public platform::WebSocketClientDelegate {
public:
    void webSocketDidOpen() override { record("open"); }
    void webSocketDidReceiveMessageWithString(std::string text) override { record("text " + text); }
    void webSocketDidReceiveMessageWithData(std::string bytes) override
    {
        record("binary " + std::to_string(bytes.size()));
    }
    // Keeps the description for the tests that check its start. It goes in before "fail" is
    // recorded, so a test woken by that entry finds `failure` already set and can read it without
    // the lock.
    void webSocketDidFailWithError(const std::string& description) override
    {
        {
            std::lock_guard lock(m_mutex);
            failure = description;
        }
        record("fail");
    }
    // The space before the reason is written even when the reason is empty, so code 1000 without a
    // reason reads "close 1000 " with a trailing space; expected values must include it.
    void webSocketDidCloseWithCode(int32_t code, const std::string& reason) override
    {
        record("close " + std::to_string(code) + " " + reason);
    }

    // Waits until `entry` was recorded (30 s at most, so a fault fails the test).
    bool waitFor(const std::string& entry)
    {
        std::unique_lock lock(m_mutex);
        // The whole list is searched, so an entry recorded before the call counts and the wait
        // returns at once. A second copy of the same entry cannot be waited for this way.
        return m_changed.wait_for(lock, std::chrono::seconds(30),
            [&] { return std::find(m_events.begin(), m_events.end(), entry) != m_events.end(); });
    }
    std::vector<std::string> events()
    {
        // Gives a copy made under the lock, because the delegate queue may still be appending.
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Waits for the final event and gives every event.
    std::vector<std::string> waitForEnd()
    {
        std::unique_lock lock(m_mutex);
        // Only the last entry is looked at. A message cannot be mistaken for the end, since "close
        // me" received as text is recorded as "text close me". On a timeout the list is returned
        // as it stands and the caller's comparison fails.
        m_changed.wait_for(lock, std::chrono::seconds(30),
            [&] { return !m_events.empty() && (m_events.back() == "fail" || m_events.back().starts_with("close")); });
        return m_events;
    }

    std::string failure;

private:
    void record(std::string entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(entry));
        }
        // Notified after the lock is released, so a woken waiter does not block on the mutex
        // straight away.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

class WebSocketClientTest : public ::testing::Test {
protected:
    // Delegate and queue are set before open(), so even an immediate failure such as an
    // unsupported URL is recorded. The queue is passed as a bare pointer and stays owned by the
    // fixture.
    std::unique_ptr<WebSocketClient> connect(const std::string& url, WebSocketConfiguration configuration = {})
    {
        auto client = std::make_unique<WebSocketClient>(url, std::move(configuration));
        client->setDelegate(delegate);
        client->setDelegateDispatchQueue(queue.get());
        client->open();
        return client;
    }
    // Adds the test authority to the trusted ones; a default configuration does not know it, which
    // the untrusted case relies on.
    WebSocketConfiguration trusting() const
    {
        WebSocketConfiguration configuration;
        configuration.additionalTrustedCAFile = authority.caFilePath();
        return configuration;
    }

    std::unique_ptr<DispatchQueue> queue = DispatchQueue::createSerial("test.websocket");
    // Tests that loop over cases replace this for each case, so every case starts with no events
    // and an empty `failure`.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    TestCertificateAuthority authority;
};

TEST_F(WebSocketClientTest, EchoesTextAndBinaryThenClosesWithThePeersCode)
{
    TestWebSocketServer server;
    auto client = connect(server.url("/echo?x=1"));
    ASSERT_TRUE(delegate->waitFor("open"));
    EXPECT_TRUE(client->sendString("héllo"));
    // The length is given because the data starts with a NUL byte; built from the literal alone,
    // the string would be empty.
    EXPECT_TRUE(client->sendData(std::string("\0\1\2", 3)));
    // The text was sent first, so once the binary echo is here both echoes are, and close() cannot
    // cut one off.
    ASSERT_TRUE(delegate->waitFor("binary 3"));
    client->close();
    const std::vector<std::string> expected { "open", "text héllo", "binary 3", "close 1000 " };
    EXPECT_EQ(expected, delegate->waitForEnd());
    EXPECT_TRUE(server.waitFor("close 1000"));
    EXPECT_EQ("open /echo?x=1", server.log().front());
    EXPECT_FALSE(client->sendString("late")) << "a closed connection sends nothing";
}

TEST_F(WebSocketClientTest, ServerCloseCodes)
{
    // Code 0 makes the peer send no code at all; the client then reports 1005, the protocol's
    // value for "no code received".
    struct {
        uint16_t code;
        const char* reason;
        const char* expected;
    } cases[] = {
        { 0, "", "close 1005 " }, // a close frame without a code
        { 4000, "bye", "close 4000 bye" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        delegate = std::make_shared<RecordingDelegate>();
        TestWebSocketServer server;
        // The peer closes only when a message arrives, so the client is sure to have opened before
        // the close frame comes.
        server.setHandler([&](TestWebSocketPeer& peer, const TestWebSocketMessage&) { peer.close(c.code, c.reason); });
        auto client = connect(server.url("/"));
        ASSERT_TRUE(delegate->waitFor("open"));
        client->sendString("close me");
        EXPECT_EQ(c.expected, delegate->waitForEnd().back());
    }
}

TEST_F(WebSocketClientTest, ConnectionsThatFail)
{
    // A server is started and destroyed just to learn a port on which nothing listens any more.
    uint16_t closedPort;
    {
        TestWebSocketServer gone;
        closedPort = gone.port();
    }
    // `failure` is the expected start of the description: "connect: " is followed by details,
    // while a bad URL is refused before any connection. Port 70000 is above 65535; cut to 16 bits
    // it would become 4464, a valid but wrong port.
    struct {
        const char* name;
        std::string url;
        const char* failure;
    } cases[] = {
        { "refused", "ws://127.0.0.1:" + std::to_string(closedPort) + "/", "connect: " },
        { "http scheme", "http://127.0.0.1:" + std::to_string(closedPort) + "/", "unsupported URL" },
        { "no scheme", "127.0.0.1/", "unsupported URL" },
        { "line break in the target", "ws://127.0.0.1:1/a\r\nX-Injected: 1", "unsupported URL" },
        { "port out of range", "ws://127.0.0.1:70000/", "unsupported URL" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        auto client = connect(c.url);
        // The exact list also shows that no "open" came before the failure.
        EXPECT_EQ(std::vector<std::string> { "fail" }, delegate->waitForEnd());
        EXPECT_TRUE(delegate->failure.starts_with(c.failure)) << delegate->failure;
    }
}

TEST_F(WebSocketClientTest, MessagesOverTheLimitOrWithBadUtf8FailTheConnection)
{
    // 16u << 20 is 16777216 bytes, the largest message accepted; one byte more fails. In the text
    // case \xC3 starts a two-byte sequence, but \x28 is "(" and not a continuation byte.
    struct {
        const char* name;
        std::function<void(TestWebSocketPeer&)> send;
        const char* expected;
    } cases[] = {
        { "16 MiB exactly", [](TestWebSocketPeer& peer) { peer.sendBinary(std::string(16u << 20, 'x')); },
            "binary 16777216" },
        { "16 MiB + 1", [](TestWebSocketPeer& peer) { peer.sendBinary(std::string((16u << 20) + 1, 'x')); }, "fail" },
        { "invalid UTF-8 text", [](TestWebSocketPeer& peer) { peer.sendText("ok \xC3\x28"); }, "fail" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        TestWebSocketServer server;
        server.setHandler([&](TestWebSocketPeer& peer, const TestWebSocketMessage&) { c.send(peer); });
        auto client = connect(server.url("/"));
        ASSERT_TRUE(delegate->waitFor("open"));
        client->sendString("go");
        ASSERT_TRUE(delegate->waitFor(c.expected));
        // The accepted message leaves the connection open, so waitForEnd would sit out its 30 s
        // there; only the failing cases have an end to check.
        if (std::string(c.expected) == "fail") {
            EXPECT_EQ((std::vector<std::string> { "open", "fail" }), delegate->waitForEnd());
            // The "read: " prefix places the failure in receiving, not in connecting or in the TLS
            // handshake.
            EXPECT_TRUE(delegate->failure.starts_with("read: ")) << delegate->failure;
        }
    }
}

TEST_F(WebSocketClientTest, SecureConnectionsVerifyChainAndHostName)
{
    TestWebSocketServer loopback(authority.issueForLoopback());
    // Signed by the same trusted authority but issued for another name, so only the host name
    // check can refuse it.
    TestWebSocketServer otherName(authority.issue({ "DNS:other.invalid" }));
    // Same server and port as `loopback`, reached by name instead of by address; this is the
    // connection that sends SNI.
    const std::string localhost = "wss://localhost:" + std::to_string(loopback.port()) + "/";
    struct {
        const char* name;
        std::string url;
        bool trusted;
        const char* expected;
    } cases[] = {
        { "IP address in the certificate", loopback.url("/"), true, "open" },
        { "host name in the certificate", localhost, true, "open" },
        { "authority not trusted", loopback.url("/"), false, "fail" },
        { "certificate for another name", otherName.url("/"), true, "fail" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        // The untrusted case uses the same server and URL as the first one and differs only in the
        // configuration.
        auto client = connect(c.url, c.trusted ? trusting() : WebSocketConfiguration {});
        ASSERT_TRUE(delegate->waitFor(c.expected));
        if (std::string(c.expected) == "open") {
            // The echo shows that data passes both ways over TLS, beyond the handshake itself.
            client->sendString("over tls");
            EXPECT_TRUE(delegate->waitFor("text over tls"));
        } else {
            EXPECT_TRUE(delegate->failure.starts_with("TLS handshake: ")) << delegate->failure;
        }
    }
    EXPECT_TRUE(loopback.waitFor("sni localhost")) << "the host name goes as SNI";
    for (const std::string& entry : loopback.log()) {
        EXPECT_NE("sni 127.0.0.1", entry) << "an IP address is never sent as SNI";
    }
}

TEST_F(WebSocketClientTest, DestroyingAnOpenClientEndsItWithoutEvents)
{
    TestWebSocketServer server;
    auto client = connect(server.url("/"));
    ASSERT_TRUE(delegate->waitFor("open"));
    // Destroyed while open and without close(): the server notices the peer is gone, but the
    // delegate must get neither "close" nor "fail".
    client.reset();
    EXPECT_TRUE(server.waitFor("gone"));
    queue.reset(); // runs anything still queued
    EXPECT_EQ(std::vector<std::string> { "open" }, delegate->events());
}

} // namespace
} // namespace vorel::test
