#include "platform/alipay/AlipayClient.h"

#include "platform/foundation/DispatchQueue.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Url.h"

#include <string_view>

namespace vorel {

namespace {

constexpr std::string_view resultHost = "safepay";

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
