// Images, other canvases and pixels through the 2D context in a started
// runtime on Mesa: the three drawImage forms, putImageData with a dirty
// rectangle, getImageData's destination rules, toDataURL, temporary files,
// copies into other canvases and WebGL textures, and takeTexture.
#include "Canvas2DRuntime.h"

#include "rt2/base/Base64.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/Image.h"
#include "tests/rt2/graphics/ImageFixtures.h"
#include "tests/support/LogCapture.h"

#include <stb_image.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace {

// The tests feed encoded images, raw pixel buffers and other canvases into a 2D context and probe
// the pixels that come out, or take the drawing out as bytes, a PNG, a file or a texture. Most
// sources are split into coloured areas, so a wrong source rectangle, scale or vertical flip shows
// up as a wrong colour. Draws are deferred until a flush, which reading pixels causes; the tests
// use this to count GL draws, to force fresh copies and to see whether a refused call opened a
// frame.
constexpr Pixel transparent { 0, 0, 0, 0 };
constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel green { 0, 255, 0, 255 };
constexpr Pixel blue { 0, 0, 255, 255 };
constexpr Pixel white { 255, 255, 255, 255 };

// A 4 x 4 opaque PNG whose 2 x 2 quadrants are red, green (top) and blue,
// white (bottom).
std::string quadrantPng()
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Picks the colour by quadrant, with y counted from the top row, so the corners read
            // red, green, blue, white in row order.
            const Pixel& p = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
            for (int c = 0; c < 4; ++c)
                pixels[size_t((y * 4 + x) * 4 + c)] = uint8_t(p[size_t(c)]);
        }
    }
    return stbPng(pixels, 4, 4, 4);
}

class Canvas2DImages : public Canvas2DRuntimeTest {
protected:
    // Hands the bytes to a new Image and returns a reference that keeps it alive for the caller. A
    // true result from setEncodedData does not prove that the pixels decode: the truncated PNG
    // used further down passes here as well.
    ObjectRef<Image> imageFrom(const std::string& encoded)
    {
        ObjectRef<Image> image = Image::create();
        EXPECT_TRUE(image->setEncodedData(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()));
        return image;
    }
};

TEST_F(Canvas2DImages, DrawImageInItsThreeFormsAndNegativeSizes)
{
    ObjectRef<Image> image = imageFrom(quadrantPng());
    // The size is known before anything is drawn, and the unscaled form of drawImage relies on it.
    ASSERT_EQ(4, image->width());
    struct Case {
        const char* name;
        // The image comes as an argument because a plain function pointer cannot carry captures.
        void (*draw)(CanvasRenderingContext2D&, Image*);
        // Scaled to 16 by 16, each quadrant becomes 8 by 8, so probes at 3 and 12 stay clear of
        // the blended seam at 8. In the negative case the source (4, 2, -2, 2) spans x 2 to 4 and
        // y 2 to 4, the white quadrant, and the destination (16, 16, -8, -8) spans 8 to 16 on both
        // axes.
        std::vector<std::pair<std::array<int, 2>, Pixel>> probes;
    } cases[] = {
        { "(image, dx, dy) at its own size", [](CanvasRenderingContext2D& c, Image* i) { c.drawImage(i, 2, 2); },
            { { { 2, 2 }, red }, { { 5, 2 }, green }, { { 2, 5 }, blue }, { { 5, 5 }, white },
                { { 6, 6 }, transparent } } },
        { "(image, dx, dy, dw, dh) scaled", [](CanvasRenderingContext2D& c, Image* i) { c.drawImage(i, 0, 0, 16, 16); },
            { { { 3, 3 }, red }, { { 12, 3 }, green }, { { 3, 12 }, blue }, { { 12, 12 }, white },
                { { 17, 17 }, transparent } } },
        { "nine values: the green quadrant only",
            [](CanvasRenderingContext2D& c, Image* i) { c.drawImage(i, 2, 0, 2, 2, 8, 8, 8, 8); },
            // Probed away from the neighbouring quadrants, which linear filtering blends in at the edges.
            { { { 11, 10 }, green }, { { 13, 11 }, green }, { { 7, 7 }, transparent }, { { 17, 9 }, transparent } } },
        { "negative sizes draw what the positive ones would",
            [](CanvasRenderingContext2D& c, Image* i) { c.drawImage(i, 4, 2, -2, 2, 16, 16, -8, -8); },
            { { { 12, 12 }, white }, { { 13, 13 }, white }, { { 17, 9 }, transparent } } },
        { "a size that truncates to 0 draws nothing",
            [](CanvasRenderingContext2D& c, Image* i) {
                // Three ways to have no size: a source width of 0.5 that truncates to 0, a NaN
                // destination height, and a destination width of 0 in the five-value form. The
                // first two would cover the probe at (2, 2) if they were drawn.
                c.drawImage(i, 0, 0, 0.5f, 4, 0, 0, 8, 8);
                c.drawImage(i, 0, 0, 4, 4, 0, 0, 8, NAN);
                c.drawImage(i, 0, 0, 0, 8);
            },
            { { { 2, 2 }, transparent } } },
        { "off the canvas draws nothing", [](CanvasRenderingContext2D& c, Image* i) { c.drawImage(i, 32, 0); },
            { { { 31, 1 }, transparent } } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A new canvas for each case, so that a transparent probe cannot be spoilt by an earlier
        // drawing.
        ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 32, 32);
        ASSERT_TRUE(c);
        item.draw(*c, image.get());
        const std::vector<uint8_t> pixels = pixelsOf(*c);
        for (const auto& [at, expected] : item.probes) {
            SCOPED_TRACE(testing::Message() << "probe " << at[0] << "," << at[1]);
            EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, at[0], at[1]), expected));
        }
    }
}

TEST_F(Canvas2DImages, SpritesFromOneAtlasAreOneDrawWithTheSamePixels)
{
    // What a sprite-heavy game does each frame: setTransform, globalAlpha and
    // a nine-value drawImage per sprite from one atlas. Drawn in one frame the
    // sprites are one GL draw; read back after every sprite (one draw each)
    // the canvas ends with the very same bytes.
    ObjectRef<Image> atlas = imageFrom(quadrantPng());
    auto sprite = [&](CanvasRenderingContext2D& c, int i) {
        // The steps for angle, position and alpha have different periods, so neighbouring sprites
        // differ in all of them. Centres stay between 4 and 59.5 on the 64-pixel canvas, and alpha
        // runs from 0.3 to 0.9.
        const float angle = float(i % 11) * 0.41f;
        c.setTransform(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), float((i * 13) % 56) + 4,
            float((i * 29) % 56) + 4.5f);
        c.setGlobalAlpha(0.3f + float(i % 7) * 0.1f);
        // Cycles through the four quadrants: sprite 3 takes the source corner (2, 2), the white
        // one. The destination from -5 to 5 is centred on the origin, so the sprite turns about
        // its own middle.
        c.drawImage(atlas.get(), float(i % 2) * 2, float((i / 2) % 2) * 2, 2, 2, -5, -5, 10, 10);
    };
    constexpr int sprites = 80;
    ObjectRef<CanvasRenderingContext2D> merged = CanvasRenderingContext2D::create(runtime(), 64, 64);
    ObjectRef<CanvasRenderingContext2D> separate = CanvasRenderingContext2D::create(runtime(), 64, 64);
    ASSERT_TRUE(merged && separate);
    for (int i = 0; i < sprites; ++i)
        sprite(*merged, i);
    // Taken after the 80 calls but before pixelsOf, because the sprites are still pending and
    // reach GL only with the flush in that read.
    const uint32_t before = GLStateCache::drawCallCount();
    const std::vector<uint8_t> mergedPixels = pixelsOf(*merged);
    EXPECT_EQ(GLStateCache::drawCallCount() - before, 1u) << "one draw for the whole run";
    std::vector<uint8_t> corner(4);
    for (int i = 0; i < sprites; ++i) {
        sprite(*separate, i);
        ASSERT_TRUE(separate->getImageData(0, 0, 1, 1, corner)); // flushes: one draw per sprite
    }
    // The sprites are translucent and cover 80 * 100 pixels on a canvas of 4096, so they overlap.
    // Equal bytes therefore also mean that the merged draw kept their order.
    EXPECT_EQ(mergedPixels, pixelsOf(*separate));
    int covered = 0;
    // Walks the alpha bytes only. It guards the comparison above, which two blank canvases would
    // pass too.
    for (size_t k = 3; k < mergedPixels.size(); k += 4)
        covered += mergedPixels[k] != 0;
    EXPECT_GT(covered, 64 * 64 / 4) << "the sprites cover much of the canvas";
}

TEST_F(Canvas2DImages, NullAndUndecodableImagesDrawNothing)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 16, 16);
    ASSERT_TRUE(c);
    {
        LogCapture capture;
        c->drawImage(nullptr, 0, 0);
        EXPECT_NE(std::string::npos, capture.text().find("nativeDrawImage: image is null"));
    }
    // A PNG whose header reads but whose pixels do not: before, its quad drew
    // opaque black.
    std::string broken = quadrantPng();
    // Cuts off the closing IEND chunk of 12 bytes and 8 bytes before it. The header at the front
    // stays whole, which is why the width still reads 4 below.
    broken.resize(broken.size() - 20);
    ObjectRef<Image> image = imageFrom(broken);
    ASSERT_EQ(4, image->width());
    c->drawImage(image.get(), 0, 0, 16, 16);
    EXPECT_TRUE(pixelNear(pixel(*c, 8, 8), transparent));
}

TEST_F(Canvas2DImages, PutImageDataDrawsTheDirtyRectangle)
{
    // 100 x 50 opaque pixels whose colour tells where they came from.
    std::vector<uint8_t> data(100 * 50 * 4);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &data[size_t((y * 100 + x) * 4)];
            // The largest values are 99 * 2 = 198 and 49 * 4 = 196, so both fit in a byte and each
            // position has its own colour.
            p[0] = uint8_t(x * 2);
            p[1] = uint8_t(y * 4);
            p[2] = 200;
            p[3] = 255;
        }
    }
    // The same formula as the loop above, so a probe can name the source pixel it expects.
    auto source = [&](int x, int y) { return Pixel { x * 2, y * 4, 200, 255 }; };
    struct Case {
        const char* name;
        // Given as x, y, width and height within the source pixels, not on the canvas.
        std::array<int32_t, 4> dirty;
        std::vector<std::pair<std::array<int, 2>, Pixel>> probes;
    } cases[] = {
        { "whole: (10, 20) to (110, 70)", { 0, 0, 100, 50 },
            { { { 10, 20 }, source(0, 0) }, { { 60, 45 }, source(50, 25) }, { { 109, 69 }, source(99, 49) },
                { { 9, 20 }, transparent }, { { 110, 69 }, transparent }, { { 50, 19 }, transparent },
                { { 50, 70 }, transparent } } },
        { "dirty (5, 5, 10, 10) lands at (15, 25)", { 5, 5, 10, 10 },
            { { { 15, 25 }, source(5, 5) }, { { 24, 34 }, source(14, 14) }, { { 14, 25 }, transparent },
                { { 25, 25 }, transparent }, { { 15, 35 }, transparent } } },
        { "a negative dirty size is normalised", { 15, 15, -10, -10 },
            { { { 15, 25 }, source(5, 5) }, { { 24, 34 }, source(14, 14) }, { { 25, 25 }, transparent } } },
        { "a dirty rectangle past the pixels is cut at their edge", { 90, 40, 30, 30 },
            { { { 100, 60 }, source(90, 40) }, { { 109, 69 }, source(99, 49) }, { { 110, 69 }, transparent },
                { { 109, 70 }, transparent } } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 128, 96);
        ASSERT_TRUE(c);
        // The pixels are anchored at (10, 20), and the dirty rectangle selects from them without
        // moving them: source pixel (5, 5) lands at (15, 25). For { 90, 40, 30, 30 } only 10 by 10
        // source pixels exist, which end at (110, 70).
        c->putImageData(data, 100, 50, 10, 20, item.dirty[0], item.dirty[1], item.dirty[2], item.dirty[3]);
        const std::vector<uint8_t> pixels = pixelsOf(*c);
        for (const auto& [at, expected] : item.probes) {
            SCOPED_TRACE(testing::Message() << "probe " << at[0] << "," << at[1]);
            EXPECT_TRUE(pixelNear(pixelAt(pixels, 128, at[0], at[1]), expected, 2));
        }
    }
    // Buffers too short for their size, and sizes below 1, draw nothing.
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 16, 16);
    // An upload after a flush gets the name the last one freed: it must still
    // be bound for its pixels.
    // (Read as rows of 4, pixel (1, 1) is the sixth of the first row.)
    c->putImageData(data, 4, 4, 0, 0, 0, 0, 4, 4);
    // The buffer is far longer than the 64 bytes that 4 by 4 pixels need, which is allowed. Pixel
    // (1, 1) is number 1 * 4 + 1 = 5, and in the data that is still the first row of 100, so
    // source(5, 0).
    EXPECT_TRUE(pixelNear(pixel(*c, 1, 1), source(5, 0), 2));
    c->putImageData(data, 4, 4, 8, 8, 0, 0, 4, 4);
    EXPECT_TRUE(pixelNear(pixel(*c, 9, 9), source(5, 0), 2));
    // Closes the frame, so that the check at the end covers only the three refused calls.
    c->flush(false);
    // One byte less than the 4 * 4 * 4 = 64 required.
    c->putImageData(std::span<const uint8_t>(data.data(), 4 * 4 * 4 - 1), 4, 4, 0, 0, 0, 0, 4, 4);
    c->putImageData(data, 0, 4, 0, 0, 0, 0, 4, 4);
    // 0x10000 * 0x10000 * 4 is 2 to the power of 34, which is 0 in 32 bits. A length check done in
    // 32 bits would let this pass.
    c->putImageData(data, 0x10000, 0x10000, 0, 0, 0, 0, 4, 4);
    EXPECT_FALSE(c->isInFrame());
}

TEST_F(Canvas2DImages, GetImageDataChecksItsDestination)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 8, 8);
    ASSERT_TRUE(c);
    c->setFillColor(0xff0000ff);
    c->fillRect(0, 0, 8, 8);
    {
        LogCapture capture;
        // Two by two pixels need 16 bytes. The 0xab filling shows that a refused read writes
        // nothing, not even the part that would fit.
        std::vector<uint8_t> shortDestination(15, 0xab);
        EXPECT_FALSE(c->getImageData(0, 0, 2, 2, shortDestination));
        EXPECT_TRUE(std::all_of(shortDestination.begin(), shortDestination.end(), [](uint8_t b) { return b == 0xab; }));
        EXPECT_NE(std::string::npos, capture.text().find("getImageData"));
        std::vector<uint8_t> any(16, 0xab);
        EXPECT_FALSE(c->getImageData(0, 0, 0, 2, any));
        // The byte count is 2 to the power of 62, whose low 32 bits are all 0, so a narrower
        // product would seem to fit in 16 bytes.
        EXPECT_FALSE(c->getImageData(0, 0, 0x40000000, 0x40000000, any)) << "the product needs 64 bits";
    }
    // Pixels outside the canvas read as transparent.
    std::vector<uint8_t> around(4 * 4 * 4, 0xab);
    // The rectangle covers x -2 to 2 and y 6 to 10 of an 8 by 8 canvas, so only columns 2 and 3 of
    // rows 0 and 1 in the buffer lie on it. The rest must be written as 0 over the 0xab filling,
    // not skipped.
    ASSERT_TRUE(c->getImageData(-2, 6, 4, 4, around));
    EXPECT_EQ(transparent, pixelAt(around, 4, 0, 0));
    EXPECT_TRUE(pixelNear(pixelAt(around, 4, 2, 0), red));
    EXPECT_TRUE(pixelNear(pixelAt(around, 4, 3, 1), red));
    EXPECT_EQ(transparent, pixelAt(around, 4, 2, 2));
    EXPECT_TRUE(pixelNear(pixel(*c, 0, 0), red)) << "getImageData(0, 0, 1, 1) is the top-left pixel";
}

TEST_F(Canvas2DImages, DataURLDecodesToTheImageData)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 24, 12);
    ASSERT_TRUE(c);
    c->setFillColor(0x336699ff);
    c->fillRect(0, 0, 12, 6);
    c->setFillColor(0xff8000ff);
    c->beginPath();
    c->arc(false, 18, 6, 5, 0, 6.2831855f);
    c->fill();
    const std::string url = c->toDataURL();
    const std::string prefix = "data:image/png;base64,";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(0u, url.rfind(prefix, 0));
    const std::string png = base64DecodeToString(url.data() + prefix.size(), url.size() - prefix.size());
    int width = 0, height = 0, channels = 0;
    // Asks for four channels whatever the file holds, so the bytes line up with getImageData's.
    // The buffer belongs to stb and is freed at the end of the test.
    stbi_uc* decoded = stbi_load_from_memory(
        reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width, &height, &channels, 4);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(24, width);
    EXPECT_EQ(12, height);
    const std::vector<uint8_t> expected = pixelsOf(*c);
    // PNG is lossless, so no tolerance is needed, even along the edge of the disc.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), decoded));
    stbi_image_free(decoded);
}

TEST_F(Canvas2DImages, TempFileSizesAreChecked)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 8, 8);
    ASSERT_TRUE(c);
    struct {
        // A zero or negative side on either end is refused, and so are sizes whose products
        // overflow: 0x10000 * 0x10000 is already 0 in 32 bits.
        int32_t width, height, destinationWidth, destinationHeight;
    } refused[] = { { 0, 8, 8, 8 }, { 8, -1, 8, 8 }, { 8, 8, 0, 8 }, { 0x40000000, 0x40000000, 8, 8 },
        { 8, 8, 0x10000, 0x10000 } };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " to " << r.destinationWidth << "x"
                                        << r.destinationHeight);
        LogCapture capture;
        EXPECT_EQ(
            "", c->toTempFilePathSync(0, 0, r.width, r.height, r.destinationWidth, r.destinationHeight, false, 1));
        EXPECT_NE(std::string::npos, capture.text().find("toTempFilePathSync: bad size"));
    }
    // A destination smaller than the source is allowed. The format follows the boolean: false
    // gives .png here, true gives .jpg below.
    const std::string png = c->toTempFilePathSync(0, 0, 8, 8, 4, 4, false, 1);
    EXPECT_EQ(0u, png.rfind("user://tmp/tmp_", 0)) << png;
    EXPECT_EQ(".png", png.substr(png.size() - 4));
    const std::string jpeg = c->toTempFilePathSync(0, 0, 8, 8, 8, 8, true, 0.5f);
    EXPECT_EQ(".jpg", jpeg.substr(jpeg.size() - 4));
}

TEST_F(Canvas2DImages, ACanvasDrawnAgainIsCopiedAfresh)
{
    CanvasRenderingContext2D* source = makeCanvas("a", 8, 8);
    CanvasRenderingContext2D* target = makeCanvas("b", 32, 16);
    ASSERT_TRUE(source && target);
    // drawCanvas takes the canvas, not its context; makeCanvas leaves it in a script variable
    // named after the context's, with "Canvas" added.
    auto* sourceCanvas = nativeOfScript<RenderingCanvas>("aCanvas");
    ASSERT_TRUE(sourceCanvas);
    source->setFillColor(0xff0000ff);
    source->fillRect(0, 0, 8, 8);
    target->drawCanvas(sourceCanvas, 0, 0);
    EXPECT_TRUE(pixelNear(pixel(*target, 4, 4), red));
    EXPECT_TRUE(pixelNear(pixel(*target, 9, 4), transparent)) << "drawn at its own size";
    // Changes the source after it was copied once. A copy kept from the first draw would still be
    // red.
    source->setFillColor(0x0000ffff);
    source->fillRect(0, 0, 8, 8);
    target->drawCanvas(sourceCanvas, 16, 0, 16, 16);
    // The first drawing stays red: the target holds pixels, not a link to the source.
    EXPECT_TRUE(pixelNear(pixel(*target, 4, 4), red));
    EXPECT_TRUE(pixelNear(pixel(*target, 24, 12), blue)) << "the second draw uses a fresh copy";
    // A resize clears the source: its copy goes with the contents.
    source->resize(8, 9);
    // Two steps are needed, because a resize to the size a context already has keeps its contents.
    source->resize(8, 8);
    // The source is transparent now and would leave the old red showing through, so the target is
    // cleared first.
    target->clearRect(0, 0, 8, 8);
    target->drawCanvas(sourceCanvas, 0, 0);
    EXPECT_TRUE(pixelNear(pixel(*target, 4, 4), transparent));
    // A part of the source, nine values.
    source->setFillColor(0x0000ffff);
    source->fillRect(0, 0, 4, 8);
    source->setFillColor(0x00ff00ff);
    source->fillRect(4, 0, 4, 8);
    // Takes the right half of the source, x 4 to 8, and puts it at x 0 to 4, y 8 to 16. Blue at
    // the probe would mean that the source offset was ignored.
    target->drawCanvas(sourceCanvas, 4, 0, 4, 8, 0, 8, 4, 8);
    EXPECT_TRUE(pixelNear(pixel(*target, 2, 12), green));
}

// The script sizes this canvas but never calls getContext on it. Drawing it erases the destination
// rectangle, x and y from 2 to 10, and leaves the white outside alone.
TEST_F(Canvas2DImages, ACanvasWithoutContextClearsTheDestination)
{
    CanvasRenderingContext2D* target = makeCanvas("b", 16, 16);
    ASSERT_TRUE(target);
    eval("var empty = vorel_native.createCanvas(false); empty.width = 4; empty.height = 4;");
    auto* empty = nativeOfScript<RenderingCanvas>("empty");
    ASSERT_TRUE(empty);
    target->setFillColor(0xffffffff);
    target->fillRect(0, 0, 16, 16);
    target->drawCanvas(empty, 2, 2, 8, 8);
    EXPECT_TRUE(pixelNear(pixel(*target, 5, 5), transparent));
    EXPECT_TRUE(pixelNear(pixel(*target, 12, 12), white));
}

TEST_F(Canvas2DImages, WebGLTexImage2DKeepsTheTopRowOnTop)
{
    CanvasRenderingContext2D* source = makeCanvas("a", 4, 4);
    ASSERT_TRUE(source);
    source->setFillColor(0xff0000ff);
    // Red above blue, so that a vertical flip on the way into the texture swaps the two pixels
    // read below.
    source->fillRect(0, 0, 4, 2);
    source->setFillColor(0x0000ffff);
    source->fillRect(0, 2, 4, 2);
    m_context->runtimeMode = 1;
    // WebGL cannot read a texture directly, so the script attaches it to a framebuffer and reads
    // one pixel from row 0 and one from row 3. The value of the last expression is what evalString
    // returns.
    const std::string result = evalString(R"JS(
        var webgl = vorel_native.createCanvas(false);
        webgl.width = 4; webgl.height = 4;
        var gl = vorel_native.getContext(webgl, 1, 1);
        var texture = gl.createTexture();
        gl.bindTexture(0x0DE1, texture);
        gl.texImage2D_canvas(0x0DE1, 0, 0x1908, 0x1908, 0x1401, aCanvas);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(0x8D40, framebuffer);
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, texture, 0);
        var first = new Uint8Array(4), last = new Uint8Array(4);
        gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, first);
        gl.readPixels(0, 3, 1, 1, 0x1908, 0x1401, last);
        Array.prototype.join.call(first) + '/' + Array.prototype.join.call(last);
    )JS");
    EXPECT_EQ("255,0,0,255/0,0,255,255", result) << "texture row 0 is the canvas's top row";
}

TEST_F(Canvas2DImages, TakeTextureHandsOverTheDrawing)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 8, 8);
    ASSERT_TRUE(c);
    c->setFillColor(0x00ff00ff);
    c->fillRect(0, 0, 8, 4);
    // Reads a texture of 8 by 8 through a temporary framebuffer. Its first row is the first in the
    // result, so pixelAt's y is the texture row.
    auto readTexture = [&](GLuint texture) {
        // GL calls act on the current context, and the texture has to be read in one that knows
        // its name.
        c->makeCurrent();
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> pixels(8 * 8 * 4);
        glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Unbinds through the cache before the framebuffer is deleted, so that the cache does not
        // go on holding a name that GL may hand out again.
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    };
    // With no texture given, the context hands over the one that holds its drawing. The pending
    // rectangle must be in it, although nothing was read back before.
    ObjectRef<WebGLTexture> taken = c->takeTexture(nullptr);
    ASSERT_TRUE(taken);
    std::vector<uint8_t> pixels = readTexture(taken->name());
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 8, 2, 1), green));
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 8, 2, 6), transparent));
    EXPECT_TRUE(pixelNear(pixel(*c, 2, 1), transparent)) << "the context draws into a new texture";
    // Into a given texture: the drawing pending lands there.
    c->setFillColor(0xff0000ff);
    c->fillRect(0, 4, 8, 4);
    // The call returns the very object passed in. Its earlier green rows must be gone afterwards,
    // so the new drawing replaces the old contents and is not laid over them.
    ObjectRef<WebGLTexture> again = c->takeTexture(taken.get());
    EXPECT_EQ(taken.get(), again.get());
    pixels = readTexture(taken->name());
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 8, 2, 1), transparent));
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 8, 2, 6), red));
}

} // namespace

namespace {

// A WebGL surface's first row is its bottom: drawn into a 2D canvas, its top
// stays on top.
TEST_F(Canvas2DImages, AWebGLCanvasIsDrawnUpright)
{
    CanvasRenderingContext2D* target = makeCanvas("b", 8, 8);
    ASSERT_TRUE(target);
    m_context->runtimeMode = 1;
    // Two scissored clears colour the halves of the surface. GL counts rows from the bottom, so
    // the scissor starting at row 2 is the upper half, in red, and the one starting at row 0 the
    // lower half, in blue.
    eval(R"JS(
        var webgl = vorel_native.createCanvas(false);
        webgl.width = 4; webgl.height = 4;
        var gl = vorel_native.getContext(webgl, 1, 1);
        gl.enable(0x0C11);
        gl.scissor(0, 2, 4, 2);
        gl.clearColor(1, 0, 0, 1);
        gl.clear(0x4000);
        gl.scissor(0, 0, 4, 2);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(0x4000);
    )JS");
    auto* webgl = nativeOfScript<RenderingCanvas>("webgl");
    ASSERT_TRUE(webgl);
    // Scales the 4 by 4 surface to 8 by 8, so each half is 4 rows high and the probes at y 1 and 6
    // stay away from the seam.
    target->drawCanvas(webgl, 0, 0, 8, 8);
    EXPECT_TRUE(pixelNear(pixel(*target, 4, 1), red)) << "the top, as GL's upper rows";
    EXPECT_TRUE(pixelNear(pixel(*target, 4, 6), blue));
}

} // namespace
