// The loopback platform API itself: its endpoint table agrees with the
// client's, pages and images are served, and unscripted paths are refused.
#include "plsdk/core/PlatformEndpoints.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include "platform/urlsession/CompletionSession.h"

namespace vorel::test {
namespace {

TEST(PlatformApiServer, EndpointTableAgreesWithTheClients)
{
    // The loop walks the client's table, so an endpoint known only to the server goes unnoticed
    // here.
    for (const PlatformEndpoint& endpoint : platformEndpoints()) {
        SCOPED_TRACE(std::string(endpoint.path));
        auto transport = PlatformApiServer::transportOf(endpoint.path);
        ASSERT_TRUE(transport);
        // Whatever is neither Scrambled nor Form in the client's table is expected to be a web
        // page on the server.
        const ApiTransport expected = endpoint.transport == PlatformTransport::Scrambled ? ApiTransport::Scrambled
            : endpoint.transport == PlatformTransport::Form                              ? ApiTransport::Form
                                                                                         : ApiTransport::WebPage;
        EXPECT_EQ(*transport, expected);
    }
    // The pay API's transports win over the general table.
    EXPECT_EQ(platformTransportOf("Alipayapp/apppayios"), PlatformTransport::Form);
    EXPECT_EQ(platformTransportOf("Wxh5other/h5pay"), PlatformTransport::Scrambled);
    EXPECT_EQ(platformTransportOf("Agreement/xieyi"), PlatformTransport::WebPage);
    // An unknown path gives no transport at all, not a default one.
    EXPECT_EQ(platformTransportOf("nothing/here"), std::nullopt);
}

class PlatformApiServerTest : public PlatformSdkTest {
protected:
    // Turns the asynchronous request into a plain call by running the fixture's loop until the
    // completion handler has filled `result`. Without an answer in 30 seconds the expectation
    // fails and an empty result is returned.
    platform::DataTaskResult get(std::string_view path)
    {
        std::optional<platform::DataTaskResult> result;
        session
            .dataTaskWithRequestCompletionHandler(platform::MutableURLRequest(server.baseURL() + std::string(path)),
                [&](platform::DataTaskResult done) { result = std::move(done); })
            ->resume();
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result ? std::move(*result) : platform::DataTaskResult {};
    }

    // Declared before the session, which is built on a reference to it: members are made in this
    // order and destroyed in reverse, so the queue outlives the session.
    std::unique_ptr<DispatchQueue> queue = DispatchQueue::createOnRunLoop(runLoop, "test.pages");
    platform::CompletionSession session { platform::URLSessionConfiguration::defaultSessionConfiguration(), *queue,
        1 << 20 };
};

// The SDK is never started here; the requests go straight to the server through the fixture's own
// session.
TEST_F(PlatformApiServerTest, ServesPagesImagesAndRefusesWhatIsNotScripted)
{
    server.page("Agreement/xieyi", "<html><body>用户协议</body></html>");
    // The body is 8 bytes: 0x89, three letters, then \r, \n, 0x1a and \n. The size check below
    // expects that count.
    server.image("images/icon.png", std::string("\x89PNG\r\n\x1a\n", 8), "image/png");

    auto page = get("Agreement/xieyi");
    ASSERT_TRUE(page.response);
    EXPECT_EQ(page.response->statusCode(), 200);
    EXPECT_EQ(page.body, "<html><body>用户协议</body></html>");
    EXPECT_EQ(page.response->valueForHTTPHeaderField("Content-Type"), "text/html; charset=utf-8");

    auto image = get("images/icon.png");
    EXPECT_EQ(image.body.size(), 8u);
    EXPECT_EQ(image.response->valueForHTTPHeaderField("Content-Type"), "image/png");

    // Nothing was scripted for this path, yet the refused request is recorded too, with the
    // transport its endpoint has in the table. It is therefore the third entry, at index 2.
    EXPECT_EQ(get("login/dologin").response->statusCode(), 404);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].path, "login/dologin");
    EXPECT_EQ(requests[2].transport, ApiTransport::Scrambled);
}

} // namespace
} // namespace vorel::test
