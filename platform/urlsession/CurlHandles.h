// Owning wrappers for the libcurl handles of the URL-session stand-in, and the
// process-wide libcurl initialisation that every handle needs first.
#pragma once

#include <curl/curl.h>
#include <memory>

namespace vorel::platform {

struct CleanupEasy {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CleanupMulti {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct FreeSlist {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CleanupUrl {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using CurlEasy = std::unique_ptr<CURL, CleanupEasy>;
using CurlMulti = std::unique_ptr<CURLM, CleanupMulti>;
using CurlSlist = std::unique_ptr<curl_slist, FreeSlist>;
using CurlUrl = std::unique_ptr<CURLU, CleanupUrl>;

// Runs curl_global_init once per process; safe to call from any thread.
void ensureCurlInitialized();

// Keeps an easy handle attached to a multi handle; detaches it when destroyed.
// REQUIRES: both handles outlive the attachment; used on the multi's thread only.
class CurlAttachment {
public:
    CurlAttachment() = default;
    CurlAttachment(CURLM* multi, CURL* easy)
        : m_multi(multi)
        , m_easy(easy)
    {
    }
    ~CurlAttachment() { reset(); }
    CurlAttachment(CurlAttachment&& other) noexcept
        : m_multi(other.m_multi)
        , m_easy(other.m_easy)
    {
        other.m_multi = nullptr;
        other.m_easy = nullptr;
    }
    CurlAttachment& operator=(CurlAttachment&& other) noexcept
    {
        if (this != &other) {
            reset();
            std::swap(m_multi, other.m_multi);
            std::swap(m_easy, other.m_easy);
        }
        return *this;
    }
    CurlAttachment(const CurlAttachment&) = delete;
    CurlAttachment& operator=(const CurlAttachment&) = delete;

    void reset()
    {
        if (m_multi && m_easy)
            curl_multi_remove_handle(m_multi, m_easy);
        m_multi = nullptr;
        m_easy = nullptr;
    }
    explicit operator bool() const { return m_easy; }

private:
    CURLM* m_multi { nullptr };
    CURL* m_easy { nullptr };
};

} // namespace vorel::platform
