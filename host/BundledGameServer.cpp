// Beast is kept to this one file: it compiles slowly. Each connection is one
// request and one response ("Connection: close") under a time limit, so a
// client that stalls cannot hold the server.
#include "host/BundledGameServer.h"

#include "rt2/base/Log.h"
#include "rt2/base/Url.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <thread>

namespace vorel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Set once per connection, in run(), and not renewed before the write: reading the request and
// sending the response share these 30 seconds.
constexpr auto requestTimeLimit = std::chrono::seconds(30);

// Preferred ports lie below Linux's ephemeral range (32768 up), so that no
// connection the system numbers itself takes one.
constexpr uint32_t firstPreferredPort = 20000;
// Together with the base above this gives ports 20000 to 29999.
constexpr uint32_t preferredPortCount = 10000;

// The last extension decides, so "lib.min.js" is JavaScript. The comparison is case-sensitive, and
// a name with no match is sent as plain bytes.
const char* mimeType(const std::filesystem::path& path)
{
    static constexpr std::pair<std::string_view, const char*> types[] = {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "application/javascript; charset=utf-8" },
        { ".json", "application/json" },
        { ".css", "text/css" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".webp", "image/webp" },
        { ".svg", "image/svg+xml" },
        { ".mp3", "audio/mpeg" },
        { ".ogg", "audio/ogg" },
        { ".wav", "audio/wav" },
        { ".mp4", "video/mp4" },
        { ".zip", "application/zip" },
    };
    const std::string extension = path.extension().string();
    for (const auto& [suffix, type] : types) {
        if (extension == suffix)
            return type;
    }
    return "application/octet-stream";
}

// One connection: run() reads the request, onRead() chooses the answer and send() writes it. The
// session has no other owner than the handler of its pending operation, which holds a shared_ptr
// to it; when the last handler is done the session goes and its socket closes.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const std::filesystem::path& root)
        : m_stream(std::move(socket))
        , m_root(root)
    {
    }

    void run()
    {
        m_stream.expires_after(requestTimeLimit);
        http::async_read(m_stream, m_buffer, m_request,
            [self = shared_from_this()](beast::error_code error, size_t) { self->onRead(error); });
    }

private:
    template <typename Body> void send(http::response<Body>&& response)
    {
        // async_write keeps only a reference to the message, so the response moves to the heap and
        // the completion handler holds it until the write has ended.
        auto shared = std::make_shared<http::response<Body>>(std::move(response));
        shared->keep_alive(false);
        shared->set(http::field::server, "vorel-host");
        shared->prepare_payload();
        http::async_write(m_stream, *shared, [self = shared_from_this(), shared](beast::error_code, size_t) {
            // Whether the write succeeded or not, the connection is finished: closing the sending
            // half tells the client that nothing more follows.
            beast::error_code ignored;
            self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    void sendStatus(http::status status)
    {
        http::response<http::string_body> response(status, m_request.version());
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = std::string(http::obsolete_reason(status)) + "\n";
        send(std::move(response));
    }

    void onRead(beast::error_code error)
    {
        // A timeout, an early close or a malformed request gets no answer; returning lets go of
        // the session.
        if (error)
            return;
        const bool head = m_request.method() == http::verb::head;
        if (m_request.method() != http::verb::get && !head) {
            sendStatus(http::status::method_not_allowed);
            return;
        }
        const std::string_view target(m_request.target().data(), m_request.target().size());
        const std::filesystem::path path = bundledFileForTarget(m_root, target);
        http::file_body::value_type body;
        beast::error_code openError;
        if (!path.empty())
            body.open(path.c_str(), beast::file_mode::scan, openError);
        // A refused target, a missing file and one that cannot be opened all get the same 404.
        if (path.empty() || openError) {
            sendStatus(http::status::not_found);
            return;
        }
        // Read now, because `body` is moved into the response below.
        const auto size = body.size();
        if (head) {
            http::response<http::empty_body> response(http::status::ok, m_request.version());
            response.set(http::field::content_type, mimeType(path));
            response.content_length(size);
            send(std::move(response));
            return;
        }
        // The first tuple builds the body from the open file, the second the status line. A
        // file_body is read piece by piece while it is sent, so a large file is not loaded whole.
        http::response<http::file_body> response(std::piecewise_construct, std::make_tuple(std::move(body)),
            std::make_tuple(http::status::ok, m_request.version()));
        response.set(http::field::content_type, mimeType(path));
        response.content_length(size);
        send(std::move(response));
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    http::request<http::empty_body> m_request;
    std::filesystem::path m_root;
};

} // namespace

// What the server's thread works on. Its handlers keep a raw pointer to it, so it lives on the
// heap at a fixed address and must outlast the thread.
struct BundledGameServer::Engine {
    explicit Engine(std::filesystem::path rootFolder)
        : root(std::move(rootFolder))
    {
    }

    void accept()
    {
        // Each accepted connection asks for the next, and the waiting accept is also what keeps
        // io.run() from returning for want of work.
        acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (error)
                return;
            // The temporary pointer is enough: run() stores a copy in its read handler before this
            // one goes.
            std::make_shared<Session>(std::move(socket), root)->run();
            accept();
        });
    }

    std::filesystem::path root;
    // Declared before the acceptor, which is built on it and has to be destroyed first.
    asio::io_context io;
    tcp::acceptor acceptor { io };
    std::thread thread;
};

// Hashes the path's bytes and folds the result into the range. For "/" the hash is 705468254,
// whose remainder 8254 gives port 28254.
uint16_t preferredPort(const std::filesystem::path& root)
{
    // FNV-1a: the same on every build, unlike std::hash.
    uint32_t hash = 2166136261u;
    // Unsigned, so that a byte of 0x80 or more is not sign-extended and gives the same port
    // whether char is signed or not.
    for (unsigned char c : root.string())
        hash = (hash ^ c) * 16777619u;
    return uint16_t(firstPreferredPort + hash % preferredPortCount);
}

std::unique_ptr<BundledGameServer> BundledGameServer::start(const std::filesystem::path& root)
{
    auto engine = std::make_unique<Engine>(root);
    beast::error_code error;
    // One attempt at a port. Each step runs only if the one before it succeeded, so `error` keeps
    // the first failure for the log.
    auto listen = [&engine, &error](uint16_t port) {
        const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), port);
        error = {};
        // A failed attempt can leave the acceptor open, and open() refuses one that already is.
        if (engine->acceptor.is_open())
            engine->acceptor.close(error);
        engine->acceptor.open(loopback.protocol(), error);
        // The last run's closed connections may still hold the port.
        if (!error)
            engine->acceptor.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            engine->acceptor.bind(loopback, error);
        if (!error)
            engine->acceptor.listen(asio::socket_base::max_listen_connections, error);
        return !error;
    };
    // Made absolute and normal first, so that "game" and "./game" started from the same folder get
    // the same port.
    const uint16_t preferred = preferredPort(std::filesystem::absolute(root).lexically_normal());
    if (!listen(preferred)) {
        log(LogLevel::Warning,
            "BundledGameServer: port %u is taken (%s); the game gets another origin and none of its stored data",
            unsigned(preferred), error.message().c_str());
        // Port 0 lets the system pick a free one; the constructor reads back which.
        if (!listen(0)) {
            log(LogLevel::Error, "BundledGameServer: cannot listen on 127.0.0.1: %s", error.message().c_str());
            return nullptr;
        }
    }
    // The first accept is queued before the thread starts, since io.run() returns at once when it
    // has no work.
    engine->accept();
    Engine* running = engine.get();
    engine->thread = std::thread([running] { running->io.run(); });
    return std::unique_ptr<BundledGameServer>(new BundledGameServer(std::move(engine)));
}

// m_engine is declared before m_baseUrl, so it is already set when the URL asks the acceptor for
// its port.
BundledGameServer::BundledGameServer(std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
    , m_baseUrl("http://127.0.0.1:" + std::to_string(m_engine->acceptor.local_endpoint().port()) + "/")
{
}

BundledGameServer::~BundledGameServer()
{
    // Makes run() return without waiting for open transfers, which are cut off. The join must
    // follow before the engine is destroyed, as the handlers use it.
    m_engine->io.stop();
    m_engine->thread.join();
}

// Checks twice: first the text of the target, then the real location after links are resolved.
std::filesystem::path bundledFileForTarget(const std::filesystem::path& root, std::string_view target)
{
    // Cut before decoding, so "/a.js?v=2" names "/a.js" while an escaped "%3F" stays part of the
    // name.
    target = target.substr(0, target.find_first_of("?#"));
    if (target.empty() || target.front() != '/')
        return {};
    const std::optional<std::string> decoded = percentDecodeStrict(target);
    // Decoding comes before the segment check below, so "/%2e%2e/x" is seen there as "/../x".
    if (!decoded || decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
        return {};
    // Without its leading slash, because joining an absolute path to `base` would replace `base`
    // altogether.
    const std::filesystem::path relative = std::filesystem::path(*decoded).relative_path();
    // Whole segments are compared, so a name such as "a..b" passes.
    for (const auto& part : relative) {
        if (part == "..")
            return {};
    }
    std::error_code error;
    const auto base = std::filesystem::canonical(root, error);
    if (error)
        return {};
    // canonical() fails for a path that does not exist. A folder is turned away too, so "/" gives
    // no file.
    const auto file = std::filesystem::canonical(base / relative, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return {};
    // Compared by segments: with base "/b/game", the file "/b/game2/x" becomes "../game2/x" and is
    // refused, where a text prefix would match. Both sides are canonical, so a root that is itself
    // a link still contains its files.
    const auto inside = file.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
        return {};
    return file;
}

} // namespace vorel
