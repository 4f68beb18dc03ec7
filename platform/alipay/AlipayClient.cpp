#include "platform/alipay/AlipayClient.h"

#include "platform/foundation/DispatchQueue.h"
#include "rt2/base/Log.h"
#include "rt2/base/Url.h"

#include <string_view>

namespace vorel {

namespace {

constexpr std::string_view resultHost = "safepay";

} // namespace

AlipayClient& AlipayClient::defaultService()
{
    static AlipayClient* client = new AlipayClient(DispatchQueue::main(), nullptr);
    return *client;
}

AlipayClient::AlipayClient(DispatchQueue& queue, OpenURL openURL)
    : m_queue(&queue)
    , m_openURL(std::move(openURL))
{
}

void AlipayClient::setQueueAndURLPath(DispatchQueue& queue, OpenURL openURL)
{
    m_alive = std::make_shared<int>(0);
    m_queue = &queue;
    m_openURL = std::move(openURL);
}

void AlipayClient::reset()
{
    m_alive = std::make_shared<int>(0);
    m_outcome.reset();
    m_orders.clear();
}

void AlipayClient::payOrderFromSchemeCallback(
    const std::string& orderString, const std::string& scheme, const ResultCallback&)
{
    m_orders.push_back({ orderString, scheme });
    if (!m_outcome)
        return;
    std::weak_ptr<int> alive = m_alive;
    m_queue->async([this, alive, url = resultURL(scheme, *m_outcome)] {
        if (alive.expired())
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
    auto result = resultFromURL(url);
    if (!result)
        return false;
    if (callback)
        callback(*result);
    return true;
}

std::string AlipayClient::resultURL(const std::string& scheme, const Outcome& outcome)
{
    return scheme + "://" + std::string(resultHost) + "/?resultStatus=" + percentEncodeFormField(outcome.resultStatus)
        + "&memo=" + percentEncodeFormField(outcome.memo);
}

std::optional<JsonDocument> AlipayClient::resultFromURL(const std::string& url)
{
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
        const std::string key = percentDecode(field.substr(0, equals), PlusSign::Space);
        if (key != "resultStatus" && key != "memo")
            continue;
        const std::string value = equals == std::string_view::npos
            ? std::string()
            : percentDecode(field.substr(equals + 1), PlusSign::Space);
        JsonValue text(value.c_str(), rapidjson::SizeType(value.size()), allocator);
        if (result.HasMember(key.c_str()))
            result[key.c_str()] = text;
        else
            result.AddMember(JsonValue(key.c_str(), rapidjson::SizeType(key.size()), allocator), text, allocator);
    }
    return result;
}

} // namespace vorel
