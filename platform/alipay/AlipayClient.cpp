#include "platform/alipay/AlipayClient.h"

#include "platform/foundation/DispatchQueue.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Url.h"

#include <string_view>

namespace vorel {

namespace {

constexpr std::string_view resultHost = "safepay";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One form-encoded key or value: "+" is a space, "%XX" a byte; a "%" not
// followed by two hex digits stays as it is.
std::string formDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

AlipayClient& AlipayClient::defaultService()
{
    VOREL_ASSERT_MAIN_THREAD();
    static AlipayClient* client = new AlipayClient(DispatchQueue::main(), nullptr);
    return *client;
}

AlipayClient::AlipayClient(DispatchQueue& queue, OpenURL openURL)
    : m_queue(&queue)
    , m_openURL(std::move(openURL))
{
    VOREL_ASSERT_MAIN_THREAD();
}

void AlipayClient::setQueueAndURLPath(DispatchQueue& queue, OpenURL openURL)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_weakFactory.revokeAll();
    m_queue = &queue;
    m_openURL = std::move(openURL);
}

void AlipayClient::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_weakFactory.revokeAll();
    m_outcome.reset();
    m_orders.clear();
}

void AlipayClient::payOrderFromSchemeCallback(
    const std::string& orderString, const std::string& scheme, const ResultCallback&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_orders.push_back({ orderString, scheme });
    if (!m_outcome)
        return;
    const WeakPtr<AlipayClient> weak = m_weakFactory.weakPtr();
    m_queue->async([this, weak, url = resultURL(scheme, *m_outcome)] {
        if (!weak.get())
            return;
        if (!m_openURL) {
            log(LogLevel::Error, "AlipayClient: no URL path for the payment app's answer");
            return;
        }
        m_openURL(url);
    });
}

bool AlipayClient::processOrderWithPaymentResultStandbyCallback(const std::string& url, const ResultCallback& callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto result = resultFromURL(url);
    if (!result)
        return false;
    if (callback)
        callback(*result);
    return true;
}

std::string AlipayClient::resultURL(const std::string& scheme, const Outcome& outcome)
{
    VOREL_ASSERT_MAIN_THREAD();
    return scheme + "://" + std::string(resultHost) + "/?resultStatus=" + percentEncodeFormField(outcome.resultStatus)
        + "&memo=" + percentEncodeFormField(outcome.memo);
}

std::optional<JsonDocument> AlipayClient::resultFromURL(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    const Url parsed(url);
    if (!parsed.isValid() || !parsed.host() || std::string_view(parsed.host()) != resultHost)
        return std::nullopt;
    JsonDocument result(rapidjson::kObjectType);
    auto& allocator = result.GetAllocator();
    std::string_view query = parsed.query() ? parsed.query() : "";
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view field = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const size_t equals = field.find('=');
        const std::string key = formDecode(field.substr(0, equals));
        if (key != "resultStatus" && key != "memo")
            continue;
        const std::string value
            = equals == std::string_view::npos ? std::string() : formDecode(field.substr(equals + 1));
        JsonValue text(value.c_str(), rapidjson::SizeType(value.size()), allocator);
        if (result.HasMember(key.c_str()))
            result[key.c_str()] = text;
        else
            result.AddMember(JsonValue(key.c_str(), rapidjson::SizeType(key.size()), allocator), text, allocator);
    }
    return result;
}

} // namespace vorel
