// The page's Image and ImageData over vorel_native.Image, with sources
// downloaded through the real request functions and HTTP cache from a
// loopback server, and data URLs decoded by the native image.
#include "PageNetworkContext.h"

#include "rt2/base/Base64.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/rt2/graphics/ImageFixtures.h"
#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

// Drives the page's Image, Blob and ImageData from script and reads the outcome back as text. A
// test routes what the server will answer, creates an image through watch(), sets its src, then
// lets runUntil() turn the loop until image.seen holds the expected event. Because seen collects
// every load and error listened for, a comparison also catches an event that came twice or of the
// wrong kind. Script variables stay global in the context, so later eval() calls of the same test
// can use them.
class PageImageTest : public PageNetworkContextTest {
protected:
    void SetUp() override
    {
        PageNetworkContextTest::SetUp();
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        // The native classes are put on vorel_native before the page modules are evaluated on top
        // of them.
        platform.registerBindings(ScriptBindingGroup::ImageAndCanvas2D, ctx(), vorelNative);
        eval(pageModulesScript({ "webgame/Blob", "webgame/Image" }));
        // watch(image) records "load:<complete>" and "error" in image.seen.
        eval(R"(
            function watch(image) {
                image.seen = [];
                image.addEventListener('load', function () { image.seen.push('load:' + image.complete); });
                image.addEventListener('error', function () { image.seen.push('error'); });
                return image;
            })");
    }

    // Width and height differ, so a test that expects "3 2" would notice the two being swapped.
    std::string png() const { return stbPng(patternPixels(3, 2, 4), 3, 2, 4); }

    // GoogleTest runs TearDown before it destroys the fixture, so this object is still alive while
    // the base class tears down.
    iOSRuntimeServices platform;
};

TEST_F(PageImageTest, TwoImagesWithOneSourceDownloadItOnceAndBothLoad)
{
    server.route("/game/pic.png", TestResponse::withBody(png()));
    eval("var a = watch(new Image()), b = watch(new HTMLImageElement()), viaProperty = 0;"
         "a.onload = function () { ++viaProperty; };"
         "a.src = 'pic.png'; b.src = 'pic.png';");
    // Read before the loop turns: complete is still false, and src gives back the text that was
    // set, not the resolved address.
    EXPECT_EQ("false pic.png true", evalString("[a.complete, a.src, Image === HTMLImageElement].join(' ')"));
    runUntil("a.seen.length == 1 && b.seen.length == 1");
    // Two images asked for the same file, yet the server saw a single request.
    EXPECT_EQ(1u, server.requests().size());
    for (const char* image : { "a", "b" }) {
        SCOPED_TRACE(image);
        const std::string i(image);
        // seen is an array inside the joined array, so it turns into its own text; a second load
        // would read "load:true,load:true" and fail.
        EXPECT_EQ("load:true 3 2 true",
            evalString("[" + i + ".seen, " + i + ".width, " + i + ".height, " + i + ".$nrImageId === " + i
                + ".nativeImage.imageId].join(' ')"));
    }
    EXPECT_EQ("1", evalString("viaProperty"));
    // Sharing the download does not mean sharing the native image: each keeps its own id.
    EXPECT_EQ("false", evalString("a.$nrImageId === b.$nrImageId"));
}

TEST_F(PageImageTest, SourcesThatFailFireError)
{
    server.route("/game/missing.png", TestResponse::withBody("not here", 404));
    server.route("/game/text.png", TestResponse::withBody("not a picture"));
    // Started only to obtain an address, then stopped, so that the connection is refused.
    TestHttpServer closed;
    const std::string refused = closed.url("/gone.png");
    closed.stop();
    struct {
        std::string source;
        // Null where the bytes arrive but are no picture; the log is then not checked.
        const char* logged;
    } cases[] = {
        { "missing.png", "Downloading missing.png FAILED. errorCode: 404" },
        { refused, "FAILED. errorCode: " },
        { "text.png", nullptr },
        { "data:image/png;base64,bm90IGEgcGljdHVyZQ==", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A new capture for each source, so a message from an earlier case cannot satisfy a later
        // one.
        LogCapture capture;
        eval("var i = watch(new Image()); i.src = '" + c.source + "'");
        runUntil("i.seen.length == 1");
        EXPECT_EQ("error false", evalString("i.seen + ' ' + i.complete"));
        if (c.logged) {
            EXPECT_NE(std::string::npos, capture.text().find(c.logged)) << capture.text();
        }
    }
}

TEST_F(PageImageTest, ALaterSourceReplacesOneStillDownloading)
{
    server.route("/game/first.png", TestResponse::withBody(png()));
    // 5 by 4 against the first picture's 3 by 2, so the size tells which source was loaded.
    server.route("/game/second.png", TestResponse::withBody(stbPng(patternPixels(5, 4, 4), 5, 4, 4)));
    eval("var i = watch(new Image()); i.src = 'first.png'; i.src = 'second.png'");
    runUntil("i.seen.length == 1");
    // Let the first download finish too, if it has not: it must not load.
    runUntil("true");
    EXPECT_EQ("load:true 5 4", evalString("[i.seen, i.width, i.height].join(' ')"));
}

TEST_F(PageImageTest, DataUrlsAndBlobsLoadWithoutADownload)
{
    const std::string encoded = png();
    const std::string dataUrl = "data:image/png;base64," + base64EncodeToString(encoded.data(), encoded.size());
    eval("var d = watch(new Image()); d.src = '" + dataUrl + "'");
    runUntil("d.seen.length == 1");
    EXPECT_EQ("load:true 3 2", evalString("[d.seen, d.width, d.height].join(' ')"));

    // A Blob goes through the game engine's encoder; without the engine it fails.
    eval("var pngBytes = new Uint8Array([" + [&] {
        std::string list;
        // Each byte is listed as 0 to 255, and the comma after the last number adds no element to
        // a JavaScript array.
        for (unsigned char c : encoded)
            list += std::to_string(c) + ",";
        return list;
    }() + "]); var picture = new Blob([pngBytes], { type: 'image/png' });");
    {
        LogCapture capture;
        eval("var n = watch(new Image()); n.src = picture");
        runUntil("n.seen.length == 1");
        EXPECT_EQ("error", evalString("n.seen.join()"));
        EXPECT_NE(std::string::npos, capture.text().find("!!!load base64 unimplemented!!!")) << capture.text();
    }
    // The encoder packs three bytes into 24 bits and takes four 6-bit table indexes from them: 77,
    // 97, 110 give 19, 22, 5, 46, which is "TWFu". Bytes past the end count as 0 and their
    // characters become "=".
    eval(R"(
        this.vorel = { Base64Util: { encode: function (buffer) {
            var bytes = new Uint8Array(buffer), table = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', text = '';
            for (var i = 0; i < bytes.length; i += 3) {
                var n = (bytes[i] << 16) | ((bytes[i + 1] || 0) << 8) | (bytes[i + 2] || 0);
                text += table[n >> 18] + table[(n >> 12) & 63]
                    + (i + 1 < bytes.length ? table[(n >> 6) & 63] : '=') + (i + 2 < bytes.length ? table[n & 63] : '=');
            }
            return text;
        } } };
        var e = watch(new Image()); e.src = picture;)");
    // This is the same Blob that failed above, so the earlier failure does not stick to it.
    runUntil("e.seen.length == 1");
    EXPECT_EQ("load:true 3 2", evalString("[e.seen, e.width, e.height].join(' ')"));
}

TEST_F(PageImageTest, ImageDataIsZeroedPixelsOfItsSize)
{
    // 24 is 2 * 3 pixels of 4 bytes. The bytes are unsigned, so a maximum of 0 proves that all are
    // zero.
    EXPECT_EQ("2 3 24 true 0",
        evalString("var d = new ImageData(2, 3);"
                   "[d.width, d.height, d.data.length, d.data instanceof Uint8ClampedArray,"
                   " Math.max.apply(null, d.data)].join(' ')"));
}

} // namespace
} // namespace vorel::test
