// A game's icon from a web address: the bundle's placeholder at once and the
// picture from a loopback server after; a text that is no URL shows only the
// placeholder, or leaves the view as it was when there is none.
#include "plsdk/core/UIImageViewExtension.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/WebImage.h"
#include "plsdk/core/PLSDKResources.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

namespace vorel::test {
namespace {

// A picture 6 pixels wide, made in memory. The placeholder is 30 wide, so the tests can tell from
// the width alone which of the two a view shows.
std::string greenPng()
{
    const std::vector<uint8_t> rgba(6 * 6 * 4, 0);
    std::vector<uint8_t> pixels = rgba;
    // Red and blue stay 0; alpha has to be set as well, or the green would be fully transparent.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 1] = 255;
        pixels[i + 3] = 255;
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends, because the writer may hand over its output in several pieces. The string
            // comes in as the context pointer, since a callback for a C library can't capture it.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &png, 6, 6, 4, pixels.data(), 6 * 4);
    return png;
}

class UIImageViewExtensionTest : public testing::Test {
protected:
    void SetUp() override { PLSDKResources::setApplicationBundle(VOREL_HOST_BUNDLE); }
    // The bundle is set for the whole process, so it is cleared again to keep it from reaching
    // other tests.
    void TearDown() override { PLSDKResources::setApplicationBundle({}); }
};

TEST_F(UIImageViewExtensionTest, AnIconFromTheWebShowsThePlaceholderFirst)
{
    TestHttpServer server;
    server.route("/icon.png", TestResponse::withBody(greenPng()));
    UIImageView view({ 0, 0, 40, 40 });
    UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(view, server.url("/icon.png"), "PL_nav_back");
    ASSERT_TRUE(view.image());
    // Checked before the run loop has been run, so the placeholder must have been set within the
    // call itself.
    EXPECT_EQ(30, view.image()->width()) << "the bundle's placeholder";
    EXPECT_EQ(server.url("/icon.png"), WebImage::imageURL(view));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return view.image() && view.image()->width() == 6; }, 30));

    // Without a placeholder a new view stays empty until the picture arrives, which is why the
    // wait below tests for any image.
    UIImageView bare({ 0, 0, 40, 40 });
    UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(bare, server.url("/icon.png"), "");
    EXPECT_FALSE(bare.image());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return bare.image() != nullptr; }, 30));
}

TEST_F(UIImageViewExtensionTest, TextThatIsNoURLShowsOnlyThePlaceholder)
{
    // A picture already in the view tells "left as it was" from "cleared": an empty view would
    // look the same in both cases.
    const auto before = UIImage::imageWithColor({ 1, 0, 0, 1 });
    struct {
        const char* text;
        const char* placeIcon;
        bool placeholderShown;
    } cases[] = {
        { "icon.png", "PL_nav_back", true },
        { "", "PL_nav_back", true },
        { "www.example.test/icon.png", "", false },
        { "", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.placeIcon);
        UIImageView view({ 0, 0, 40, 40 }, before);
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(view, c.text, c.placeIcon);
        if (c.placeholderShown) {
            ASSERT_TRUE(view.image());
            EXPECT_EQ(30, view.image()->width());
        } else {
            // Compares the shared pointers, so the view must still hold the very same image and
            // not an equal copy.
            EXPECT_EQ(before, view.sharedImage());
        }
        // Holds in both branches: no address is noted for the view, with or without a placeholder.
        EXPECT_EQ("", WebImage::imageURL(view));
    }
}

} // namespace
} // namespace vorel::test
