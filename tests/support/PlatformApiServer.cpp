/*
 * Answers HTTP requests for a fixed table of API paths with replies that tests script in advance.
 * The constructor routes the table's paths, web pages aside, to respond(), which decodes the
 * request by its path's transport, takes the next reply under m_lock, encodes it the same way and
 * passes its fault on to TestHttpServer. page() and image() bypass that path with fixed responses.
 * The scrambled codec goes from JSON to Base64, to a list of numbers, to gzip, and
 * decodeScrambled() runs it backwards. Decoded requests are not stored: requests() decodes the
 * recorded ones afresh on each call.
 */
#include "tests/support/PlatformApiServer.h"

#include "rt2/base/Base64.h"
#include "rt2/base/Url.h"

#include <algorithm>
#include <cctype>
#include <zlib.h>

namespace vorel::test {

namespace {

// Paths have no leading "/" and are matched with their case, which differs between rows
// ("login/..." but "Login/telregister").
struct Endpoint {
    std::string_view path;
    ApiTransport transport;
};

constexpr auto S = ApiTransport::Scrambled;
constexpr auto F = ApiTransport::Form;
// The constructor leaves rows of this kind unrouted, so they answer 404 until page() or image()
// gives them content.
constexpr auto W = ApiTransport::WebPage;

// The platform's endpoints: WeChat H5 orders are scrambled and Alipay-app
// orders form posts, as the pay API sends them.
constexpr Endpoint endpointTable[] = {
    { "login/dologin", S },
    { "login/register", S },
    { "login/oneRegister", S },
    { "Login/telregister", S },
    { "Sdkhome/yzm", F },
    { "Sdkhome/forgetpassword", S },
    { "login/idcheck", S },
    { "Sdkmsg/getmsg", S },
    { "User/setRole", S },
    { "login/logout", S },
    { "login/setTime", S },
    { "login/xiaohao", S },
    { "login/addxiaohao", S },
    { "Index/adddllog", F },
    { "Sdkhome/myxiaohao", S },
    { "Sdkhome/editxiaohao", S },
    { "sdkhome/index", S },
    { "Sdkhome/bdtel", S },
    { "Sdkhome/jiebang", S },
    { "Mynews/listnews", F },
    { "Mynews/news", F },
    { "Userexpand/getptblog", F },
    { "Userexpand/payptblog", F },
    { "Sdkhome/getdjqlog", F },
    { "Sdkhome/paydjqlog", F },
    { "Sdkhome/getstarcoinlog", F },
    { "Sdkhome/paystarcoinlog", F },
    { "Sdkhome/bookinglist", F },
    { "Sdkhome/mybookinglist", F },
    { "Sdkdetail/couponlists", F },
    { "Sdkdetail/getcoupon", S },
    { "Sdkdetail/getcouponall", S },
    { "Sdkhome/mycoupon", F },
    { "Sdkdetail/fuli", F },
    { "Sdkdetail/gameActivity", F },
    { "Sdkdetail/card", F },
    { "Card/receive", S },
    { "Server/lists2", F },
    { "Sdkdetail/gonglue", F },
    { "Sdkcomments/get", F },
    { "Sdkcomments/listscomments", F },
    { "Sdkcomments/commit", F },
    { "Sdkcomments/good", F },
    { "pay/getPayWayios", S },
    { "pay/getcoupons", S },
    { "Ttbpaynew/ttbnew", S },
    { "Ttbpaynew/djqpay", S },
    { "Ttbpaynew/starcoinpay", S },
    { "H5pay/pay", S },
    { "wxh5/h5pay", S },
    { "Wxh5other/h5pay", S },
    { "Alipayapp/apppayios", F },
    { "Alipayappother/apppayios", F },
    { "Pay/getUserSuccess", S },
    { "Ttbpay/getTTB", S },
    { "Alipay/alipay", S },
    { "Wxh5ptb/wxpay", S },
    { "Agreement/xieyi", W },
};

// Compresses in a single deflate() call, which works because the output buffer is sized for the
// worst case beforehand.
std::string gzipOf(std::string_view data)
{
    z_stream stream {};
    // Window bits 15 is the largest window, and adding 16 makes zlib write a gzip header and
    // trailer instead of its own.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, since the bound depends on the settings chosen
    // above.
    std::string out(deflateBound(&stream, uLong(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Gives nullopt unless a whole gzip stream is read to its end. Cut-off or empty input makes
// inflate() run out of progress and return an error, which ends the loop; bytes after the end of
// the stream are ignored.
std::optional<std::string> gunzipOf(std::string_view data)
{
    z_stream stream {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    std::string out;
    int result = Z_OK;
    while (result == Z_OK) {
        char chunk[8192];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate() left unused, so the difference is what this round produced.
        out.append(chunk, sizeof chunk - stream.avail_out);
        // Caps the output at 64 MiB, so that a small body cannot expand without limit. The check
        // follows the append, so the text can pass the cap by at most one chunk before the result
        // is refused.
        if (out.size() > (64u << 20))
            result = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Splits first and decodes each part afterwards, so an encoded "&" or "=" stays inside its name or
// value. "a=1&b" gives ("a", "1") and ("b", ""). Repeated names are all kept, in order.
std::vector<std::pair<std::string, std::string>> formFields(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> fields;
    while (!text.empty()) {
        const size_t end = std::min(text.find('&'), text.size());
        const std::string_view field = text.substr(0, end);
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            fields.emplace_back(percentDecode(field, PlusSign::Space), std::string());
        else
            fields.emplace_back(percentDecode(field.substr(0, equals), PlusSign::Space),
                percentDecode(field.substr(equals + 1), PlusSign::Space));
        // Skips the "&" too; after the last field there is none, and the minimum keeps the removal
        // within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return fields;
}

} // namespace

ApiReply ApiReply::withJson(std::string json)
{
    ApiReply reply;
    reply.json = std::move(json);
    return reply;
}

// The body counts as raw even when it is empty, because respond() asks whether rawBody is set and
// not whether it has text.
ApiReply ApiReply::raw(std::string body, unsigned status)
{
    ApiReply reply;
    reply.rawBody = std::move(body);
    reply.status = status;
    return reply;
}

// Returns the first match in the order sent, ignoring case.
std::optional<std::string> ApiRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        // The four-iterator form also compares lengths, so "Host" does not match "Hostname". The
        // casts matter because tolower() is undefined for negative char values.
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
            return value;
    }
    return std::nullopt;
}

// A parameter that is present but not a string, such as a number, also gives nullopt.
std::optional<std::string> ApiRequest::jsonText(std::string_view key) const
{
    if (!json || !json->IsObject())
        return std::nullopt;
    // StringRef points at the key's own characters without copying; the length is passed because a
    // string_view need not end in a NUL.
    auto member = json->FindMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
    if (member == json->MemberEnd() || !member->value.IsString())
        return std::nullopt;
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// Matches the decoded name with its case and returns the first of repeated fields.
std::optional<std::string> ApiRequest::field(std::string_view key) const
{
    for (const auto& [name, value] : fields) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

PlatformApiServer::PlatformApiServer(std::string alphabet)
    : m_alphabet(std::move(alphabet))
{
    for (const Endpoint& endpoint : endpointTable) {
        // The handlers capture this object, so it can be neither copied nor moved while they are
        // routed.
        if (endpoint.transport != W)
            m_http.route(
                "/" + std::string(endpoint.path), [this](const RecordedRequest& request) { return respond(request); });
    }
}

// Stops serving while m_replies and m_lock, which the routed handlers use, still exist.
PlatformApiServer::~PlatformApiServer()
{
    m_http.stop();
}

std::string PlatformApiServer::baseURL() const
{
    return m_http.url("/");
}

// Expects the path as the table has it; decode() strips the leading "/" and the query first.
std::optional<ApiTransport> PlatformApiServer::transportOf(std::string_view path)
{
    for (const Endpoint& endpoint : endpointTable) {
        if (endpoint.path == path)
            return endpoint.transport;
    }
    return std::nullopt;
}

// With A and B scripted, three requests get A, B and B. A reply C scripted after that replaces B,
// while one scripted before B was served would queue behind it.
void PlatformApiServer::reply(std::string_view path, ApiReply reply)
{
    std::lock_guard guard(m_lock);
    Script& script = m_replies[std::string(path)];
    // The one reply left has been served and was kept only for repeating, so it must go before the
    // new one is added.
    if (script.lastServed) {
        script.replies.clear();
        script.lastServed = false;
    }
    script.replies.push_back(std::move(reply));
}

// Replaces the route the constructor may have set for this path, so replies scripted for it with
// reply() are no longer used.
void PlatformApiServer::page(std::string_view path, std::string html)
{
    TestResponse response = TestResponse::withBody(std::move(html));
    response.headers = { { "Content-Type", "text/html; charset=utf-8" } };
    m_http.route("/" + std::string(path), response);
}

void PlatformApiServer::image(std::string_view path, std::string bytes, std::string contentType)
{
    TestResponse response = TestResponse::withBody(std::move(bytes));
    response.headers = { { "Content-Type", std::move(contentType) } };
    m_http.route("/" + std::string(path), response);
}

// The line breaks go in before scrambling, so they become numbers too and use up positions of the
// alphabet.
std::string PlatformApiServer::encodeScrambled(std::string_view json, bool lineBreaks) const
{
    const std::string plain = base64EncodeToString(json.data(), json.size());
    if (!lineBreaks)
        return scrambleAndGzip(plain);
    std::string lines;
    // Breaks stand between lines and not after the last: 99 bytes of JSON give 132 Base64
    // characters, sent as lines of 64, 64 and 4.
    for (size_t at = 0; at < plain.size(); at += 64) {
        if (at)
            lines += "\r\n";
        lines += plain.substr(at, 64);
    }
    return scrambleAndGzip(lines);
}

// Each byte becomes its value plus that of the alphabet character at the same position, the
// alphabet starting over at its end. With an alphabet beginning "ABC", "eyJ" gives 101+65, 121+66
// and 74+67, written "x166_187_141y". The alphabet must not be empty, as the position is taken
// modulo its size.
std::string PlatformApiServer::scrambleAndGzip(std::string_view lines) const
{
    std::string text = "x";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '_';
        text += std::to_string(int(uint8_t(lines[i])) + int(uint8_t(m_alphabet[i % m_alphabet.size()])));
    }
    text += 'y';
    return gzipOf(text);
}

// Gives nullopt when the gzip stream, the "x...y" frame or a number in it is malformed. An empty
// list, "xy", is refused as well.
std::optional<std::string> PlatformApiServer::decodeScrambled(std::string_view body) const
{
    auto text = gunzipOf(body);
    if (!text || text->size() < 2 || text->front() != 'x' || text->back() != 'y')
        return std::nullopt;
    std::string base64;
    size_t index = 0;
    std::string_view numbers(text->data() + 1, text->size() - 2);
    while (true) {
        const size_t end = std::min(numbers.find('_'), numbers.size());
        const std::string number(numbers.substr(0, end));
        // Checking for digits only and at most six of them keeps std::stoi from throwing on a
        // damaged body.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
            return std::nullopt;
        // Takes off what scrambleAndGzip() added at this position: 166 less 65 for "A" is 101, the
        // letter "e".
        base64 += char(std::stoi(number) - int(uint8_t(m_alphabet[index++ % m_alphabet.size()])));
        // No further "_" was found, so this was the last number. A trailing "_" instead leaves an
        // empty number for the next round, which refuses it.
        if (end == numbers.size())
            break;
        numbers.remove_prefix(end + 1);
    }
    // The client breaks its Base64 into lines; the lenient decoder skips them.
    return base64DecodeToString(base64.data(), base64.size());
}

// Reads no state that changes after construction, so it needs no lock and serves both respond()
// and requests().
ApiRequest PlatformApiServer::decode(const RecordedRequest& request) const
{
    ApiRequest decoded;
    const std::string_view target(request.target);
    const size_t query = target.find('?');
    // Drops the leading "/" and the query: "/login/dologin?a=1" gives "login/dologin".
    decoded.path = std::string(target.substr(1, query == std::string_view::npos ? std::string_view::npos : query - 1));
    decoded.transport = transportOf(decoded.path);
    decoded.method = request.method;
    decoded.headers = request.headers;
    decoded.body = request.body;
    if (decoded.transport == ApiTransport::Scrambled) {
        if (auto json = decodeScrambled(request.body)) {
            // Copies of the ApiRequest share this one parsed document. A body that does not decode
            // or parse leaves the pointer null, which jsonText() allows for.
            if (auto document = parseJson(*json))
                decoded.json = std::make_shared<const JsonDocument>(std::move(*document));
        }
    } else if (request.method == "GET") {
        if (query != std::string_view::npos)
            decoded.fields = formFields(target.substr(query + 1));
    } else {
        // Paths outside the table land here too. The query of a request other than GET is not
        // added to the fields.
        decoded.fields = formFields(request.body);
    }
    return decoded;
}

// Runs on the thread of the connection that sent the request, so several calls can overlap.
TestResponse PlatformApiServer::respond(const RecordedRequest& request)
{
    const ApiRequest decoded = decode(request);
    ApiReply reply;
    {
        // The lock covers only the choice of the reply; encoding and compressing happen after it
        // is released.
        std::lock_guard guard(m_lock);
        auto scripted = m_replies.find(decoded.path);
        if (scripted == m_replies.end() || scripted->second.replies.empty())
            return TestResponse::withBody("no reply scripted for " + decoded.path, 404);
        Script& script = scripted->second;
        // Copied rather than moved, since the last reply stays in the script to be served again.
        reply = script.replies.front();
        if (script.replies.size() > 1)
            script.replies.erase(script.replies.begin());
        else
            script.lastServed = true;
    }
    const bool scrambled = decoded.transport == ApiTransport::Scrambled;
    // A raw body wins over the JSON and is sent unencoded, even on a scrambled path.
    TestResponse response = TestResponse::withBody(reply.rawBody ? *reply.rawBody
            : scrambled                                          ? encodeScrambled(reply.json)
                                                                 : reply.json,
        reply.status);
    response.headers = { { "Content-Type",
        !reply.contentType.empty() ? reply.contentType
            : scrambled            ? "text/html"
                                   : "application/json" } };
    if (reply.fault == ApiReply::Fault::Stall)
        response.fault = TestResponse::Fault::StallAfter;
    if (reply.fault == ApiReply::Fault::Drop)
        response.fault = TestResponse::Fault::DropAfter;
    if (reply.fault == ApiReply::Fault::Reset)
        response.fault = TestResponse::Fault::ResetWithoutReply;
    if (reply.fault == ApiReply::Fault::Drip) {
        response.fault = TestResponse::Fault::TrickleAfter;
        response.trickleMilliseconds = 1000;
    }
    return response;
}

// Includes requests that got a 404 and those for pages and images, since the HTTP server records
// them before it looks for a route.
std::vector<ApiRequest> PlatformApiServer::requests() const
{
    std::vector<ApiRequest> decoded;
    for (const RecordedRequest& request : m_http.requests())
        decoded.push_back(decode(request));
    return decoded;
}

} // namespace vorel::test
