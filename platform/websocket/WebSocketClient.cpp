// The client on Boost.Beast's asynchronous API, one io_context and one thread
// per connection: a game holds a handful of sockets at most, and a thread of
// its own lets the destructor stop the connection and join without any shared
// state. Every handler runs on that thread and captures the connection by
// pointer, which is safe because the destructor stops and joins the thread
// before anything is freed. Events go to the delegate queue as blocks that
// read the delegate when they run. This is the only file that includes Beast
// for the client (it compiles slowly).
#include "platform/websocket/WebSocketClient.h"

#include "platform/foundation/DispatchQueue.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace vorel::platform {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// One deadline for the TCP connect and the TLS handshake together: it is set before connecting and
// lifted in upgrade(). The name lookup comes before it and is not covered.
constexpr auto connectTimeout = std::chrono::seconds(30);
// The protocol reserves 1005 and 1006 for local reports; neither is ever sent in a close frame.
// The first stands for a close frame without a code, the second for an end without a close frame.
constexpr int32_t noStatusReceived = 1005;
constexpr int32_t abnormalClosure = 1006;

struct ParsedUrl {
    bool secure { false };
    std::string host; // without brackets
    std::string port;
    std::string hostHeader; // host[:port] as sent in "Host"
    std::string target; // path and query
};

bool isIpLiteral(const std::string& host)
{
    boost::system::error_code error;
    net::ip::make_address(host, error);
    return !error;
}

// Splits a ws:// or wss:// URL. Anything else, and any URL with spaces or
// control characters (which would reach the request line), is refused.
std::optional<ParsedUrl> parseUrl(const std::string& url)
{
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
    // count as control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    }
    const size_t colon = url.find("://");
    if (colon == std::string::npos)
        return std::nullopt;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    ParsedUrl parsed;
    if (scheme == "wss")
        parsed.secure = true;
    else if (scheme != "ws")
        return std::nullopt;

    const size_t authorityStart = colon + 3;
    // The authority ends at the first of these three, so a URL with a query or a fragment but no
    // path is split correctly too.
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // User name and password are dropped, not sent. The last '@' is the one that separates them
    // from the host.
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);

    std::string portText;
    if (authority.starts_with('[')) {
        // An IPv6 address has colons of its own, so its port can be looked for only after the
        // closing bracket. Anything else after the bracket is refused.
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        parsed.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::nullopt;
            portText = authority.substr(close + 2);
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets does not get through:
        // "::1" leaves an empty host, and "fe80::1" leaves ":1" as the port, which is no number.
        const size_t portColon = authority.find(':');
        parsed.host = authority.substr(0, portColon);
        if (portColon != std::string::npos)
            portText = authority.substr(portColon + 1);
    }
    if (parsed.host.empty())
        return std::nullopt;
    if (portText.empty()) {
        parsed.port = parsed.secure ? "443" : "80";
    } else {
        unsigned port = 0;
        auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be a number from 1 to 65535: "80x" stops before its end, and "0" and
        // "70000" are out of range. Writing the number back below turns "0080" into "80".
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
            return std::nullopt;
        parsed.port = std::to_string(port);
    }
    // A colon can be left in the host only if it came in brackets, so they are put back: host
    // "::1" with port 9000 is sent as "[::1]:9000".
    const bool bracketed = parsed.host.find(':') != std::string::npos;
    parsed.hostHeader = bracketed ? "[" + parsed.host + "]" : parsed.host;
    // The port is sent only when the URL named one, even if it is the default.
    if (!portText.empty())
        parsed.hostHeader += ":" + parsed.port;

    size_t targetEnd = url.find('#', authorityEnd);
    if (targetEnd == std::string::npos)
        targetEnd = url.size();
    parsed.target = url.substr(authorityEnd, targetEnd - authorityEnd);
    if (parsed.target.empty() || parsed.target[0] != '/')
        parsed.target.insert(0, "/");
    return parsed;
}

std::string describe(const char* step, const boost::system::error_code& error)
{
    return std::string(step) + ": " + error.message();
}

} // namespace

// What the connection's thread drives; one implementation per stream type.
struct Session {
    // Sessions are destroyed through this base. Their three calls are made on the io thread, which
    // is why implementations keep plain fields without locks.
    virtual ~Session() = default;
    virtual void start() = 0;
    virtual void send(std::string bytes, bool binary) = 0;
    virtual void close() = 0;
};

// Everything the io thread needs, at an address that stays fixed while handlers hold pointers to
// it. The client's threads touch `state`, `queue` and `slot`, which are atomic or locked, and
// reach the session by posting to `io`.
struct WebSocketClient::Connection {
    // States run forward only. Connecting and Open can also go straight to Closed, which is final
    // and entered once.
    enum class State { Idle, Connecting, Open, Closing, Closed };

    // Shared with queued delegate blocks, which may run after the client is gone.
    struct DelegateSlot {
        std::mutex mutex;
        std::weak_ptr<WebSocketClientDelegate> delegate;
    };

    std::string url;
    WebSocketConfiguration configuration;
    std::shared_ptr<DelegateSlot> slot { std::make_shared<DelegateSlot>() };
    // Null until a queue is set; events that come up before that are dropped, not kept.
    std::atomic<DispatchQueue*> queue { nullptr };
    std::atomic<State> state { State::Idle };

    // Declared before the session, whose sockets and resolver refer to it and must be destroyed
    // first.
    net::io_context io;
    std::unique_ptr<Session> session; // io thread only, after open()
    std::thread thread;

    // Hands one event to the delegate's queue. The block holds the slot and the event, not the
    // connection, so it can still run after the client is destroyed.
    void deliver(std::function<void(WebSocketClientDelegate&)> event)
    {
        DispatchQueue* target = queue.load();
        if (!target)
            return;
        target->async([slot = slot, event = std::move(event)] {
            std::shared_ptr<WebSocketClientDelegate> delegate;
            {
                // The lock covers just the taking of a strong reference. The delegate is called
                // without it, so a callback may call setDelegate() or destroy the client, both of
                // which take this mutex.
                std::lock_guard lock(slot->mutex);
                delegate = slot->delegate.lock();
            }
            if (delegate)
                event(*delegate);
        });
    }

    // The single final event. io thread only.
    void finishFailed(std::string description)
    {
        // A read and a write may both fail when a connection breaks. The exchange lets the first
        // through and finds Closed for the others, so the delegate hears of one end.
        if (state.exchange(State::Closed) == State::Closed)
            return;
        deliver([description = std::move(description)](
                    WebSocketClientDelegate& delegate) { delegate.webSocketDidFailWithError(description); });
    }
    void finishClosed(int32_t code, std::string reason)
    {
        if (state.exchange(State::Closed) == State::Closed)
            return;
        deliver([code, reason = std::move(reason)](
                    WebSocketClientDelegate& delegate) { delegate.webSocketDidCloseWithCode(code, reason); });
    }
};

namespace {

// Runs one connection as a chain of handlers: resolve, connect, TLS where used, upgrade. After
// that a read loop (readNext) and a write loop (writeNext) go on side by side until one of them,
// or the close, reports the end. NextLayer is the plain TCP stream or the TLS stream over it.
template <typename NextLayer> class StreamSession final : public Session {
public:
    using Connection = WebSocketClient::Connection;
    using State = Connection::State;

    template <typename... StreamArguments>
    StreamSession(Connection& connection, ParsedUrl url, StreamArguments&&... arguments)
        : m_connection(connection)
        , m_url(std::move(url))
        , m_resolver(connection.io)
        , m_ws(std::forward<StreamArguments>(arguments)...)
    {
    }

    void start() override
    {
        if constexpr (isSecure) {
            // SNI names the host; an IP literal is never sent as a server name.
            if (!isIpLiteral(m_url.host)
                && !SSL_set_tlsext_host_name(m_ws.next_layer().native_handle(), m_url.host.c_str())) {
                m_connection.finishFailed("TLS: cannot set the server name");
                return;
            }
            // The two settings belong together: the first demands a certificate that leads to a
            // trusted root, the second that it was issued for this host. Both must be in place
            // before the handshake.
            m_ws.next_layer().set_verify_mode(ssl::verify_peer);
            m_ws.next_layer().set_verify_callback(ssl::host_name_verification(m_url.host));
        }
        m_resolver.async_resolve(m_url.host, m_url.port,
            [this](const boost::system::error_code& error, const tcp::resolver::results_type& endpoints) {
                if (error)
                    return fail("resolve", error);
                beast::get_lowest_layer(m_ws).expires_after(connectTimeout);
                beast::get_lowest_layer(m_ws).async_connect(
                    endpoints, [this](const boost::system::error_code& error, const tcp::endpoint&) {
                        if (error)
                            return fail("connect", error);
                        // Game messages are small and latency-bound: no Nagle delay.
                        boost::system::error_code ignored;
                        // A refusal is ignored, since the connection works without the option,
                        // only with more delay.
                        beast::get_lowest_layer(m_ws).socket().set_option(tcp::no_delay(true), ignored);
                        secureThenUpgrade();
                    });
            });
    }

    // A message sent after close() is dropped, because the close frame must be the last thing
    // written.
    void send(std::string bytes, bool binary) override
    {
        if (m_closeQueued)
            return;
        // The bytes stay in the deque until their write completes, as the write refers to them
        // without copying. Adding to the end of a deque does not move the elements already there.
        m_outgoing.push_back({ std::move(bytes), binary });
        writeNext();
    }

    // Once the connection is open, a close waits its turn behind the queued messages. Before that
    // there is no one to send a close frame to, and the attempt is broken off. Repeated calls do
    // nothing.
    void close() override
    {
        if (m_closeQueued)
            return;
        m_closeQueued = true;
        if (m_connection.state.load() != State::Open && m_connection.state.load() != State::Closing) {
            // Still connecting: abandon the attempt; the pending step ends with an error.
            m_abandoned = true;
            // Either the lookup or an operation on the socket is pending, and cancelling the idle
            // one does no harm. The cancelled step's handler then reaches fail().
            m_resolver.cancel();
            beast::get_lowest_layer(m_ws).cancel();
            return;
        }
        writeNext();
    }

private:
    // The stream type decides at compile time; code that uses the TLS layer is not even compiled
    // for the plain stream, which has no such layer.
    static constexpr bool isSecure = !std::is_same_v<NextLayer, beast::tcp_stream>;

    struct Outgoing {
        std::string bytes;
        bool binary;
    };

    void fail(const char* step, const boost::system::error_code& error)
    {
        // An attempt given up by close() ends with an error of its own making. It is reported as a
        // close with 1006, not as a failure, because the program asked for it.
        if (m_abandoned) {
            m_connection.finishClosed(abnormalClosure, "");
            return;
        }
        m_connection.finishFailed(describe(step, error));
    }

    void secureThenUpgrade()
    {
        if constexpr (isSecure) {
            m_ws.next_layer().async_handshake(ssl::stream_base::client, [this](const boost::system::error_code& error) {
                if (error)
                    return fail("TLS handshake", error);
                upgrade();
            });
        } else {
            upgrade();
        }
    }

    // Sends the HTTP request that turns the connection into a WebSocket. The socket's own deadline
    // must be lifted first, or it would cut the open connection after 30 seconds.
    void upgrade()
    {
        // The WebSocket stream keeps its own time-outs from here on.
        beast::get_lowest_layer(m_ws).expires_never();
        m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        m_ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "vorel"); }));
        // A longer message makes its read fail, which ends the connection through readNext's error
        // path.
        m_ws.read_message_max(m_connection.configuration.maxMessageSize);
        m_ws.async_handshake(m_url.hostHeader, m_url.target, [this](const boost::system::error_code& error) {
            if (error)
                return fail("handshake", error);
            State expected = State::Connecting;
            // The connection opens only from Connecting; if an end was reported already, no open
            // event may follow it.
            if (!m_connection.state.compare_exchange_strong(expected, State::Open))
                return;
            // Queued before the first read starts, so the open event goes to the queue ahead of
            // any message.
            m_connection.deliver([](WebSocketClientDelegate& delegate) { delegate.webSocketDidOpen(); });
            readNext();
            // A close() that came while the handshake was already completing had nothing left to
            // cancel. It is carried out here, with a proper close frame.
            if (m_closeQueued)
                writeNext();
        });
    }

    // Reads one whole message, delivers it and starts the next read. With a single read pending at
    // a time, messages are delivered in the order they came.
    void readNext()
    {
        m_ws.async_read(m_buffer, [this](const boost::system::error_code& error, size_t) {
            if (error == websocket::error::closed)
                return reportPeerClose();
            // Before, a server that sent its close frame and dropped the
            // connection without waiting for our answer (many do) was reported
            // as a failure, and the page heard "error" and 1006. Its close
            // frame ended the connection cleanly. Pinned by
            // PageWebSocketTest.CloseReachesOnCloseAndListenersWithItsCodeThenTheListenersGo.
            if (error && m_ws.reason().code != websocket::close_code::none)
                return reportPeerClose();
            if (error) {
                // Our own close is under way: its completion reports the end.
                if (error == net::error::operation_aborted && m_closing)
                    return;
                return fail("read", error);
            }
            std::string bytes = beast::buffers_to_string(m_buffer.data());
            // Empties the buffer for reuse; otherwise the next message would be appended to this
            // one.
            m_buffer.consume(m_buffer.size());
            if (m_ws.got_text()) {
                m_connection.deliver([bytes = std::move(bytes)](WebSocketClientDelegate& delegate) mutable {
                    delegate.webSocketDidReceiveMessageWithString(std::move(bytes));
                });
            } else {
                m_connection.deliver([bytes = std::move(bytes)](WebSocketClientDelegate& delegate) mutable {
                    delegate.webSocketDidReceiveMessageWithData(std::move(bytes));
                });
            }
            readNext();
        });
    }

    // Also used when our own close completes. Whichever of the two comes first is reported, and
    // finishClosed drops the other.
    void reportPeerClose()
    {
        const websocket::close_reason& reason = m_ws.reason();
        // A close frame may come without a code; the delegate then gets 1005 and not the library's
        // internal zero.
        const int32_t code = reason.code == websocket::close_code::none ? noStatusReceived : int32_t(reason.code);
        m_connection.finishClosed(code, std::string(reason.reason.data(), reason.reason.size()));
    }

    // One write at a time; the close goes after every queued message.
    void writeNext()
    {
        // Called after each send, write and close, so it must be harmless when there is nothing to
        // do. Beast allows one write at a time, and m_writing keeps to that.
        if (m_writing || (m_connection.state.load() != State::Open && m_connection.state.load() != State::Closing))
            return;
        if (!m_outgoing.empty()) {
            m_writing = true;
            // The kind belongs to the stream, not to the write, so it is set anew for each
            // message.
            m_ws.text(!m_outgoing.front().binary);
            m_ws.async_write(
                net::buffer(m_outgoing.front().bytes), [this](const boost::system::error_code& error, size_t) {
                    m_writing = false;
                    // Only now may the bytes go, as the write has ended. The front is still the
                    // message just written, since send() adds at the back.
                    m_outgoing.pop_front();
                    if (error)
                        return fail("write", error);
                    writeNext();
                });
            return;
        }
        if (m_closeQueued && !m_closing) {
            // Set so that the close frame is sent once, and so that readNext knows an aborted read
            // is our own doing.
            m_closing = true;
            // Left set for good: nothing may be written after the close frame.
            m_writing = true;
            State expected = State::Open;
            // Leaves the state alone if it is no longer Open. From Closing on, sendString() and
            // sendData() return false.
            m_connection.state.compare_exchange_strong(expected, State::Closing);
            // Completes when the peer's close frame has arrived and the connection is shut down,
            // so its reason can be read in the handler.
            m_ws.async_close(websocket::close_code::normal, [this](const boost::system::error_code& error) {
                if (error)
                    return fail("close", error);
                reportPeerClose();
            });
        }
    }

    Connection& m_connection;
    ParsedUrl m_url;
    tcp::resolver m_resolver;
    websocket::stream<NextLayer> m_ws;
    beast::flat_buffer m_buffer;
    std::deque<Outgoing> m_outgoing;
    bool m_writing { false };
    // close() was asked for, though messages may still be waiting to go out; m_closing means the
    // close frame itself is under way.
    bool m_closeQueued { false };
    bool m_closing { false };
    bool m_abandoned { false };
};

// Builds the plain or the TLS session for the connection's URL. On null, `failure` holds the text
// for the delegate, and no socket has been opened.
std::unique_ptr<Session> makeSession(WebSocketClient::Connection& connection, std::string& failure)
{
    std::optional<ParsedUrl> url = parseUrl(connection.url);
    if (!url) {
        failure = "unsupported URL: only ws:// and wss:// URLs connect";
        return nullptr;
    }
    if (!url->secure)
        return std::make_unique<StreamSession<beast::tcp_stream>>(connection, std::move(*url), connection.io);

    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    boost::system::error_code error;
    context->set_default_verify_paths(error);
    if (!connection.configuration.additionalTrustedCAFile.empty())
        context->load_verify_file(connection.configuration.additionalTrustedCAFile, error);
    if (error) {
        failure = describe("TLS trust", error);
        return nullptr;
    }
    // The session's stream keeps a pointer to the SSL context; the session owns it too.
    class SecureSession final : public Session {
    public:
        SecureSession(WebSocketClient::Connection& connection, ParsedUrl url, std::shared_ptr<ssl::context> context)
            : m_context(std::move(context))
            , m_session(connection, std::move(url), connection.io, *m_context)
        {
        }
        void start() override { m_session.start(); }
        void send(std::string bytes, bool binary) override { m_session.send(std::move(bytes), binary); }
        void close() override { m_session.close(); }

    private:
        // Declared before the session so that it is built first and destroyed last, as the TLS
        // stream uses it throughout.
        std::shared_ptr<ssl::context> m_context;
        StreamSession<beast::ssl_stream<beast::tcp_stream>> m_session;
    };
    return std::make_unique<SecureSession>(connection, std::move(*url), std::move(context));
}

} // namespace

// Nothing is started here: no thread and no socket until open().
WebSocketClient::WebSocketClient(std::string url, WebSocketConfiguration configuration)
    : m_connection(std::make_unique<Connection>())
{
    m_connection->url = std::move(url);
    m_connection->configuration = std::move(configuration);
}

// Ends the connection without a final event. The delegate goes first, so blocks still waiting in
// its queue find none and do nothing.
WebSocketClient::~WebSocketClient()
{
    {
        std::lock_guard lock(m_connection->slot->mutex);
        m_connection->slot->delegate.reset();
    }
    // Makes run() return without finishing what is pending, so the join waits at most for the
    // handler now running. No close frame is sent.
    m_connection->io.stop();
    if (m_connection->thread.joinable())
        m_connection->thread.join();
    // The session (its sockets) goes before the io_context it was made on.
    m_connection->session.reset();
}

void WebSocketClient::setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate)
{
    // Queued blocks read the slot when they run, so events already on their way go to the new
    // delegate.
    std::lock_guard lock(m_connection->slot->mutex);
    m_connection->slot->delegate = std::move(delegate);
}

void WebSocketClient::setDelegateDispatchQueue(DispatchQueue* queue)
{
    m_connection->queue = queue;
}

void WebSocketClient::open()
{
    Connection::State expected = Connection::State::Idle;
    // A client connects once: the state never returns to Idle, so a second open() does nothing,
    // even after the connection has ended.
    if (!m_connection->state.compare_exchange_strong(expected, Connection::State::Connecting))
        return;
    Connection* connection = m_connection.get();
    // Posted before the thread starts, so run() finds work and does not return at once. Making the
    // session there also keeps the loading of certificates off the caller's thread.
    net::post(connection->io, [connection] {
        std::string failure;
        connection->session = makeSession(*connection, failure);
        if (!connection->session)
            return connection->finishFailed(failure);
        connection->session->start();
    });
    // The thread runs while an operation is pending, that is until the final
    // event; the destructor joins it.
    connection->thread = std::thread([connection] { connection->io.run(); });
}

bool WebSocketClient::sendString(std::string text)
{
    // Refused before the open event's state is reached and once closing has begun; nothing is kept
    // for later.
    if (m_connection->state.load() != Connection::State::Open)
        return false;
    Connection* connection = m_connection.get();
    net::post(connection->io, [connection, text = std::move(text)]() mutable {
        if (connection->session)
            connection->session->send(std::move(text), false);
    });
    // True means handed to the io thread, not sent. If the connection ends first, the message is
    // lost and the delegate hears of the end.
    return true;
}

// Like sendString, but the message goes out marked as binary. Both post to the same io thread, so
// texts and data keep the order in which one thread sent them.
bool WebSocketClient::sendData(std::string bytes)
{
    if (m_connection->state.load() != Connection::State::Open)
        return false;
    Connection* connection = m_connection.get();
    net::post(connection->io, [connection, bytes = std::move(bytes)]() mutable {
        if (connection->session)
            connection->session->send(std::move(bytes), true);
    });
    return true;
}

// Returns at once; the end comes as a delegate event. Posts run in order, so messages sent earlier
// from the same thread are queued before the close and go out first.
void WebSocketClient::close()
{
    Connection* connection = m_connection.get();
    net::post(connection->io, [connection] {
        if (connection->session)
            connection->session->close();
    });
}

} // namespace vorel::platform
