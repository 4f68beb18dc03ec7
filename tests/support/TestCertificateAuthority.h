// A certificate authority made fresh for a test run with OpenSSL: its own key
// and self-signed certificate (written to a temporary PEM file that clients
// trust) and server certificates it issues on demand. Nothing is committed and
// every key lives only as long as the objects that hold it.
#pragma once

#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

// What a TLS server needs: its certificate and private key, both PEM.
struct TestServerCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority {
public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's certificate as a PEM file, valid while this object lives.
    std::string caFilePath() const;

    // A server certificate with these subject alternative names, in OpenSSL's
    // notation ("DNS:localhost", "IP:127.0.0.1"), signed by this authority.
    TestServerCertificate issue(const std::vector<std::string>& subjectAltNames) const;
    // The certificate for the loopback servers: localhost and 127.0.0.1.
    TestServerCertificate issueForLoopback() const { return issue({ "DNS:localhost", "IP:127.0.0.1" }); }

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    TempDir m_dir;
};

} // namespace vorel::test
