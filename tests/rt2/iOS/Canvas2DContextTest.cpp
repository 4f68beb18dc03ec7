// The native 2D context in a started runtime on Mesa: shapes, gradients,
// clips, every composite code and the context's edge cases, each read back
// with getImageData and compared with references computed here.
#include "Canvas2DRuntime.h"

#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace vorel;
using namespace vorel::test;

namespace {

// Each test draws through a native 2D context, reads the pixels back as rows of RGBA bytes and
// compares single pixels with expected colours. Contexts come either from a script canvas, through
// makeCanvas or nativeOfScript, or straight from CanvasRenderingContext2D::create. Drawing stays
// pending in an open frame until a flush, and reading pixels flushes, so where a test reads is
// part of what it checks. Tests of dropped drawing call flush(false) first and then ask isInFrame
// whether a call opened a frame.
constexpr Pixel transparent { 0, 0, 0, 0 };
constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel green { 0, 255, 0, 255 };
constexpr Pixel blue { 0, 0, 255, 255 };
constexpr Pixel white { 255, 255, 255, 255 };

// A gradient description: the header floats, then (offset, colour) per stop.
std::vector<uint8_t> gradient(std::vector<float> header, std::vector<std::pair<float, uint32_t>> stops)
{
    std::vector<uint8_t> bytes;
    // Copies exactly four bytes in the machine's own byte order, which suits both the float and
    // the uint32_t values. A header of four floats and two stops thus gives 16 + 2 * 8 = 32 bytes.
    auto put = [&](const void* value) {
        const auto* b = static_cast<const uint8_t*>(value);
        bytes.insert(bytes.end(), b, b + 4);
    };
    for (float value : header)
        put(&value);
    for (const auto& [offset, color] : stops) {
        put(&offset);
        put(&color);
    }
    return bytes;
}

// Adds nothing to the base fixture and only gives these tests their suite name.
class Canvas2DContext : public Canvas2DRuntimeTest { };

TEST_F(Canvas2DContext, NewContextIsATransparent300By150Target)
{
    eval("var c = vorel_native.getContext(vorel_native.createCanvas(false), 0, 7);");
    auto* context = nativeOfScript<CanvasRenderingContext2D>("c");
    ASSERT_TRUE(context);
    // No width or height was set, so these are the HTML defaults for a canvas.
    EXPECT_EQ(300u, context->width());
    EXPECT_EQ(150u, context->height());
    EXPECT_EQ(RenderingContextBase::Context2D, context->kind());
    const std::vector<uint8_t> pixels = pixelsOf(*context);
    // Every byte must be exactly 0, which is stricter than pixelNear and covers the whole target
    // instead of a few probes.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));
    // The canvas's size reaches the context.
    eval("c.canvas = undefined; var cc = vorel_native.createCanvas(false); var c2 = vorel_native.getContext(cc, 0, 7);"
         "cc.width = 40; cc.height = 20;");
    // The script set width and height after getContext, so an existing context has to follow its
    // canvas and not just take the size it was created with.
    auto* resized = nativeOfScript<CanvasRenderingContext2D>("c2");
    ASSERT_TRUE(resized);
    EXPECT_EQ(40u, resized->width());
    EXPECT_EQ(20u, resized->height());
}

TEST_F(Canvas2DContext, RectanglesArcsGradientsAndTransforms)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 64, 64);
    ASSERT_TRUE(c);
    // Colours are packed as 0xRRGGBBAA, so 0xff0000ff is opaque red and 0x0000ffff opaque blue.
    c->setFillColor(0xff0000ff);
    c->fillRect(4, 4, 16, 12);
    c->setFillColor(0x00ff00ff);
    c->beginPath();
    // A full circle of radius 10 around (44, 16). The probe at (52, 24) has its centre 8.5 pixels
    // away on both axes, about 12 in all: inside the circle's bounding box but outside the circle,
    // so a filled square would fail there.
    c->arc(false, 44, 16, 10, 0, 6.2831855f);
    c->fill();
    // Runs from (0, 0) to (64, 0), black to white. Column 32 has its centre at 32.5 / 64 of the
    // way, and 0.508 * 255 gives the 129 expected below.
    const std::vector<uint8_t> stops = gradient({ 0, 0, 64, 0 }, { { 0, 0x000000ff }, { 1, 0xffffffff } });
    c->setFillPaint(0, stops.data(), stops.size());
    c->fillRect(0, 32, 64, 8);
    // A colour replaces the gradient as the fill. It is set before save, so the state that restore
    // brings back holds blue too and the last rectangle needs no new colour.
    c->setFillColor(0x0000ffff);
    c->save();
    c->translate(10, 48);
    c->scale(2, 1);
    c->fillRect(0, 0, 4, 4);
    c->restore();
    c->fillRect(40, 48, 4, 4);

    const std::vector<uint8_t> pixels = pixelsOf(*c);
    // Rectangles cover half-open ranges: fillRect(4, 4, 16, 12) paints columns 4 to 19 and rows 4
    // to 15. The transparent probes at x 3, x 20 and y 16 sit directly outside those edges.
    struct Probe {
        int x, y;
        Pixel expected;
    } probes[] = {
        { 10, 10, red },
        { 3, 10, transparent },
        { 20, 10, transparent },
        { 10, 16, transparent },
        { 44, 16, green },
        { 44, 8, green },
        { 44, 4, transparent },
        { 52, 24, transparent },
        // The gradient at pixel centre x + 0.5 of 64.
        { 0, 35, { 2, 2, 2, 255 } },
        { 32, 35, { 129, 129, 129, 255 } },
        { 63, 35, { 253, 253, 253, 255 } },
        // translate(10, 48), scale(2, 1): x 10 to 18, y 48 to 52; restore brings the identity back.
        { 11, 49, blue },
        { 17, 51, blue },
        { 19, 49, transparent },
        { 41, 49, blue },
        { 45, 49, transparent },
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << "probe " << probe.x << "," << probe.y);
        EXPECT_TRUE(pixelNear(pixelAt(pixels, 64, probe.x, probe.y), probe.expected));
    }
}

TEST_F(Canvas2DContext, ClipLimitsDrawingUntilRestore)
{
    CanvasRenderingContext2D* c = makeCanvas("c", 32, 32);
    ASSERT_TRUE(c);
    // The clip belongs to the saved state, so save has to come before clip for restore to lift it.
    c->save();
    c->beginPath();
    c->rect(8, 8, 8, 8);
    c->clip();
    c->setFillColor(0xff0000ff);
    // Covers the whole canvas, so whatever stays transparent outside the square from 8 to 16 was
    // cut by the clip and not by the shape.
    c->fillRect(0, 0, 32, 32);
    c->restore();
    c->setFillColor(0x0000ffff);
    // Lies wholly outside the clip square, so nothing of it would show if the clip outlived
    // restore.
    c->fillRect(24, 24, 8, 8);
    const std::vector<uint8_t> pixels = pixelsOf(*c);
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, 12, 12), red));
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, 4, 4), transparent));
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, 20, 12), transparent));
    EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, 28, 28), blue)) << "the clip ends with restore";
}

// Each code's blend factors applied to a half-transparent red over opaque blue
// (left) and over nothing (right), both premultiplied, as the canvas stores them.
TEST_F(Canvas2DContext, EachCompositeCodeBlendsWithItsFactors)
{
    // Factors by which source and destination colours are multiplied before they are added. The
    // alpha factors scale all four channels alike, alpha included.
    enum Factor { One, Zero, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };
    struct Row {
        int32_t code;
        Factor source, destination;
    } rows[] = {
        { 1, One, OneMinusSrcAlpha },
        { 2, DstAlpha, Zero },
        { 3, OneMinusDstAlpha, Zero },
        { 4, DstAlpha, OneMinusSrcAlpha },
        { 5, OneMinusDstAlpha, One },
        { 6, Zero, SrcAlpha },
        { 7, Zero, OneMinusSrcAlpha },
        { 8, OneMinusDstAlpha, SrcAlpha },
        { 9, One, One },
        { 10, One, Zero },
        { 11, OneMinusDstAlpha, OneMinusSrcAlpha },
        // Codes outside 1 to 11 blend as copy.
        { 0, One, Zero },
        { 12, One, Zero },
        { -7, One, Zero },
    };
    const double sourceAlpha = 128 / 255.0;
    // Red premultiplied by its alpha of 128 / 255, hence the same value in the red and alpha
    // channels.
    const std::array<double, 4> source { sourceAlpha, 0, 0, sourceAlpha };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "composite code " << row.code);
        // A new context for each row, so that no earlier blend or composite code affects the
        // destination.
        ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 64, 32);
        ASSERT_TRUE(c);
        c->setFillColor(0x0000ffff);
        // Paints the left half only and runs before the composite code is set, so the destination
        // is known: opaque blue left of x 32, nothing right of it.
        c->fillRect(0, 0, 32, 32);
        c->setCompositeOperation(row.code);
        c->setFillColor(0xff000080);
        // Spans both halves. The probes at x 16 and 48, y 16, lie well inside it, away from its
        // edges and from the seam at x 32.
        c->fillRect(4, 4, 56, 24);
        const std::vector<uint8_t> pixels = pixelsOf(*c);
        for (int x : { 16, 48 }) {
            const std::array<double, 4> destination
                = x < 32 ? std::array<double, 4> { 0, 0, 1, 1 } : std::array<double, 4> { 0, 0, 0, 0 };
            // Turns a factor into a number for the current probe. The destination alpha is 1 on
            // the left and 0 on the right, so code 2 keeps the source on the left and leaves
            // nothing on the right.
            auto factor = [&](Factor f) {
                switch (f) {
                case One:
                    return 1.0;
                case Zero:
                    return 0.0;
                case SrcAlpha:
                    return sourceAlpha;
                case OneMinusSrcAlpha:
                    return 1 - sourceAlpha;
                case DstAlpha:
                    return destination[3];
                case OneMinusDstAlpha:
                    return 1 - destination[3];
                }
                // Each enumerator returns from the switch; this line only gives the lambda a value
                // on the path after it.
                return 0.0;
            };
            Pixel expected;
            for (size_t k = 0; k < 4; ++k) {
                // Code 1 over blue: red is 0.502 * 1 = 0.502, blue is 1 * (1 - 0.502) = 0.498 and
                // alpha is 0.502 + 0.498 = 1, so the expected pixel is { 128, 0, 127, 255 }.
                const double value = source[k] * factor(row.source) + destination[k] * factor(row.destination);
                // Code 9 adds both colours, which gives an alpha of 1.502 over blue. The clamp
                // follows the 8-bit target, which cannot hold more than 1.
                expected[k] = int(std::lround(std::min(value, 1.0) * 255));
            }
            SCOPED_TRACE(testing::Message() << "over " << (x < 32 ? "blue" : "nothing"));
            EXPECT_TRUE(pixelNear(pixelAt(pixels, 64, x, 16), expected));
        }
    }
}

TEST_F(Canvas2DContext, EdgeCases)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and work only on
        // the context passed in.
        void (*draw)(CanvasRenderingContext2D&);
        std::vector<std::pair<std::array<int, 2>, Pixel>> probes;
    } cases[] = {
        { "a pending moveTo is not sent by rect",
            [](CanvasRenderingContext2D& c) {
                c.setStrokeColor(0xff0000ff);
                c.setLineWidth(2);
                c.beginPath();
                c.moveTo(10, 10);
                // An HTML canvas would move the current point to (0, 0) here. In this context the
                // moveTo to (10, 10) stays pending until lineTo, so the line runs from (10, 10) to
                // (20, 20). A line from the origin would colour (7, 7), which the rectangle's own
                // stroke does not reach.
                c.rect(0, 0, 5, 5);
                c.lineTo(20, 20);
                c.stroke();
            },
            { { { 15, 15 }, red }, { { 7, 7 }, transparent } } },
        { "only the second of two moveTo calls counts",
            [](CanvasRenderingContext2D& c) {
                c.setStrokeColor(0x00ff00ff);
                c.setLineWidth(4);
                c.beginPath();
                c.moveTo(0, 20);
                // Replaces the point (0, 20). Were the line to start there, the probe at (5, 20)
                // would be green.
                c.moveTo(10, 20);
                c.lineTo(30, 20);
                c.stroke();
            },
            { { { 20, 20 }, green }, { { 5, 20 }, transparent } } },
        { "a rectangle touching the target only at x = 0 is dropped",
            [](CanvasRenderingContext2D& c) {
                c.setFillColor(0xff0000ff);
                c.fillRect(-10, 0, 10, 10);
                // Spans x -10 to 2, so columns 0 and 1 are painted. It shows that only rectangles
                // without visible area are dropped, not all that start left of the target.
                c.fillRect(-10, 20, 12, 4);
            },
            { { { 0, 5 }, transparent }, { { 0, 21 }, red } } },
        { "restore with an empty stack keeps the transform",
            [](CanvasRenderingContext2D& c) {
                c.setFillColor(0x0000ffff);
                c.translate(20, 0);
                // There was no save, so nothing can be brought back. A reset to the identity would
                // put the square at (0, 0) instead of (20, 0).
                c.restore();
                c.fillRect(0, 0, 4, 4);
            },
            { { { 21, 1 }, blue }, { { 1, 1 }, transparent } } },
        { "a clearRect of width 0 does nothing",
            [](CanvasRenderingContext2D& c) {
                c.setFillColor(0xffffffff);
                c.fillRect(0, 0, 8, 8);
                c.clearRect(0, 0, 0, 8);
                // Shows that clearing does work once the rectangle has an area: (6, 6) becomes
                // transparent while (1, 1) stays white.
                c.clearRect(4, 4, 4, 4);
            },
            { { { 1, 1 }, white }, { { 6, 6 }, transparent } } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 32, 32);
        ASSERT_TRUE(c);
        item.draw(*c);
        const std::vector<uint8_t> pixels = pixelsOf(*c);
        for (const auto& [at, expected] : item.probes) {
            SCOPED_TRACE(testing::Message() << "probe " << at[0] << "," << at[1]);
            EXPECT_TRUE(pixelNear(pixelAt(pixels, 32, at[0], at[1]), expected));
        }
    }
}

TEST_F(Canvas2DContext, CulledRectanglesOpenNoFrame)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 32, 32);
    ASSERT_TRUE(c);
    // The target is 32 by 32. The first four rectangles only touch one of its edges from outside.
    // The width of -20 at x 10 spans -10 to 10, so part of it is visible and it must draw. The
    // rest have a zero side, negative zero included, or a NaN coordinate.
    struct {
        float x, y, w, h;
        bool drawn;
    } rects[] = {
        { -10, 0, 10, 10, false },
        { 0, -10, 10, 10, false },
        { 32, 0, 4, 4, false },
        { 0, 32, 4, 4, false },
        { 10, 10, -20, 5, true },
        { 0, 0, 0, 4, false },
        { 5, 5, 0, 4, false },
        { 5, 5, 4, 0, false },
        { 5, 5, -0.0f, -4, false },
        { NAN, 0, 4, 4, false },
    };
    for (const auto& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
        // Ends the frame of the previous row, so that isInFrame afterwards tells about this
        // fillRect alone.
        c->flush(false);
        ASSERT_FALSE(c->isInFrame());
        c->fillRect(r.x, r.y, r.w, r.h);
        EXPECT_EQ(r.drawn, c->isInFrame());
    }
    // A transform that leaves a rectangle no area drops it too: a scale by 0,
    // a skew whose columns are parallel.
    struct {
        // The area scales with a * d - b * c. The skew { 1, 0.5, 2, 1 } gives 1 * 1 - 0.5 * 2 = 0
        // and is dropped; the scale by 0.001 leaves a sliver 0.016 pixels wide, which still counts
        // as drawn.
        VectorTransform transform;
        bool drawn;
    } transforms[] = {
        { { 0, 0, 0, 1, 10, 0 }, false },
        { { 1, 0, 0, 0, 0, 10 }, false },
        { { 1, 0.5f, 2, 1, 0, 0 }, false },
        { { 0.001f, 0, 0, 1, 10, 0 }, true },
    };
    for (const auto& t : transforms) {
        SCOPED_TRACE(testing::Message() << t.transform[0] << " " << t.transform[1] << " " << t.transform[2] << " "
                                        << t.transform[3]);
        c->flush(false);
        ASSERT_FALSE(c->isInFrame());
        const VectorTransform& m = t.transform;
        // Sets the matrix outright. If it multiplied onto the current one, the rows with no area
        // would also flatten the last row, which must draw.
        c->setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
        c->fillRect(0, 0, 16, 16);
        c->clearRect(0, 0, 16, 16);
        EXPECT_EQ(t.drawn, c->isInFrame());
    }
}

TEST_F(Canvas2DContext, TextWordsAndRestoreWithoutSave)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 8, 8);
    ASSERT_TRUE(c);
    struct {
        const char* word;
        int32_t baseline;
        int32_t align;
    } words[] = {
        { "alphabetic", 0, 0 },
        { "top", 1, 0 },
        { "hanging", 2, 0 },
        { "middle", 3, 0 },
        { "ideographic", 4, 0 },
        { "bottom", 5, 0 },
        { "center", 3, 1 },
        { "right", 3, 2 },
        { "left", 3, 0 },
        { "foo", 3, 0 },
        { "", 3, 0 },
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        c->setTextBaseline(w.word);
        c->setTextAlign(w.word);
        // Both setters get each word, including words meant for the other. An unknown baseline
        // falls back to 3, the value of "middle", and does not keep the last one: "center" follows
        // "bottom" and takes it from 5 to 3.
        EXPECT_EQ(w.baseline, c->textBaseline());
        EXPECT_EQ(w.align, c->textAlign());
    }
    c->translate(3, 4);
    c->restore();
    EXPECT_EQ((VectorTransform { 1, 0, 0, 1, 3, 4 }), c->currentTransform());
    c->save();
    c->rotate(float(M_PI / 2));
    c->restore();
    // Compared exactly: restore brings back the saved numbers. Undoing the turn with an opposite
    // rotation could leave rounding errors.
    EXPECT_EQ((VectorTransform { 1, 0, 0, 1, 3, 4 }), c->currentTransform());
}

TEST_F(Canvas2DContext, ResizesClearOrKeepTheContents)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 32, 32);
    ASSERT_TRUE(c);
    c->setFillColor(0xff0000ff);
    c->fillRect(0, 0, 8, 8);
    EXPECT_TRUE(pixelNear(pixel(*c, 2, 2), red));
    c->resize(32, 32);
    EXPECT_TRUE(pixelNear(pixel(*c, 2, 2), red)) << "the same size again keeps the contents";
    c->resize(48, 24);
    EXPECT_EQ(48u, c->width());
    EXPECT_TRUE(pixelNear(pixel(*c, 2, 2), transparent)) << "a new size clears";
    // Drawing pending before a resize lands in the resized storage at its coordinates.
    c->fillRect(40, 16, 4, 4);
    // The rectangle above reuses the red set at the start, so the fill colour outlives a resize,
    // unlike in an HTML canvas, where setting the size resets the state.
    c->resize(64, 64);
    EXPECT_FALSE(c->isInFrame());
    EXPECT_TRUE(pixelNear(pixel(*c, 41, 17), red));
    EXPECT_TRUE(pixelNear(pixel(*c, 45, 17), transparent));
    // setWidth and setHeight change one side each.
    c->setWidth(20);
    c->setHeight(10);
    EXPECT_EQ(20u, c->width());
    EXPECT_EQ(10u, c->height());

    // The rows run in order from the 20 by 10 left above. A negative side wraps to a huge uint32_t
    // in the cast and must leave both sides as they were, even if the other one is valid. A side
    // of 0 becomes 1, and one above maxSize is cut to it with a log message.
    struct {
        int64_t width, height;
        uint32_t expectedWidth, expectedHeight;
    } sizes[] = {
        { -5, 10, 20, 10 },
        { 10, -1, 20, 10 },
        { 0, 0, 1, 1 },
        { 7, 0, 7, 1 },
        { int64_t(c->maxSize()) + 1, 3, uint32_t(c->maxSize()), 3 },
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        LogCapture capture;
        c->resize(uint32_t(s.width), uint32_t(s.height));
        EXPECT_EQ(s.expectedWidth, c->width());
        EXPECT_EQ(s.expectedHeight, c->height());
        if (s.width > c->maxSize()) {
            EXPECT_NE(std::string::npos, capture.text().find("exceeds the limitted size"));
        }
    }
}

TEST_F(Canvas2DContext, StylesHoldAcrossFlushes)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 48, 16);
    ASSERT_TRUE(c);
    c->setFillColor(0xff0000ff);
    c->setStrokeColor(0x00ff00ff);
    c->setLineWidth(4);
    c->fillRect(0, 0, 8, 8);
    EXPECT_TRUE(pixelNear(pixel(*c, 2, 2), red));
    // A flush ended the frame; the next draws keep the styles.
    c->fillRect(10, 0, 8, 8);
    c->beginPath();
    c->moveTo(20, 12);
    c->lineTo(30, 12);
    c->stroke();
    // Both stops are blue, so each point of the gradient has the same colour and the probe shows
    // which paint was used, not how it interpolates.
    const std::vector<uint8_t> stops = gradient({ 32, 0, 48, 0 }, { { 0, 0x0000ffff }, { 1, 0x0000ffff } });
    c->setFillPaint(0, stops.data(), stops.size());
    c->save();
    // Set after save, so the last rectangle would come out white if restore failed to bring the
    // gradient back.
    c->setFillColor(0xffffffff);
    // Each pixel read flushes, and these fall between save and restore on purpose.
    EXPECT_TRUE(pixelNear(pixel(*c, 12, 2), red));
    EXPECT_TRUE(pixelNear(pixel(*c, 25, 11), green)) << "stroke colour and width 4 held";
    EXPECT_TRUE(pixelNear(pixel(*c, 25, 14), transparent));
    // The restore after a flush brings back the gradient saved before it.
    c->restore();
    c->fillRect(32, 0, 16, 8);
    EXPECT_TRUE(pixelNear(pixel(*c, 40, 4), blue));
}

TEST_F(Canvas2DContext, ShortGradientBufferChangesNothing)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 16, 16);
    ASSERT_TRUE(c);
    // A header of 16 bytes and one stop of 8, 24 in all; the calls below pass less than that, a
    // kind of 7, or no buffer.
    const std::vector<uint8_t> stops = gradient({ 0, 0, 16, 0 }, { { 0, 0x000000ff } });
    LogCapture capture;
    c->setFillPaint(0, stops.data(), 12);
    c->setFillPaint(1, stops.data(), 20);
    c->setFillPaint(7, stops.data(), stops.size());
    c->setStrokePaint(0, nullptr, 0);
    EXPECT_FALSE(c->isInFrame()) << "nothing opened a frame";
    EXPECT_NE(std::string::npos, capture.text().find("is not drawn"));
    c->setFillColor(0x00ff00ff);
    // One byte short of the four header floats, so the green set just before has to stay the fill.
    c->setFillPaint(0, stops.data(), 15);
    c->fillRect(0, 0, 16, 16);
    EXPECT_TRUE(pixelNear(pixel(*c, 8, 8), green));
}

TEST_F(Canvas2DContext, TextDrawsInTheFillColour)
{
    ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 64, 32);
    ASSERT_TRUE(c);
    c->setFontPath("sans-serif");
    c->setFontInfo(24, false, false);
    c->setTextBaseline("top");
    c->setFillColor(0xff0000ff);
    // Leaves no frame open, so that the check below sees only what the empty text does.
    c->flush(false);
    c->fillText("", 0, 0);
    EXPECT_FALSE(c->isInFrame()) << "an empty text draws nothing";
    c->fillText("HH", 2, 2);
    const std::vector<uint8_t> pixels = pixelsOf(*c);
    int inked = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Looks only at nearly opaque pixels. Soft glyph edges hold premultiplied colour, so their
        // red would be too low for the next check.
        if (pixels[i + 3] > 200) {
            ++inked;
            EXPECT_GT(pixels[i], 200);
            EXPECT_LT(pixels[i + 1], 30);
        }
    }
    // A loose bound, since the glyph shapes depend on the font that "sans-serif" finds.
    EXPECT_GT(inked, 20);
    EXPECT_GT(c->measureText("HH"), 20);
    EXPECT_EQ(0, c->measureText(""));
    c->setFontInfo(0, false, false);
    EXPECT_EQ(0, c->measureText("HH"));
    EXPECT_EQ(-1, c->cutTextToWidth("HH", 1));
}

TEST_F(Canvas2DContext, TextsOnBothSidesOfAReadBackKeepTheirPixels)
{
    // getImageData flushes: the texts before it come from that flush's text
    // atlas, those after it from the next flush's, which replaces the first
    // flush's texture. The same texts drawn in one flush are the reference.
    auto draw = [&](bool readBetween) {
        ObjectRef<CanvasRenderingContext2D> c = CanvasRenderingContext2D::create(runtime(), 64, 40);
        // ASSERT_TRUE returns without a value, which a lambda that returns pixels does not allow.
        EXPECT_TRUE(c);
        c->setFontPath("sans-serif");
        c->setFontInfo(16, false, false);
        c->setTextBaseline("top");
        c->setFillColor(0xff0000ff);
        c->fillText("AB", 2, 2);
        c->setFillColor(0x0000ffff);
        c->fillText("CD", 34, 2);
        if (readBetween) {
            // The corner is blank; the read is there for the flush it causes between the two pairs
            // of texts.
            EXPECT_TRUE(pixelNear(pixel(*c, 0, 39), transparent));
        }
        c->setFillColor(0x00ff00ff);
        c->fillText("EF", 2, 21);
        c->setGlobalAlpha(0.5f);
        c->fillText("GH", 34, 21);
        c->setGlobalAlpha(1);
        c->setFillColor(0xffffffff);
        c->fillRect(0, 0, 6, 6);
        return pixelsOf(*c);
    };
    const std::vector<uint8_t> oneFlush = draw(false);
    const std::vector<uint8_t> twoFlushes = draw(true);
    EXPECT_EQ(oneFlush, twoFlushes);
    // Each text in its own colour, in its own quarter.
    struct Quarter {
        int left, top;
        Pixel ink;
    } quarters[] = { { 0, 0, red }, { 32, 0, blue }, { 0, 20, green }, { 32, 20, { 0, 128, 0, 128 } } };
    // The 64 by 40 canvas is cut into quarters of 32 by 20, one text in each. Half alpha turns the
    // green of the last one into the premultiplied { 0, 128, 0, 128 }.
    for (const Quarter& quarter : quarters) {
        SCOPED_TRACE(testing::Message() << "quarter at " << quarter.left << "," << quarter.top);
        int inked = 0;
        for (int y = quarter.top; y < quarter.top + 20; ++y)
            for (int x = quarter.left; x < quarter.left + 32; ++x)
                inked += pixelNear(pixelAt(twoFlushes, 64, x, y), quarter.ink, 3);
        EXPECT_GT(inked, 10);
    }
    EXPECT_EQ(white, pixelAt(twoFlushes, 64, 3, 3)) << "the fill drawn last covers the text";
}

} // namespace
