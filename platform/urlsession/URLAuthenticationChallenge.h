// The server-trust challenge a session raises before it connects to an HTTPS
// host, and the answers a delegate may give. There is deliberately no answer
// that trusts a server the default evaluation would reject: a delegate can only
// let the default checks run or refuse the connection.
#pragma once

#include <cstdint>
#include <string>

namespace vorel::platform {

struct URLProtectionSpace {
    std::string host;
    int32_t port { 443 };
    std::string protocol { "https" };
    std::string authenticationMethod { "ServerTrust" };
};

struct URLAuthenticationChallenge {
    URLProtectionSpace protectionSpace;
};

enum class URLSessionAuthChallengeDisposition {
    // Verify the server's chain against the trusted authorities and its name
    // against the host.
    PerformDefaultHandling,
    // Do not connect; the task completes with a cancelled error.
    CancelAuthenticationChallenge,
};

} // namespace vorel::platform
