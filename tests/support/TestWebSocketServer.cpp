// The loopback WebSocket server, on Boost.Beast's synchronous API with one
// thread per connection, like the HTTP server beside it: blocking code reads
// like the protocol, and stopping shuts the sockets down at the descriptor
// level, which wakes every blocked accept and read at once. This is the only
// file of the WebSocket server that includes Beast (it compiles slowly).
#include "tests/support/TestWebSocketServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace vorel::test {

namespace net = boost::asio;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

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
        if (code) {
            why.code = code;
            why.reason = std::string(reason);
        }
        m_ws.close(why, ignored);
        m_ended = true;
    }
    void drop() override
    {
        boost::system::error_code ignored;
        boost::beast::get_lowest_layer(m_ws).shutdown(tcp::socket::shutdown_both, ignored);
        m_ended = true;
    }
    bool ended() const { return m_ended; }

private:
    void write(std::string_view data, bool text)
    {
        boost::system::error_code ignored;
        m_ws.text(text);
        m_ws.write(net::buffer(data.data(), data.size()), ignored);
    }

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
    struct Connection {
        std::thread thread;
        int descriptor { -1 }; // -1 once the connection closes its socket
        bool finished { false };
    };

    net::io_context io;
    tcp::acceptor acceptor { io };
    std::unique_ptr<ssl::context> tls;
    uint16_t port { 0 };

    mutable std::mutex mutex;
    mutable std::condition_variable logged;
    std::vector<std::string> entries;
    TestWebSocketHandler handler { echo };
    bool stopping { false };
    std::list<Connection> connections;
    std::thread acceptThread;

    void record(std::string entry)
    {
        {
            std::lock_guard lock(mutex);
            entries.push_back(std::move(entry));
        }
        logged.notify_all();
    }

    void listen()
    {
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        acceptThread = std::thread([this] { acceptLoop(); });
    }

    void acceptLoop()
    {
        for (;;) {
            tcp::socket socket(io);
            boost::system::error_code error;
            acceptor.accept(socket, error);
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            if (error)
                continue;
            reapFinished();
            socket.set_option(tcp::no_delay(true), error);
            auto& connection = connections.emplace_back();
            connection.descriptor = socket.native_handle();
            connection.thread = std::thread([this, &connection, socket = std::move(socket)]() mutable {
                serveConnection(socket);
                std::lock_guard lock(mutex);
                connection.descriptor = -1;
                // Closed after the descriptor was given up under the lock, so
                // stop() never shuts down a reused number.
                socket.close();
                connection.finished = true;
            });
        }
    }

    // REQUIRES: mutex held.
    void reapFinished()
    {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->finished) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void serveConnection(tcp::socket& socket)
    {
        if (!tls) {
            websocket::stream<tcp::socket&> ws(socket);
            serve(ws);
            return;
        }
        ssl::stream<tcp::socket&> stream(socket, *tls);
        boost::system::error_code error;
        stream.handshake(ssl::stream_base::server, error);
        if (error) {
            record("refused");
            return;
        }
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
        http::read(ws.next_layer(), buffer, request, error);
        if (!error)
            ws.accept(request, error);
        if (error) {
            record("refused");
            return;
        }
        record("open " + std::string(request.target()));
        ws.read_message_max(64 << 20);
        StreamPeer<Stream> peer(ws);
        buffer.clear();
        while (!peer.ended()) {
            ws.read(buffer, error);
            if (error == websocket::error::closed) {
                const auto code = ws.reason().code;
                record("close " + std::to_string(code == websocket::close_code::none ? 1005 : unsigned(code)));
                return;
            }
            if (error) {
                record("gone");
                return;
            }
            TestWebSocketMessage message { !ws.got_text(), boost::beast::buffers_to_string(buffer.data()) };
            buffer.consume(buffer.size());
            record(message.binary ? "binary " + std::to_string(message.data.size()) : "text " + message.data);
            TestWebSocketHandler current;
            {
                std::lock_guard lock(mutex);
                current = handler;
            }
            current(peer, message);
        }
        record("ended by server");
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            stopping = true;
            ::shutdown(acceptor.native_handle(), SHUT_RDWR);
            for (auto& connection : connections) {
                if (connection.descriptor >= 0)
                    ::shutdown(connection.descriptor, SHUT_RDWR);
            }
        }
        if (acceptThread.joinable())
            acceptThread.join();
        // No new connections can appear now; join the rest without the lock,
        // which their threads take on the way out.
        for (auto& connection : connections)
            connection.thread.join();
        connections.clear();
        boost::system::error_code ignored;
        acceptor.close(ignored);
    }
};

TestWebSocketServer::TestWebSocketServer()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->listen();
}

TestWebSocketServer::TestWebSocketServer(const TestServerCertificate& certificate)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    m_impl->tls->use_certificate_chain(net::buffer(certificate.certificatePem));
    m_impl->tls->use_private_key(net::buffer(certificate.privateKeyPem), ssl::context::pem);
    m_impl->listen();
}

TestWebSocketServer::~TestWebSocketServer()
{
    stop();
}

uint16_t TestWebSocketServer::port() const
{
    return m_impl->port;
}

std::string TestWebSocketServer::url(std::string_view path) const
{
    return std::string(m_impl->tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_impl->port) + std::string(path);
}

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

bool TestWebSocketServer::waitFor(const std::string& entry) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->logged.wait_for(lock, std::chrono::seconds(30),
        [&] { return std::find(m_impl->entries.begin(), m_impl->entries.end(), entry) != m_impl->entries.end(); });
}

void TestWebSocketServer::stop()
{
    m_impl->stop();
}

} // namespace vorel::test
