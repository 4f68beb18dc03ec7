// The URL-session stand-in over HTTPS against a loopback server whose
// certificates come from an authority made for the test run.
#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSession.h"
#include "tests/platform/urlsession/RecordingDelegate.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Runs whole HTTPS exchanges between a session and a loopback server, then compares what the
// delegate logged with what the server received. The fixture's fetch registers the route, builds a
// session on the shared delegate and serial queue, and blocks until completion. The tests vary the
// certificate's names, the trust flag and the delegate's answer to the challenge, so these must be
// set before fetch is called.
class URLSessionTlsTest : public testing::Test {
protected:
    DelegateLog fetch(TestHttpServer& server, bool trustTestAuthority)
    {
        server.route("/secure", TestResponse::withBody("over tls"));
        URLSessionConfiguration configuration;
        if (trustTestAuthority)
            configuration.setAdditionalTrustedCAFile(authority.caFilePath());
        session = URLSession::sessionWithConfiguration(configuration, delegate, queue);
        auto task = session->dataTaskWithRequest(MutableURLRequest(server.url("/secure")));
        task->resume();
        return delegate->waitForCompletion();
    }

    TestCertificateAuthority authority;
    std::unique_ptr<DispatchQueue> queueOwner = DispatchQueue::createSerial("test.delegate");
    // Bound to the object queueOwner holds, so it must stay declared after it.
    DispatchQueue& queue = *queueOwner;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Declared last and so destroyed first, while the delegate and queue it was given still exist.
    std::unique_ptr<URLSession> session;
};

TEST_F(URLSessionTlsTest, TrustedAuthorityAndMatchingHostSucceed)
{
    TestHttpServer server(authority.issueForLoopback());
    DelegateLog log = fetch(server, true);
    ASSERT_EQ(log.completions.size(), 1u);
    // An empty entry means success; the description is read only when the check fails, so the
    // dereference is never reached on an empty one.
    EXPECT_FALSE(log.completions[0]) << log.completions[0]->description;
    EXPECT_EQ(log.body, "over tls");
    ASSERT_EQ(log.challenges.size(), 1u);
    EXPECT_EQ(log.challenges[0].protectionSpace.host, "127.0.0.1");
    EXPECT_EQ(log.challenges[0].protectionSpace.port, server.port());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(URLSessionTlsTest, UntrustedServersFail)
{
    // Each case breaks one condition: the first trusts the authority but names another host, the
    // second names the right host but leaves the authority untrusted.
    struct {
        const char* name;
        std::vector<std::string> altNames;
        bool trustTestAuthority;
    } cases[] = {
        { "wrong host name", { "DNS:wrong.example.invalid" }, true },
        { "unknown authority", { "DNS:localhost", "IP:127.0.0.1" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log for each case, so the count of one completion below covers this case alone.
        delegate = std::make_shared<RecordingDelegate>();
        TestHttpServer server(authority.issue(c.altNames));
        DelegateLog log = fetch(server, c.trustTestAuthority);
        ASSERT_EQ(log.completions.size(), 1u);
        ASSERT_TRUE(log.completions[0]);
        EXPECT_EQ(log.completions[0]->code, URLErrorCode::ServerCertificateUntrusted)
            << log.completions[0]->description;
        EXPECT_TRUE(log.responses.empty());
        EXPECT_TRUE(server.requests().empty());
        // The session goes before the server, which is destroyed at the end of this pass.
        session.reset();
    }
}

TEST_F(URLSessionTlsTest, CancelledChallengeNeverConnects)
{
    TestHttpServer server(authority.issueForLoopback());
    // The certificate and trust match the succeeding test, so only this answer can cause the
    // failure, reported as Cancelled rather than as an untrusted certificate.
    delegate->challengeAnswer = URLSessionAuthChallengeDisposition::CancelAuthenticationChallenge;
    DelegateLog log = fetch(server, true);
    ASSERT_EQ(log.completions.size(), 1u);
    ASSERT_TRUE(log.completions[0]);
    EXPECT_EQ(log.completions[0]->code, URLErrorCode::Cancelled);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace vorel::test
