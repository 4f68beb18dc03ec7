// A loopback stand-in for the game platform's HTTP API, on TestHttpServer.
// It knows the API's endpoint table and how each path travels: scrambled
// (a gzip stream of the key-alphabet scramble of CR LF Base64 JSON), form
// posts with JSON replies, and web pages. Tests script the replies per path
// (as JSON text, encoded the path's way) with per-reply faults (another
// status, a raw body, a stall, a dropped connection), serve pages and images,
// and read back every request decoded.
//
// Its codec is written here on its own, from the protocol, so that a fault in
// the client's codec cannot hide behind the same fault on this side.
#pragma once

#include "rt2/base/Json.h"
#include "tests/support/TestHttpServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::test {

enum class ApiTransport { Scrambled, Form, WebPage };

struct ApiReply {
    enum class Fault {
        None,
        Stall, // the headers and no body until released
        Drop, // the headers, then the connection closes
        Reset, // the request is read, then the connection reset without a reply
        Drip, // the headers, then the body one byte a second
    };

    // The reply's JSON text, encoded as the path's transport sends replies.
    std::string json;
    unsigned status { 200 };
    // Sent exactly as given instead of the encoded JSON.
    std::optional<std::string> rawBody;
    Fault fault { Fault::None };
    // The Content-Type; empty: the transport's own ("text/html" scrambled,
    // "application/json" form).
    std::string contentType;

    static ApiReply withJson(std::string json);
    static ApiReply raw(std::string body, unsigned status = 200);
};

struct ApiRequest {
    std::string path; // without the leading "/" and the query
    std::optional<ApiTransport> transport; // nullopt: not an endpoint
    std::string method;
    TestHeaders headers;
    std::string body;
    // A scrambled request's parameters; null when the body does not decode.
    std::shared_ptr<const JsonDocument> json;
    // A form post's fields (or a GET's query), decoded, in the order sent.
    std::vector<std::pair<std::string, std::string>> fields;

    std::optional<std::string> header(std::string_view name) const;
    // The text of JSON parameter `key` of a scrambled request, or nullopt.
    std::optional<std::string> jsonText(std::string_view key) const;
    // The value of form field `key`, or nullopt.
    std::optional<std::string> field(std::string_view key) const;
};

class PlatformApiServer {
public:
    // A server whose scramble uses `alphabet` (64 characters shared with the client).
    explicit PlatformApiServer(std::string alphabet);
    ~PlatformApiServer();
    PlatformApiServer(const PlatformApiServer&) = delete;
    PlatformApiServer& operator=(const PlatformApiServer&) = delete;

    // The API root to give the client: "http://127.0.0.1:<port>/".
    std::string baseURL() const;
    // The endpoint table's transport of `path`, or nullopt.
    static std::optional<ApiTransport> transportOf(std::string_view path);

    // Scripts the reply of `path`: replies are used in the order given, and
    // the last one again for every later request until another is scripted.
    // An unscripted path gets 404.
    void reply(std::string_view path, ApiReply reply);
    void replyJson(std::string_view path, std::string json) { reply(path, ApiReply::withJson(std::move(json))); }
    // Serves a web page or an image at `path`.
    void page(std::string_view path, std::string html);
    void image(std::string_view path, std::string bytes, std::string contentType);

    // Every request received so far, decoded, in order.
    std::vector<ApiRequest> requests() const;
    // Lets stalled replies go on (their connections then close).
    void releaseStalls() { m_http.releaseStalls(); }
    void stop() { m_http.stop(); }

    // The codec of this side, for tests that hand-make bodies. Replies carry
    // their Base64 in one line; requests come in 64-character CR LF lines.
    std::string encodeScrambled(std::string_view json, bool lineBreaks = false) const;
    // Scrambles and gzips `text` as it is (for replies with a damaged Base64 text).
    std::string scrambleAndGzip(std::string_view text) const;
    std::optional<std::string> decodeScrambled(std::string_view body) const;

private:
    TestResponse respond(const RecordedRequest& request);
    ApiRequest decode(const RecordedRequest& request) const;

    const std::string m_alphabet;
    mutable std::mutex m_lock;
    struct Script {
        std::vector<ApiReply> replies;
        bool lastServed { false };
    };
    std::map<std::string, Script, std::less<>> m_replies;
    TestHttpServer m_http;
};

} // namespace vorel::test
