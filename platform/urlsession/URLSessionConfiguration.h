// How a session runs its tasks: the idle time-out, the cache policy and any
// extra certificate authority to trust besides the system's.
#pragma once

#include <string>

namespace vorel::platform {

enum class URLRequestCachePolicy {
    // Every request goes to the server; the session adds no conditional
    // headers of its own and keeps no cache. The only policy this layer has.
    ReloadIgnoringLocalCacheData,
};

class URLSessionConfiguration {
public:
    static constexpr double defaultTimeoutInterval = 60;

    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }

    // Seconds a task may go without data moving before it times out.
    double timeoutIntervalForRequest() const { return m_timeoutIntervalForRequest; }
    // 0, negative or NaN means the default (60 s): a task never waits without
    // limit unless the caller asks for a long interval explicitly.
    void setTimeoutIntervalForRequest(double seconds);

    URLRequestCachePolicy requestCachePolicy() const { return m_requestCachePolicy; }
    void setRequestCachePolicy(URLRequestCachePolicy policy) { m_requestCachePolicy = policy; }

    // A PEM file of certificate authorities trusted in addition to the system
    // store (tests trust their own authority this way). Verification of the
    // server's chain and host name stays on whatever is set here.
    const std::string& additionalTrustedCAFile() const { return m_additionalTrustedCAFile; }
    void setAdditionalTrustedCAFile(std::string path) { m_additionalTrustedCAFile = std::move(path); }

private:
    double m_timeoutIntervalForRequest { defaultTimeoutInterval };
    URLRequestCachePolicy m_requestCachePolicy { URLRequestCachePolicy::ReloadIgnoringLocalCacheData };
    std::string m_additionalTrustedCAFile;
};

} // namespace vorel::platform
