/*
 * Accepts loopback connections on one thread and serves each on a thread of its own. m_mutex
 * guards the stopping flag and the connection list, which the accept loop, the connection threads
 * and stop() share. A finished connection is joined when a later one is accepted, or at the latest
 * by stop().
 */
#include "tests/support/LoopbackListener.h"

#include <sys/socket.h>

namespace vorel::test {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

LoopbackListener::LoopbackListener(ServeConnection serve, const TestServerCertificate* certificate)
    : m_serve(std::move(serve))
{
    if (certificate) {
        m_tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        m_tls->use_certificate_chain(net::buffer(certificate->certificatePem));
        m_tls->use_private_key(net::buffer(certificate->privateKeyPem), ssl::context::pem);
    }
    // Port 0 lets the system choose a free port; the number is read back after binding.
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(net::socket_base::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
    m_port = m_acceptor.local_endpoint().port();
    // Started last, because the loop uses the acceptor at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackListener::~LoopbackListener()
{
    stop();
}

std::string LoopbackListener::url(std::string_view scheme, std::string_view secureScheme, std::string_view path) const
{
    return std::string(m_tls ? secureScheme : scheme) + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LoopbackListener::acceptLoop()
{
    for (;;) {
        tcp::socket socket(m_io);
        boost::system::error_code error;
        m_acceptor.accept(socket, error);
        // Held for the rest of the pass: either stop() finds the new connection in the list, or
        // this check sees m_stopping and the local socket closes unserved.
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        if (error)
            continue;
        reapFinished();
        // The thread keeps a reference to this entry; a std::list leaves it valid while other
        // entries are added or erased.
        auto& connection = m_connections.emplace_back();
        connection.descriptor = socket.native_handle();
        connection.thread = std::thread([this, &connection, socket = std::move(socket)]() mutable {
            m_serve(socket);
            std::lock_guard lock(m_mutex);
            connection.descriptor = -1;
            // The socket closes here, after the descriptor was given up under
            // the lock, so stop() never shuts down a reused number.
            socket.close();
            // Set under the lock, so once reapFinished() sees it this thread needs the lock no
            // more and the join there cannot deadlock.
            connection.finished = true;
        });
    }
}

void LoopbackListener::reapFinished()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->finished) {
            it->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void LoopbackListener::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // Set before the shutdown, so that the accept it wakes finds the flag and ends the loop.
        m_stopping = true;
        ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);
        for (auto& connection : m_connections) {
            if (connection.descriptor >= 0)
                ::shutdown(connection.descriptor, SHUT_RDWR);
        }
    }
    // Joined without the lock, which the loop takes after each accept.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // No new connections can appear now; join the rest without the lock,
    // which their threads take on the way out.
    for (auto& connection : m_connections)
        connection.thread.join();
    m_connections.clear();
    boost::system::error_code ignored;
    // Closed only after the accept thread has ended, as that thread uses the acceptor.
    m_acceptor.close(ignored);
}

} // namespace vorel::test
