// Pictures from web addresses: the placeholder at once, then the picture
// from a loopback server; a failed fetch or a picture that does not decode
// (or is too large) leaves the placeholder; a later address wins over an
// earlier one; a view that is gone gets nothing.
#include "platform/webkit/WebImage.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

namespace vorel::test {
namespace {

std::string pngOf(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), { red, green, blue, 255 });
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// A PNG whose header claims `width` × `height` pixels (no pixel data follows).
std::string pngHeaderClaiming(uint32_t width, uint32_t height)
{
    std::string png = pngOf(1, 1, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    return png;
}

std::shared_ptr<const UIImage> placeholder()
{
    static auto image = UIImage::imageWithColor({ 0, 0, 1, 1 });
    return image;
}

bool runUntil(const std::function<bool()>& condition)
{
    return RunLoop::main().runUntil(condition, 30);
}

TEST(WebImage, ThePlaceholderShowsAtOnceThenThePicture)
{
    TestHttpServer server;
    server.route("/icon.png", TestResponse::withBody(pngOf(3, 2, 255, 0, 0)));
    UIImageView view({ 0, 0, 30, 20 });
    WebImage::setImageWithURL(view, server.url("/icon.png"), placeholder());
    EXPECT_EQ(placeholder(), view.sharedImage());
    EXPECT_EQ(server.url("/icon.png"), WebImage::imageURL(view));
    ASSERT_TRUE(runUntil([&] { return view.sharedImage() != placeholder(); }));
    ASSERT_TRUE(view.image());
    EXPECT_EQ(3, view.image()->width());
    EXPECT_EQ(2, view.image()->height());
    EXPECT_EQ((std::vector<uint8_t> { 255, 0, 0, 255 }),
        std::vector<uint8_t>(view.image()->pixels().begin(), view.image()->pixels().begin() + 4));
}

TEST(WebImage, AFailedOrUndecodablePictureLeavesThePlaceholder)
{
    TestHttpServer server;
    server.route("/missing.png", TestResponse::withBody("not here", 404));
    server.route("/text.png", TestResponse::withBody("<html>an error page</html>"));
    server.route("/huge.png", TestResponse::withBody(pngHeaderClaiming(20000, 20000)));
    for (const char* path : { "/missing.png", "/text.png", "/huge.png" }) {
        SCOPED_TRACE(path);
        UIImageView view({ 0, 0, 30, 20 });
        const size_t before = server.requests().size();
        WebImage::setImageWithURL(view, server.url(path), placeholder());
        ASSERT_TRUE(runUntil([&] { return server.requests().size() > before; }));
        // The reply is handled on the main queue after the server saw the request.
        RunLoop::main().runUntil([] { return false; }, 0.3);
        EXPECT_EQ(placeholder(), view.sharedImage());
    }
    EXPECT_FALSE(WebImage::decode(pngHeaderClaiming(20000, 20000)));
    EXPECT_FALSE(WebImage::decode(""));
    EXPECT_TRUE(WebImage::decode(pngOf(4, 4, 1, 2, 3)));
}

TEST(WebImage, TheLastAddressGivenWins)
{
    TestHttpServer server;
    TestResponse slow = TestResponse::withBody(pngOf(5, 5, 255, 0, 0));
    slow.fault = TestResponse::Fault::StallAfter;
    slow.faultOffset = 10;
    server.route("/slow.png", slow);
    server.route("/fast.png", TestResponse::withBody(pngOf(7, 7, 0, 255, 0)));
    UIImageView view({ 0, 0, 30, 20 });
    WebImage::setImageWithURL(view, server.url("/slow.png"), placeholder());
    WebImage::setImageWithURL(view, server.url("/fast.png"), nullptr);
    EXPECT_EQ(nullptr, view.sharedImage());
    ASSERT_TRUE(runUntil([&] { return view.image() != nullptr; }));
    server.releaseStalls();
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(7, view.image()->width());
    EXPECT_EQ(server.url("/fast.png"), WebImage::imageURL(view));
}

TEST(WebImage, AViewThatIsGoneGetsNothing)
{
    TestHttpServer server;
    TestResponse slow = TestResponse::withBody(pngOf(5, 5, 255, 0, 0));
    slow.fault = TestResponse::Fault::StallAfter;
    slow.faultOffset = 10;
    server.route("/slow.png", slow);
    {
        auto view = std::make_unique<UIImageView>(CGRect { 0, 0, 30, 20 });
        WebImage::setImageWithURL(*view, server.url("/slow.png"), placeholder());
        ASSERT_TRUE(runUntil([&] { return !server.requests().empty(); }));
    }
    // A new view may be made at the dead one's address: it must not get the old picture.
    UIImageView successor({ 0, 0, 30, 20 });
    server.releaseStalls();
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(nullptr, successor.sharedImage());
    EXPECT_EQ("", WebImage::imageURL(successor));
}

} // namespace
} // namespace vorel::test
