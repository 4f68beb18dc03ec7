// How a session runs its tasks: the idle and total time-outs, the URL cache
// and its policy, and any extra certificate authority to trust besides the system's.
#pragma once

#include <memory>
#include <string>

namespace vorel::platform {

class URLCache;

enum class URLRequestCachePolicy {
    // The HTTP caching rules: a fresh kept reply answers a GET without the
    // network, a stale one is revalidated, and storable replies are kept.
    UseProtocolCachePolicy,
    // Every request goes to the server with no conditional headers added; a
    // storable reply is still kept for later requests.
    ReloadIgnoringLocalCacheData,
};

class URLSessionConfiguration {
public:
    static constexpr double defaultTimeoutInterval = 60;
    static constexpr double defaultResourceTimeoutInterval = 7 * 24 * 3600;

    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }

    // Seconds a task may go without data moving before it times out.
    double timeoutIntervalForRequest() const { return m_timeoutIntervalForRequest; }
    // 0, negative or NaN means the default (60 s): a task never waits without
    // limit unless the caller asks for a long interval explicitly.
    void setTimeoutIntervalForRequest(double seconds);

    // Seconds a task may take in all, from its resume to its last byte,
    // however steadily data moves and however long the delegate takes.
    double timeoutIntervalForResource() const { return m_timeoutIntervalForResource; }
    // 0, negative or NaN means the default (7 days).
    void setTimeoutIntervalForResource(double seconds);

    URLRequestCachePolicy requestCachePolicy() const { return m_requestCachePolicy; }
    void setRequestCachePolicy(URLRequestCachePolicy policy) { m_requestCachePolicy = policy; }

    // The cache the session's requests use: unless set, the shared cache as
    // it is when each request goes out; null when set to none.
    std::shared_ptr<platform::URLCache> URLCache() const;
    // `cache` for every request of the session; null: nothing is looked up
    // or kept.
    void setURLCache(std::shared_ptr<platform::URLCache> cache);

    // A PEM file of certificate authorities trusted in addition to the system
    // store (tests trust their own authority this way). Verification of the
    // server's chain and host name stays on whatever is set here.
    const std::string& additionalTrustedCAFile() const { return m_additionalTrustedCAFile; }
    void setAdditionalTrustedCAFile(std::string path) { m_additionalTrustedCAFile = std::move(path); }

private:
    double m_timeoutIntervalForRequest { defaultTimeoutInterval };
    double m_timeoutIntervalForResource { defaultResourceTimeoutInterval };
    URLRequestCachePolicy m_requestCachePolicy { URLRequestCachePolicy::UseProtocolCachePolicy };
    bool m_usesSharedURLCache { true };
    std::shared_ptr<platform::URLCache> m_URLCache;
    std::string m_additionalTrustedCAFile;
};

} // namespace vorel::platform
