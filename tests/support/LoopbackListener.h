// The listening half of the loopback test servers: a socket on 127.0.0.1 with
// an ephemeral port, one thread per accepted connection, and a stop that shuts
// the sockets down at the descriptor level, which wakes every blocked accept
// and read at once. What a connection speaks is the server's business: it gets
// the raw socket (and the TLS context, when there is one, to handshake with).
// Only the servers' own sources include this header (it names Asio types).
#pragma once

#include "tests/support/TestCertificateAuthority.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vorel::test {

class LoopbackListener {
public:
    // Runs on the connection's own thread; the socket closes when it returns.
    using ServeConnection = std::function<void(boost::asio::ip::tcp::socket&)>;

    // Listening when the constructor returns; with a certificate, tls() is the
    // server context presenting it.
    LoopbackListener(ServeConnection serve, const TestServerCertificate* certificate);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return m_port; }
    boost::asio::ssl::context* tls() const { return m_tls.get(); }
    // "<scheme>://127.0.0.1:<port>" followed by `path`, `secureScheme` over TLS.
    std::string url(std::string_view scheme, std::string_view secureScheme, std::string_view path) const;

    // Stops listening, ends every connection and joins every thread. Idempotent.
    void stop();

private:
    struct Connection {
        std::thread thread;
        int descriptor { -1 }; // -1 once the connection closes its socket
        bool finished { false };
    };

    void acceptLoop();
    // REQUIRES: m_mutex held.
    void reapFinished();

    ServeConnection m_serve;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor { m_io };
    std::unique_ptr<boost::asio::ssl::context> m_tls;
    uint16_t m_port { 0 };

    std::mutex m_mutex;
    bool m_stopping { false };
    std::list<Connection> m_connections;
    std::thread m_acceptThread;
};

} // namespace vorel::test
