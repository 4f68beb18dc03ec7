// The cache's side of a hop, kept out of the transfer engine: the engine only
// asks whether the kept reply answers, adds the validators, and hands over
// the response, the body and the outcome. Only the first response of a hop
// counts; a redirect starts a new hop with a new exchange, so a redirect's
// target is looked up and kept under its own URL.
#include "platform/urlsession/CacheExchange.h"

#include "platform/urlsession/CachePolicyRules.h"
#include "platform/urlsession/URLCache.h"

namespace vorel::platform {

CacheExchange::CacheExchange(
    std::shared_ptr<URLCache> cache, URLRequestCachePolicy policy, const MutableURLRequest& request)
    : m_cache(std::move(cache))
{
    if (!m_cache)
        return;
    m_request = request;
    m_cacheable = isCacheableRequest(request);
    if (!m_cacheable || policy != URLRequestCachePolicy::UseProtocolCachePolicy || isConditionalRequest(request))
        return;
    m_stored = m_cache->cachedResponseForRequest(request);
    if (!m_stored)
        return;
    if (isFresh(*m_stored, request, m_cache->now())) {
        m_answersFromStore = true;
        return;
    }
    m_conditionalHeaders = platform::conditionalHeaders(*m_stored);
    if (m_conditionalHeaders.empty())
        m_stored.reset();
}

HTTPURLResponse CacheExchange::responseReceived(HTTPURLResponse response)
{
    if (!m_cache)
        return response;
    if (invalidatesStoredResponse(m_request.HTTPMethod(), response.statusCode())) {
        m_cache->removeCachedResponseForRequest(m_request);
        return response;
    }
    if (response.statusCode() == 304 && m_stored && !m_conditionalHeaders.empty()) {
        CachedURLResponse updated = updatedByNotModified(*m_stored, response);
        m_cache->storeCachedResponseForRequest(updated, m_request);
        m_stored = std::move(updated);
        m_answersFromStore = true;
        return m_stored->response;
    }
    const bool fits = response.expectedContentLength() < 0
        || uint64_t(response.expectedContentLength()) <= m_cache->maximumStorableCost();
    if (m_cacheable && fits && isStorableResponse(response, m_cache->now())) {
        m_collecting.emplace();
        m_collecting->response = response;
    }
    return response;
}

std::optional<std::vector<uint8_t>> CacheExchange::takeStoredBody()
{
    if (!m_answersFromStore || !m_stored)
        return std::nullopt;
    std::vector<uint8_t> body = std::move(m_stored->data);
    m_stored.reset();
    return body;
}

void CacheExchange::bodyReceived(const char* bytes, size_t size)
{
    if (!m_collecting)
        return;
    if (m_collecting->data.size() + size > m_cache->maximumStorableCost()) {
        m_collecting.reset();
        return;
    }
    m_collecting->data.insert(m_collecting->data.end(), bytes, bytes + size);
}

void CacheExchange::succeeded()
{
    if (!m_collecting)
        return;
    m_cache->storeCachedResponseForRequest(std::move(*m_collecting), m_request);
    m_collecting.reset();
}

} // namespace vorel::platform
