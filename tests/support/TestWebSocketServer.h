// A loopback WebSocket server for network tests, plain (ws) or over TLS (wss),
// on 127.0.0.1 with an ephemeral port. Every message a client sends goes to the
// handler (by default an echo: text stays text, binary stays binary), which
// answers through the peer it is given. The server keeps a log of what it saw,
// in order, that tests read or wait on. Stopping joins every thread.
#pragma once

#include "tests/support/TestCertificateAuthority.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test {

struct TestWebSocketMessage {
    bool binary { false };
    std::string data;
};

// The server's end of one connection, for handlers (on that connection's thread).
class TestWebSocketPeer {
public:
    virtual ~TestWebSocketPeer() = default;
    // Sent as they are: a text message's bytes are not checked for UTF-8.
    virtual void sendText(std::string_view text) = 0;
    virtual void sendBinary(std::string_view bytes) = 0;
    // Starts the closing handshake with `code` and `reason`; with code 0 the
    // close frame carries no code at all.
    virtual void close(uint16_t code, std::string_view reason = {}) = 0;
    // Ends the connection without a close frame.
    virtual void drop() = 0;
    // Sends a close frame with `code` (not 0) and `reason` (at most 123 bytes)
    // and ends the connection at once, without waiting for the client's
    // answer, as many servers do.
    virtual void closeAndDrop(uint16_t code, std::string_view reason) = 0;
};

using TestWebSocketHandler = std::function<void(TestWebSocketPeer&, const TestWebSocketMessage&)>;

class TestWebSocketServer {
public:
    TestWebSocketServer();
    // A wss server presenting `certificate`.
    explicit TestWebSocketServer(const TestServerCertificate& certificate);
    ~TestWebSocketServer();
    TestWebSocketServer(const TestWebSocketServer&) = delete;
    TestWebSocketServer& operator=(const TestWebSocketServer&) = delete;

    uint16_t port() const;
    // "ws://127.0.0.1:<port>" (or wss) followed by `path`.
    std::string url(std::string_view path) const;

    // Replaces the echo. Any thread; applies to messages read from then on.
    void setHandler(TestWebSocketHandler handler);

    // What the server saw, in order: "open <target>", "sni <name>" (wss, when
    // the client named a server), "text <data>", "binary <byte count>",
    // "close <code>" (the client's close frame; 1005 without a code), "gone"
    // (the connection ended without a close frame from the client), "ended by
    // server" (a handler closed or dropped the connection; after a close, the
    // client has answered it), "refused" (a TLS or WebSocket handshake that failed).
    std::vector<std::string> log() const;
    // Waits until `entry` is in the log; false after 30 seconds, so that a
    // broken test fails instead of hanging.
    bool waitFor(const std::string& entry) const;

    // Stops listening, ends every connection and joins every thread. Idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vorel::test
