// Echo round trips per second against the loopback WebSocket server: the
// page's WebSocket (script events through the main-thread list) and the
// platform client under it (its own io thread, events hopping to a delegate
// queue) against a bare synchronous Boost.Beast client on the benchmark's
// thread, for a small text message and a 64 KiB binary one.
#include "PageBenchContext.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/websocket/WebSocketClient.h"
#include "tests/support/TestWebSocketServer.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <mutex>

using namespace vorel;

namespace {

test::TestWebSocketServer& server()
{
    // Made on first use and never deleted, so one server serves all three benchmarks and no
    // destructor runs for it at exit.
    static auto* instance = new test::TestWebSocketServer;
    return *instance;
}

std::string payload(int64_t size)
{
    return std::string(size_t(size), 'e');
}

// Counts echoes; the benchmark's thread waits for each one.
class EchoWaiter final : public platform::WebSocketClientDelegate {
public:
    // Opening counts like an echo: the first wait() consumes the open event and each later one
    // consumes a single message.
    void webSocketDidOpen() override { signal(); }
    void webSocketDidReceiveMessageWithString(std::string) override { signal(); }
    void webSocketDidReceiveMessageWithData(std::string) override { signal(); }
    void webSocketDidFailWithError(const std::string&) override { fail(); }
    void webSocketDidCloseWithCode(int32_t, const std::string&) override { fail(); }

    // False when the connection ended instead.
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate looks at stored state, so an event that arrives before the wait starts is
        // not lost. The count is tested before the end flag: with one echo pending and the
        // connection ended, this call returns true and the next returns false.
        m_changed.wait(lock, [&] { return m_count > 0 || m_ended; });
        if (m_count == 0)
            return false;
        --m_count;
        return true;
    }

private:
    void signal()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_one();
    }
    void fail()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count { 0 };
    bool m_ended { false };
};

void BM_PlatformClientEcho(benchmark::State& state)
{
    // The argument picks the message type too: 16 sends text, 65536 sends binary.
    const bool binary = state.range(0) > 64;
    const std::string message = payload(state.range(0));
    auto queue = DispatchQueue::createSerial("bench.websocket");
    auto waiter = std::make_shared<EchoWaiter>();
    platform::WebSocketClient client(server().url("/"));
    client.setDelegate(waiter);
    client.setDelegateDispatchQueue(queue.get());
    client.open();
    // Waits for the open event outside the timed loop, so connecting is not measured.
    if (!waiter->wait()) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (binary)
            client.sendData(message);
        else
            client.sendString(message);
        if (!waiter->wait()) {
            state.SkipWithError("connection ended");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PageWebSocketEcho(benchmark::State& state)
{
    const bool binary = state.range(0) > 64;
    const std::string size = std::to_string(state.range(0));
    bench::PageBenchContext page("http://127.0.0.1/", { "webgame/WebSocket" });
    // The payload is built once inside the page, so an iteration evaluates only a short send call
    // and not 64 KiB of script text.
    page.evalString("var payload = " + (binary ? "new Uint8Array(" + size + ")" : "'x'.repeat(" + size + ")")
        + "; var ended = false; var s = new WebSocket('" + server().url("/")
        + "'); s.onopen = benchDone; s.onmessage = benchDone;"
          "s.onclose = function () { ended = true; benchDone(); };");
    // Both onopen and onclose call benchDone, so a refused connection ends the wait as well;
    // readyState 1 (OPEN) tells the two apart.
    if (!page.runUntilDone() || page.evalString("s.readyState") != "1") {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        page.evalString("s.send(payload)");
        // onclose sets ended before it calls benchDone, so a close that ends the wait is not
        // counted as an echo.
        if (!page.runUntilDone() || page.evalString("ended") == "true") {
            state.SkipWithError("connection ended");
            return;
        }
    }
    page.evalString("s.close()");
    // Runs the page until onclose reports, so the closing handshake is done before the page goes
    // away.
    page.runUntilDone();
    state.SetItemsProcessed(state.iterations());
}

void BM_BareBeastEcho(benchmark::State& state)
{
    namespace websocket = boost::beast::websocket;
    const bool binary = state.range(0) > 64;
    const std::string message = payload(state.range(0));
    boost::asio::io_context io;
    websocket::stream<boost::asio::ip::tcp::socket> ws(io);
    boost::system::error_code error;
    ws.next_layer().connect({ boost::asio::ip::make_address("127.0.0.1"), server().port() }, error);
    if (!error)
        ws.next_layer().set_option(boost::asio::ip::tcp::no_delay(true), error);
    if (!error)
        ws.handshake("127.0.0.1", "/", error);
    if (error) {
        state.SkipWithError("no connection");
        return;
    }
    // Sets the type of outgoing messages only; what is read keeps the type the server gave it.
    ws.binary(binary);
    boost::beast::flat_buffer buffer;
    for (auto _ : state) {
        ws.write(boost::asio::buffer(message), error);
        if (!error)
            ws.read(buffer, error);
        if (error) {
            state.SkipWithError("connection ended");
            return;
        }
        // read() appends to the buffer, so without this the echoes would pile up across
        // iterations.
        buffer.consume(buffer.size());
    }
    ws.close(websocket::close_code::normal, error);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Wall time is used because the benchmark's thread spends much of a round trip waiting, which its
// CPU time would leave out. 64 << 10 is 65536 bytes.
BENCHMARK(BM_PageWebSocketEcho)->Arg(16)->Arg(64 << 10)->UseRealTime();
BENCHMARK(BM_PlatformClientEcho)->Arg(16)->Arg(64 << 10)->UseRealTime();
BENCHMARK(BM_BareBeastEcho)->Arg(16)->Arg(64 << 10)->UseRealTime();
