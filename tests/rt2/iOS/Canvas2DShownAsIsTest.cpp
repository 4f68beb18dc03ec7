// A 2D main canvas that covers the screen is shown as it is: the screen takes
// the canvas's texture without drawing it into its own buffer, and the canvas
// draws the next frame into another texture. Its content must come back into
// that one unless the next frame starts by covering the whole canvas, so each
// case below draws three frames, yellow, red and then its own, and checks the
// third against red: yellow or black would be content lost or taken from the
// frame before last.
#include "Canvas2DRuntime.h"

#include "rt2/graphics/GLContext.h"

#include <functional>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel blue { 0, 0, 255, 255 };
constexpr Pixel transparent { 0, 0, 0, 0 };

class Canvas2DShownAsIs : public Canvas2DRuntimeTest {
protected:
    void SetUp() override
    {
        Canvas2DRuntimeTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_canvas = makeCanvas("c", m_drawable.width(), m_drawable.height(), true);
        ASSERT_TRUE(m_canvas);
    }
    // One frame as the player runs it: the screen cleared after a present,
    // the script's drawing, then the main canvas presented and swapped.
    void frame(const std::function<void()>& draw)
    {
        m_services->beginScreenFrame(*m_context, true);
        draw();
        m_context->presentMainCanvas();
        m_context->glContext->swapBuffers();
    }
    void frame(const std::string& script)
    {
        frame([&] { eval(script); });
    }
    void yellowThenRed()
    {
        frame("c.nativeSetFillStyle(0xffff00ff); c.fillRect(0, 0, 64, 64);");
        frame("c.nativeSetFillStyle(0xff0000ff); c.fillRect(0, 0, 64, 64);");
        ASSERT_TRUE(m_context->glContext->wasLastFrameShownAsIs()) << "the canvas covers the screen";
        ASSERT_TRUE(pixelNear(screenPixel(40, 40), red));
    }

    CanvasRenderingContext2D* m_canvas { nullptr };
};

} // namespace

TEST_F(Canvas2DShownAsIs, FramesThatDrawPartOfTheCanvasKeepTheRest)
{
    yellowThenRed();
    frame("c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 16, 16);");
    EXPECT_TRUE(m_context->glContext->wasLastFrameShownAsIs());
    EXPECT_TRUE(pixelNear(screenPixel(4, 4), blue));
    EXPECT_TRUE(pixelNear(screenPixel(40, 40), red)) << "the red frame came back under the blue square";

    // A frame that draws nothing shows the same content again, and reading
    // the canvas before anything is drawn reads that content.
    frame("");
    EXPECT_TRUE(m_context->glContext->wasLastFrameShownAsIs());
    EXPECT_TRUE(pixelNear(screenPixel(4, 4), blue));
    EXPECT_TRUE(pixelNear(screenPixel(40, 40), red));
    EXPECT_TRUE(pixelNear(pixel(*m_canvas, 40, 40), red));
    EXPECT_TRUE(pixelNear(pixel(*m_canvas, 4, 4), blue));
    frame("c.nativeSetFillStyle(0x00ff00ff); c.fillRect(48, 48, 16, 16);");
    EXPECT_TRUE(pixelNear(screenPixel(4, 4), blue));
    EXPECT_TRUE(pixelNear(screenPixel(56, 56), { 0, 255, 0, 255 }));
    EXPECT_TRUE(pixelNear(screenPixel(40, 40), red));

    // Presented once more with nothing new (as a stop does): the same frame,
    // not the screen's own buffer, which the canvas no longer draws into.
    const uint64_t presented = m_drawable.presentedFrameCount();
    m_context->glContext->swapBuffers();
    EXPECT_EQ(presented + 1, m_drawable.presentedFrameCount());
    EXPECT_TRUE(pixelNear(screenPixel(56, 56), { 0, 255, 0, 255 }));
    EXPECT_TRUE(pixelNear(screenPixel(40, 40), red));
}

// A fill over the whole canvas that leaves something of what was under it
// does not drop the content: the clip, the colour's or the global alpha, or
// the composite operation let it through.
TEST_F(Canvas2DShownAsIs, AFullFillThatLetsTheContentThroughKeepsIt)
{
    struct Case {
        const char* name;
        const char* script;
        Pixel expected; // at (x, y), outside what the script fills or where it lets the content through
        int x { 40 };
        int y { 40 };
    };
    const Case cases[] = {
        { "clipped",
            "c.save(); c.beginPath(); c.rect(0, 0, 16, 16); c.clip();"
            "c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 64, 64); c.restore();",
            red },
        { "translucent colour", "c.nativeSetFillStyle(0x0000ff80); c.fillRect(0, 0, 64, 64);", { 127, 0, 128, 255 } },
        { "global alpha",
            "c.nativeSetGlobalAlpha(0.5); c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 64, 64);"
            "c.nativeSetGlobalAlpha(1);",
            { 127, 0, 128, 255 } },
        { "destination-over",
            "c.nativeSetComposite(5); c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 64, 64);"
            "c.nativeSetComposite(1);",
            red },
        { "short of the edge", "c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 64, 48);", red, 40, 56 },
        { "rotated",
            "c.save(); c.translate(32, 32); c.rotate(0.1); c.nativeSetFillStyle(0x0000ffff);"
            "c.fillRect(-20, -20, 40, 40); c.restore();",
            red, 62, 62 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yellowThenRed();
        frame(c.script);
        EXPECT_TRUE(pixelNear(screenPixel(c.x, c.y), c.expected, 4));
        if (std::string(c.name) == "clipped") {
            EXPECT_TRUE(pixelNear(screenPixel(4, 4), blue));
        }
    }
}

// Fills and clears over the whole canvas replace it exactly, to the edges.
TEST_F(Canvas2DShownAsIs, AFrameThatStartsByCoveringTheCanvasReplacesIt)
{
    yellowThenRed();
    frame("c.nativeSetFillStyle(0x0000ffff); c.fillRect(-10, -10, 100, 100);"
          "c.nativeSetFillStyle(0x00ff00ff); c.fillRect(0, 0, 8, 8);");
    EXPECT_TRUE(m_context->glContext->wasLastFrameShownAsIs());
    for (auto [x, y] : { std::pair { 63, 63 }, { 0, 63 }, { 63, 0 }, { 40, 40 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(blue, screenPixel(x, y));
    }
    EXPECT_TRUE(pixelNear(screenPixel(2, 2), { 0, 255, 0, 255 }));

    frame("c.clearRect(0, 0, 64, 64); c.nativeSetFillStyle(0xff0000ff); c.fillRect(0, 0, 8, 8);");
    EXPECT_EQ(transparent, screenPixel(40, 40));
    EXPECT_EQ(transparent, screenPixel(63, 63));
    EXPECT_TRUE(pixelNear(screenPixel(2, 2), red));
}

// The 2D context is left unfinished when the screen takes its texture: what
// reads the frame must wait for the drawing, however long it takes.
TEST_F(Canvas2DShownAsIs, TheFrameIsReadWhenItsDrawingIsDone)
{
    yellowThenRed();
    frame("for (var i = 0; i < 400; ++i) { c.nativeSetFillStyle(i % 2 ? 0x00ff0080 : 0x0000ff80);"
          "c.fillRect(-1, -1, 66, 66); } c.nativeSetFillStyle(0xffffffff); c.fillRect(60, 60, 4, 4);");
    EXPECT_TRUE(pixelNear(screenPixel(62, 62), { 255, 255, 255, 255 }));
    EXPECT_TRUE(pixelNear(screenPixel(20, 20), { 0, 170, 85, 255 }, 6));
}

// A canvas that does not cover the screen is drawn into the screen's buffer
// as before, and the screen is cleared around it.
TEST_F(Canvas2DShownAsIs, ACanvasSmallerThanTheScreenIsDrawnIntoIt)
{
    yellowThenRed();
    eval("cCanvas.width = 32; cCanvas.height = 32;");
    frame("c.nativeSetFillStyle(0x0000ffff); c.fillRect(0, 0, 32, 32);");
    EXPECT_FALSE(m_context->glContext->wasLastFrameShownAsIs());
    EXPECT_TRUE(pixelNear(screenPixel(40, 40), blue)) << "scaled over the screen";
}

namespace {

// An 800 x 600 main canvas on a screen of its size, and two other canvases,
// green all over: a small square one and a wide short one, wider than the
// main canvas.
class Canvas2DShownAsIsBesideAnother : public Canvas2DShownAsIs {
protected:
    enum class Reader { GetImageData, ToDataURL, WebGLTexImage2D, DrawImage };
    // When, in the third frame, the other canvas is read: before or after the
    // main canvas draws its red square, or in a frame where it draws nothing.
    enum class When { Before, After, Alone };

    void SetUp() override
    {
        m_drawable.setSize(800, 600);
        Canvas2DShownAsIs::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (auto [name, width, height] : { std::tuple { "small", 16, 16 }, { "wide", 1000, 100 } }) {
            ASSERT_TRUE(makeCanvas(name, width, height));
            eval(std::string(name) + ".nativeSetFillStyle(0x00ff00ff);" + name + ".fillRect(0, 0, "
                + std::to_string(width) + ", " + std::to_string(height) + ");");
        }
    }
    void read(Reader reader, const std::string& other)
    {
        switch (reader) {
        case Reader::GetImageData:
            eval(other + ".nativeGetImageData(0, 0, 1, 1, new Uint8Array(4));");
            break;
        case Reader::ToDataURL:
            EXPECT_FALSE(nativeOfScript<CanvasRenderingContext2D>(other)->toDataURL().empty());
            break;
        case Reader::WebGLTexImage2D:
            m_context->runtimeMode = 1;
            eval("if (!this.gl) { var webgl = vorel_native.createCanvas(false); webgl.width = 4; webgl.height = 4;"
                 "var gl = vorel_native.getContext(webgl, 1, 1); gl.bindTexture(0x0DE1, gl.createTexture()); }"
                 "gl.texImage2D_canvas(0x0DE1, 0, 0x1908, 0x1908, 0x1401, "
                + other + "Canvas);");
            break;
        case Reader::DrawImage:
            eval("c.nativeDrawCanvas(" + other + "Canvas, 0, 520);");
            break;
        }
    }
};

constexpr Pixel grey { 40, 40, 40, 255 };
constexpr Pixel white { 240, 240, 240, 255 };
constexpr Pixel green { 0, 255, 0, 255 };

} // namespace

// Frame 1 paints the main canvas grey, frame 2 a white square on it; frame 3
// reads or draws the other canvas and paints a red square elsewhere (or
// nothing); frame 4 paints a blue square. Each frame keeps what the frames
// before drew, as in a browser: the white square above all, which lies
// outside both other canvases' sizes (16 x 16, and the top 100 rows).
TEST_F(Canvas2DShownAsIsBesideAnother, ReadingAnotherCanvasKeepsTheMainCanvasWhole)
{
    struct Case {
        const char* other;
        Reader reader;
        When when;
    };
    const Case cases[] = {
        { "small", Reader::GetImageData, When::Before },
        { "small", Reader::GetImageData, When::After },
        { "small", Reader::GetImageData, When::Alone },
        { "small", Reader::WebGLTexImage2D, When::Before },
        { "small", Reader::DrawImage, When::After },
        { "wide", Reader::GetImageData, When::Before },
        { "wide", Reader::ToDataURL, When::After },
        { "wide", Reader::ToDataURL, When::Alone },
        { "wide", Reader::WebGLTexImage2D, When::Alone },
        { "wide", Reader::DrawImage, When::Before },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other << ", reader " << int(c.reader) << ", when " << int(c.when));
        frame("c.nativeSetFillStyle(0x282828ff); c.fillRect(0, 0, 800, 600);");
        frame("c.nativeSetFillStyle(0xf0f0f0ff); c.fillRect(300, 300, 100, 100);");
        ASSERT_TRUE(m_context->glContext->wasLastFrameShownAsIs()) << "the canvas covers the screen";
        frame([&] {
            if (c.when != When::After)
                read(c.reader, c.other);
            if (c.when != When::Alone)
                eval("c.nativeSetFillStyle(0xff0000ff); c.fillRect(600, 100, 50, 50);");
            if (c.when == When::After)
                read(c.reader, c.other);
        });
        const Pixel square = c.when == When::Alone ? grey : red;
        EXPECT_TRUE(pixelNear(screenPixel(350, 350), white));
        EXPECT_TRUE(pixelNear(screenPixel(100, 300), grey));
        EXPECT_TRUE(pixelNear(screenPixel(625, 125), square));
        if (c.reader == Reader::DrawImage) {
            EXPECT_TRUE(pixelNear(screenPixel(8, 528), green));
        }

        frame("c.nativeSetFillStyle(0x0000ffff); c.fillRect(50, 400, 20, 20);");
        EXPECT_TRUE(m_context->glContext->wasLastFrameShownAsIs());
        EXPECT_TRUE(pixelNear(screenPixel(60, 410), blue));
        EXPECT_TRUE(pixelNear(screenPixel(350, 350), white));
        EXPECT_TRUE(pixelNear(screenPixel(700, 500), grey));
        EXPECT_TRUE(pixelNear(screenPixel(625, 125), square));
        EXPECT_TRUE(pixelNear(pixel(*m_canvas, 350, 350), white));
        EXPECT_TRUE(pixelNear(pixel(*m_canvas, 100, 300), grey));
        EXPECT_TRUE(pixelNear(pixel(*m_canvas, 625, 125), square));
    }
}
