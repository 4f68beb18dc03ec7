// The loopback WebSocket server, on Boost.Beast's synchronous API with one
// thread per connection (LoopbackListener), like the HTTP server beside it:
// blocking code reads like the protocol. This is the only file of the
// WebSocket server that includes Beast (it compiles slowly).
#include "tests/support/TestWebSocketServer.h"

#include "tests/support/LoopbackListener.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorel::test {

namespace net = boost::asio;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// Serves WebSocket connections for tests and keeps a log of what happens on them. For each
// connection, serveConnection does the TLS handshake if there is one, and serve accepts the
// upgrade, then reads messages one at a time, logs each and passes it to the current handler. The
// handler answers through a StreamPeer, whose ended flag tells the read loop to stop. Connection
// threads and the test share the log and the handler, both guarded by one mutex.
template <typename Stream> class StreamPeer final : public TestWebSocketPeer {
public:
    explicit StreamPeer(websocket::stream<Stream>& ws)
        : m_ws(ws)
    {
    }
    void sendText(std::string_view text) override { write(text, true); }
    void sendBinary(std::string_view bytes) override { write(bytes, false); }
    void close(uint16_t code, std::string_view reason) override
    {
        boost::system::error_code ignored;
        websocket::close_reason why;
        // Code 0 leaves the default reason, so the close frame has no payload and the given text
        // is not sent.
        if (code) {
            why.code = code;
            why.reason = std::string(reason);
        }
        m_ws.close(why, ignored);
        m_ended = true;
    }
    // Shuts down the TCP socket beneath any TLS layer, so the client gets neither a close frame
    // nor a TLS goodbye.
    void drop() override
    {
        boost::system::error_code ignored;
        boost::beast::get_lowest_layer(m_ws).shutdown(tcp::socket::shutdown_both, ignored);
        m_ended = true;
    }
    void closeAndDrop(uint16_t code, std::string_view reason) override
    {
        // A server's frame is not masked: FIN + close opcode, the payload
        // length, the code in network order, then the reason.
        const size_t length = 2 + std::min<size_t>(reason.size(), 123);
        // A control frame's payload is at most 125 bytes, hence 123 for the reason after the
        // two-byte code. Code 1001 with "bye" gives 88 05 03 E9 in hex, then the three letters.
        std::string frame { char(0x88), char(length), char(code >> 8), char(code & 0xff) };
        frame.append(reason.substr(0, length - 2));
        boost::system::error_code ignored;
        // Written beneath the WebSocket layer, but still through TLS if present, so that nothing
        // waits for the client's own close frame.
        net::write(m_ws.next_layer(), net::buffer(frame), ignored);
        drop();
    }
    bool ended() const { return m_ended; }

private:
    void write(std::string_view data, bool text)
    {
        // A failed write is not reported to the handler; a broken connection shows up in serve's
        // next read.
        boost::system::error_code ignored;
        m_ws.text(text);
        m_ws.write(net::buffer(data.data(), data.size()), ignored);
    }

    // Borrowed from serve, so a handler must not keep the peer after its connection ends.
    websocket::stream<Stream>& m_ws;
    bool m_ended { false };
};

void echo(TestWebSocketPeer& peer, const TestWebSocketMessage& message)
{
    if (message.binary)
        peer.sendBinary(message.data);
    else
        peer.sendText(message.data);
}

} // namespace

struct TestWebSocketServer::Impl {
    explicit Impl(const TestServerCertificate* certificate)
        : listener([this](tcp::socket& socket) { serveConnection(socket); }, certificate)
    {
    }

    mutable std::mutex mutex;
    mutable std::condition_variable logged;
    std::vector<std::string> entries;
    TestWebSocketHandler handler { echo };
    // Last, so that everything its connection threads use exists before it listens.
    LoopbackListener listener;

    void record(std::string entry)
    {
        {
            std::lock_guard lock(mutex);
            entries.push_back(std::move(entry));
        }
        // Waiters may be looking for different entries, so all are woken, after the lock is
        // released so they can take it at once.
        logged.notify_all();
    }

    void serveConnection(tcp::socket& socket)
    {
        boost::system::error_code ignored;
        // Sends small frames at once instead of letting TCP hold them back to be merged.
        socket.set_option(tcp::no_delay(true), ignored);
        if (!listener.tls()) {
            websocket::stream<tcp::socket&> ws(socket);
            serve(ws);
            return;
        }
        ssl::stream<tcp::socket&> stream(socket, *listener.tls());
        boost::system::error_code error;
        stream.handshake(ssl::stream_base::server, error);
        if (error) {
            record("refused");
            return;
        }
        // Null when the client named no host. The entry comes before "open" in the log.
        if (const char* name = SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name))
            record(std::string("sni ") + name);
        websocket::stream<ssl::stream<tcp::socket&>&> ws(stream);
        serve(ws);
    }

    template <typename Stream> void serve(websocket::stream<Stream>& ws)
    {
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        boost::system::error_code error;
        // The upgrade request is read separately from accept so that its target can be logged.
        http::read(ws.next_layer(), buffer, request, error);
        if (!error)
            ws.accept(request, error);
        if (error) {
            record("refused");
            return;
        }
        record("open " + std::string(request.target()));
        // 64 MiB, above Beast's default of 16 MiB; a longer message fails the read and is logged
        // as "gone".
        ws.read_message_max(64 << 20);
        StreamPeer<Stream> peer(ws);
        buffer.clear();
        while (!peer.ended()) {
            ws.read(buffer, error);
            if (error == websocket::error::closed) {
                const auto code = ws.reason().code;
                // 1005 is the protocol's code for a close frame that carried no status.
                record("close " + std::to_string(code == websocket::close_code::none ? 1005 : unsigned(code)));
                return;
            }
            if (error) {
                record("gone");
                return;
            }
            TestWebSocketMessage message { !ws.got_text(), boost::beast::buffers_to_string(buffer.data()) };
            // read appends to the buffer, so without this the next message would start with this
            // one's bytes.
            buffer.consume(buffer.size());
            // Logged before the handler runs, so the entry precedes whatever the handler causes.
            // Three binary bytes give "binary 3", the text hi gives "text hi".
            record(message.binary ? "binary " + std::to_string(message.data.size()) : "text " + message.data);
            TestWebSocketHandler current;
            {
                std::lock_guard lock(mutex);
                // Copied so that the handler runs without the lock: it may take its time, or call
                // log or setHandler, without blocking other threads or itself.
                current = handler;
            }
            current(peer, message);
        }
        record("ended by server");
    }
};

TestWebSocketServer::TestWebSocketServer()
    : m_impl(std::make_unique<Impl>(nullptr))
{
}

TestWebSocketServer::TestWebSocketServer(const TestServerCertificate& certificate)
    : m_impl(std::make_unique<Impl>(&certificate))
{
}

TestWebSocketServer::~TestWebSocketServer()
{
    stop();
}

uint16_t TestWebSocketServer::port() const
{
    return m_impl->listener.port();
}

std::string TestWebSocketServer::url(std::string_view path) const
{
    return m_impl->listener.url("ws", "wss", path);
}

// Applies from the next message on, also on open connections; a call already running keeps its own
// copy.
void TestWebSocketServer::setHandler(TestWebSocketHandler handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->handler = std::move(handler);
}

std::vector<std::string> TestWebSocketServer::log() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->entries;
}

// Searches the whole log for an exact match, so an entry logged before the call counts too.
// Returns false after 30 seconds without one.
bool TestWebSocketServer::waitFor(const std::string& entry) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->logged.wait_for(lock, std::chrono::seconds(30),
        [&] { return std::find(m_impl->entries.begin(), m_impl->entries.end(), entry) != m_impl->entries.end(); });
}

void TestWebSocketServer::stop()
{
    // The log is left alone, so its entries can still be read after stopping.
    m_impl->listener.stop();
}

} // namespace vorel::test
