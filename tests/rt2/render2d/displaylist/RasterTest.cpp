// Text and graphics rasters on Mesa: shapes drawn through the renderer's 2D
// context at canvas scales 1, 1.5 and 0.5 against references computed here,
// the raster sizes the scale gives, gradients kept across redraws, text
// fields with their decorations, and the checks on script geometry.
#include "rt2/base/ScreenMetrics.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/FontTextMeasurer.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"
#include "tests/rt2/render2d/displaylist/RendererFixture.h"
#include "tests/support/LogCapture.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vorel::test {
namespace {

class RasterTest : public RendererFixture {
protected:
    void TearDown() override
    {
        ScreenMetrics::setCanvasScaleFactors(1, 1);
        while (!stage.children().empty())
            stage.removeChild(*stage.children().back());
        m_nodes.clear();
        // The glyph texture is process-wide and lives in this test's share
        // group: dropped here, as the runtime's reset does, for the next test.
        if (CanvasRenderingContext2D* context = renderer->get2dContext())
            context->makeCurrent();
        clearFontCaches();
        RendererFixture::TearDown();
    }

    template <typename Node> Node& add()
    {
        auto node = std::make_unique<Node>();
        Node& added = *node;
        stage.addChildAt(added, int32_t(stage.children().size()));
        m_nodes.push_back(std::move(node));
        return added;
    }
    std::vector<uint8_t> renderAndRead()
    {
        renderer->begin();
        renderer->clear();
        renderer->render(stage, {});
        renderer->finish();
        return readBack(screenWidth, screenHeight);
    }
    CanvasRenderingContext2D& context() { return *renderer->get2dContext(); }

    ContainerNode stage;
    std::vector<std::unique_ptr<DisplayNode>> m_nodes;
    // Text-field layout measures through the font system, as it does while
    // the display list lives (nrInit).
    FontTextMeasurer m_measurer;
    TextMeasurerScope m_measuring { &m_measurer };
};

// Inside, outside, or (nullopt) within `margin` of the edge, by signed distance.
std::optional<Pixel> byDistance(float distance, Pixel inside, float margin = 1.5f)
{
    if (distance < -margin)
        return inside;
    if (distance > margin)
        return Pixel { 0, 0, 0, 0 };
    return std::nullopt;
}

TEST_F(RasterTest, ShapesMatchTheirReferencesAtEachCanvasScale)
{
    const Pixel red { 255, 0, 0, 255 };
    for (float scale : { 1.0f, 1.5f }) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ScreenMetrics::setCanvasScaleFactors(scale, scale);
        {
            SCOPED_TRACE("circle");
            auto& circle = add<GraphicsNode>();
            circle.beginFill(0xFF0000, 1);
            circle.drawCircle(40, 30, 20);
            expectPixels(renderAndRead(), screenWidth, screenHeight,
                [&](float x, float y) { return byDistance(std::hypot(x - 40, y - 30) - 20, red); });
            stage.removeChild(circle);
        }
        {
            SCOPED_TRACE("rounded rectangle");
            auto& rounded = add<GraphicsNode>();
            rounded.beginFill(0xFF0000, 1);
            rounded.drawRoundRect(10, 10, 60, 40, 20, 20);
            expectPixels(renderAndRead(), screenWidth, screenHeight, [&](float x, float y) {
                // Distance to a 60 x 40 box with corners of radius 10.
                const float qx = std::abs(x - 40) - 20;
                const float qy = std::abs(y - 30) - 10;
                const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                return byDistance(outside + std::min(std::max(qx, qy), 0.0f) - 10, red);
            });
            stage.removeChild(rounded);
        }
        {
            SCOPED_TRACE("gradient rectangle");
            auto& gradient = add<GraphicsNode>();
            // Red to blue from x 0 to x 64: the box maps (-1, 1) onto it.
            const uint32_t data[] = { std::bit_cast<uint32_t>(32.0f), 0, 0, std::bit_cast<uint32_t>(1.0f),
                std::bit_cast<uint32_t>(32.0f), std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(0.0f),
                0xFF0000FF, std::bit_cast<uint32_t>(1.0f), 0x0000FFFF };
            gradient.beginGradientFill(0, 2, data);
            gradient.drawRect(0, 0, 64, 20);
            expectPixels(
                renderAndRead(), screenWidth, screenHeight,
                [&](float x, float y) -> std::optional<Pixel> {
                    if (y > 19 || x > 63)
                        return y > 21 || x > 65 ? std::optional<Pixel>(Pixel { 0, 0, 0, 0 }) : std::nullopt;
                    const float t = x / 64;
                    return Pixel { int(std::lround(255 * (1 - t))), 0, int(std::lround(255 * t)), 255 };
                },
                8);
            stage.removeChild(gradient);
        }
    }
}

TEST_F(RasterTest, RasterSizeFollowsTheCanvasScale)
{
    struct Case {
        float scale;
        DisplayRect box;
        uint32_t width, height;
        float transformX, transformY;
    } cases[] = {
        { 1.5f, { 0, 0, 101, 40 }, 151, 60, 1.5f * 151 / 151.5f, 1.5f },
        { 1, { 0, 0, 101, 40 }, 101, 40, 1, 1 },
        { 0.5f, { 0, 0, 1, 1 }, 1, 1, 1, 1 }, // 1 x 0.5 < 1: rasterised at 1
        { 0.5f, { 3, 4, 10, 6 }, 5, 3, 0.5f, 0.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ": " << c.box.width << " x " << c.box.height);
        ScreenMetrics::setCanvasScaleFactors(c.scale, c.scale);
        GraphicsNode graphics;
        graphics.beginFill(0xFFFFFF, 1);
        graphics.drawRect(c.box.x, c.box.y, c.box.width, c.box.height);
        graphics.setBounds(c.box);
        ASSERT_TRUE(renderer->rasterGraphics(graphics));
        EXPECT_TRUE(graphics.raster());
        EXPECT_FALSE(graphics.pathsChanged());
        EXPECT_EQ(context().width(), c.width);
        EXPECT_EQ(context().height(), c.height);
        EXPECT_FLOAT_EQ(context().currentTransform()[0], c.transformX);
        EXPECT_FLOAT_EQ(context().currentTransform()[3], c.transformY);
    }
}

TEST_F(RasterTest, ScriptGeometryIsClampedOrRefused)
{
    GraphicsNode graphics;
    graphics.beginFill(0xFFFFFF, 1);
    graphics.drawRect(0, 0, 10, 10);
    ASSERT_TRUE(renderer->rasterGraphics(graphics));
    WebGLTexture* raster = graphics.raster().get();
    ASSERT_TRUE(raster);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const DisplayRect& box : { DisplayRect { 0, 0, 0, 10 }, DisplayRect { 0, 0, nan, 10 },
             DisplayRect { 0, 0, inf, 10 }, DisplayRect { inf, 0, 10, 10 }, DisplayRect { 0, 0, 10, -1 } }) {
        SCOPED_TRACE(testing::Message() << box.x << " " << box.width << " " << box.height);
        graphics.setBounds(box);
        EXPECT_FALSE(renderer->rasterGraphics(graphics));
        EXPECT_EQ(graphics.raster().get(), raster) << "the old raster stays";
    }

    // A box past the limit is rasterised at the limit, its box fitted into it.
    graphics.setBounds({ 0, 0, 1e9f, 10 });
    ASSERT_TRUE(renderer->rasterGraphics(graphics));
    EXPECT_EQ(int32_t(context().width()), context().maxSize());
    EXPECT_FLOAT_EQ(context().currentTransform()[0], float(context().maxSize()) / 1e9f);
    EXPECT_EQ(graphics.raster().get(), raster) << "the raster's texture is reused";
}

TEST_F(RasterTest, BadPathRecordsEndTheirPathWithAnError)
{
    LogCapture log;
    GraphicsNode graphics;
    graphics.beginFill(0xFFFFFF, 1);
    graphics.drawRect(0, 0, 10, 10);
    auto& path = const_cast<GraphicsPath&>(*graphics.paths().front());
    const std::vector<float> good = path.commands;
    const std::vector<std::vector<float>> bad {
        { 1, 0 }, // a move cut short
        { 4, 0, 0, 1, 1, 2 }, // a cubic curve cut short
        { 9, 0, 0 }, // no such record
        { std::numeric_limits<float>::quiet_NaN(), 0, 0 },
    };
    for (const std::vector<float>& tail : bad) {
        SCOPED_TRACE(testing::Message() << "record type " << tail[0]);
        path.commands = good;
        path.commands.insert(path.commands.end(), tail.begin(), tail.end());
        log.take();
        updatePath(context(), path);
        EXPECT_NE(log.take().find("updatePath graphic PathCommand error"), std::string::npos);
    }
    path.commands = good;
    updatePath(context(), path);
    EXPECT_EQ(log.take().find("PathCommand error"), std::string::npos);
}

TEST_F(RasterTest, GradientStaysWhenMoreIsDrawn)
{
    auto& graphics = add<GraphicsNode>();
    const uint32_t data[] = { std::bit_cast<uint32_t>(20.0f), 0, 0, std::bit_cast<uint32_t>(1.0f),
        std::bit_cast<uint32_t>(20.0f), 0, 0, 0x00FF00FF, std::bit_cast<uint32_t>(1.0f), 0x0000FFFF };
    graphics.beginGradientFill(0, 2, data);
    graphics.drawRect(0, 0, 40, 10);
    const std::vector<uint8_t> first = renderAndRead();
    graphics.endFill();
    graphics.beginFill(0xFF0000, 1);
    graphics.drawRect(50, 0, 10, 10);
    const std::vector<uint8_t> second = renderAndRead();
    for (int x : { 2, 20, 37 }) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        const Pixel before = at(first, screenWidth, x, 5);
        const Pixel after = at(second, screenWidth, x, 5);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(after[c], before[c], 2);
    }
    EXPECT_GT(at(second, screenWidth, 2, 5)[1], 200) << "green at the left";
    EXPECT_GT(at(second, screenWidth, 37, 5)[2], 200) << "blue at the right";
    EXPECT_EQ(at(second, screenWidth, 55, 5), (Pixel { 255, 0, 0, 255 }));
}

// The box of pixels whose colour differs from `background` by more than 64,
// the field's two outer rows and columns (decoration edges) left out.
struct Ink {
    int left { 1 << 20 }, top { 1 << 20 }, right { -1 }, bottom { -1 };
    bool empty() const { return right < left; }
};
Ink inkBox(const std::vector<uint8_t>& pixels, int stride, int w, int h, Pixel background)
{
    Ink ink;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const size_t o = (size_t(y) * size_t(stride) + size_t(x)) * 4;
            int difference = 0;
            for (size_t c = 0; c < 4; ++c)
                difference = std::max(difference, std::abs(int(pixels[o + c]) - background[c]));
            if (difference > 64) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    return ink;
}

TEST_F(RasterTest, TextFieldsDrawDecorationsUnderTheirText)
{
    auto& field = add<TextFieldNode>();
    field.setTextFieldWidth(90);
    field.setTextFieldHeight(40);
    // Named, not the default "Arial": what that resolves to depends on the
    // fonts a machine happens to have.
    field.setFontFamily("DejaVu Sans");
    field.setFontSize(20);
    field.setTextColor(0xFFFFFF);
    field.setBackground(true);
    field.setBackgroundColor(0x0000FF);
    field.setText("Hi");
    std::vector<uint8_t> pixels = renderAndRead();
    EXPECT_EQ(at(pixels, screenWidth, 88, 38), (Pixel { 0, 0, 255, 255 })) << "background";
    EXPECT_EQ(at(pixels, screenWidth, 92, 20), (Pixel { 0, 0, 0, 0 })) << "outside the field";
    Ink ink = inkBox(pixels, screenWidth, 90, 40, { 0, 0, 255, 255 });
    ASSERT_FALSE(ink.empty());
    // Left-aligned, vertically at the top: the glyphs of a 20-pixel DejaVu
    // Sans "Hi" start near the left edge and stay within the first line.
    EXPECT_LE(ink.left, 4);
    EXPECT_LE(ink.bottom, 22);
    EXPECT_LT(ink.right, 40);

    struct Align {
        int32_t horizontal, vertical;
    } aligns[] = { { 1, 0 }, { 2, 0 }, { 0, 1 }, { 0, 2 } };
    for (const Align& a : aligns) {
        SCOPED_TRACE(testing::Message() << "align " << a.horizontal << ", " << a.vertical);
        field.setTextAlign(a.horizontal);
        field.setVerticalAlign(a.vertical);
        pixels = renderAndRead();
        const Ink moved = inkBox(pixels, screenWidth, 90, 40, { 0, 0, 255, 255 });
        ASSERT_FALSE(moved.empty());
        const int width = ink.right - ink.left;
        const int height = ink.bottom - ink.top;
        EXPECT_NEAR(moved.right - moved.left, width, 1);
        EXPECT_NEAR(moved.bottom - moved.top, height, 1);
        // 1 is the far side (right, bottom), 2 the middle.
        if (a.horizontal == 2) {
            EXPECT_NEAR((moved.left + moved.right) / 2, 45, 3) << "centred";
        }
        if (a.horizontal == 1) {
            EXPECT_GE(moved.right, 84) << "right";
        }
        if (a.vertical == 2) {
            EXPECT_NEAR((moved.top + moved.bottom) / 2, 20, 4) << "middle";
        }
        if (a.vertical == 1) {
            EXPECT_GE(moved.bottom, 34) << "bottom";
        }
    }

    field.setTextAlign(0);
    field.setVerticalAlign(0);
    field.setBorder(true);
    field.setBorderColor(0xFF0000);
    field.setStroke(2);
    field.setStrokeColor(0x00FF00);
    pixels = renderAndRead();
    // The one-pixel border straddles the field's edge: half of it covers column 0.
    const Pixel edge = at(pixels, screenWidth, 0, 20);
    EXPECT_NEAR(edge[0], 128, 8) << "border on the left edge";
    EXPECT_EQ(edge[1], 0);
    EXPECT_EQ(at(pixels, screenWidth, 5, 20)[0], 0) << "no border inside";
    bool green = false;
    for (int y = 0; y < 30 && !green; ++y)
        for (int x = 0; x < 40 && !green; ++x) {
            const Pixel p = at(pixels, screenWidth, x, y);
            green = p[1] > 200 && p[0] < 60 && p[2] < 60;
        }
    EXPECT_TRUE(green) << "the stroke is drawn around the glyphs";
}

TEST_F(RasterTest, UnderlinedRunGetsALineUnderIt)
{
    auto& field = add<TextFieldNode>();
    field.setTextFieldWidth(96);
    field.setTextFieldHeight(40);
    TextFlowElement run;
    run.styled = true;
    run.textColor = 0xFFFF00;
    run.size = 16;
    run.underline = true;
    run.text = "Hi there all";
    field.setTextFlow({ run });
    const std::vector<uint8_t> pixels = renderAndRead();
    // Glyph rows break at the spaces; only the underline runs on for most of the text.
    int longest = 0;
    int underlineRow = -1;
    for (int y = 0; y < 40; ++y) {
        int length = 0;
        for (int x = 0; x < 96; ++x) {
            const Pixel p = at(pixels, screenWidth, x, y);
            length = p[0] > 200 && p[1] > 200 && p[2] < 80 ? length + 1 : 0;
            if (length > longest) {
                longest = length;
                underlineRow = y;
            }
        }
    }
    EXPECT_GT(longest, 60) << "a yellow line under the run";
    EXPECT_GT(underlineRow, 10) << "below the glyphs' middle";
}

TEST_F(RasterTest, TextFieldRasterisedOnlyWhenChanged)
{
    auto& field = add<TextFieldNode>();
    field.setTextFieldWidth(60);
    field.setTextFieldHeight(20);
    field.setText("one");
    renderAndRead();
    ASSERT_TRUE(field.raster());
    EXPECT_EQ(field.rasterDirty(), 0u);
    const uint32_t fieldWidth = context().width();
    WebGLTexture* raster = field.raster().get();
    // The context is left at the field's size; a graphics raster changes it,
    // and an unchanged field does not bring it back.
    GraphicsNode other;
    other.beginFill(0xFFFFFF, 1);
    other.drawRect(0, 0, 7, 3);
    ASSERT_TRUE(renderer->rasterGraphics(other));
    renderAndRead();
    EXPECT_EQ(context().width(), 7u);
    field.setText("two");
    renderAndRead();
    EXPECT_EQ(context().width(), fieldWidth);
    EXPECT_EQ(field.raster().get(), raster) << "reused";
}

TEST_F(RasterTest, FieldWiderThanTheLimitIsStretchedBack)
{
    const int32_t maxSize = context().maxSize();
    auto& field = add<TextFieldNode>();
    field.setTextFieldWidth(float(maxSize) * 2);
    field.setTextFieldHeight(20);
    field.setBackground(true);
    field.setBackgroundColor(0x00FF00);
    field.setText("wide");
    const std::vector<uint8_t> pixels = renderAndRead();
    EXPECT_LE(int32_t(context().width()), maxSize);
    EXPECT_EQ(at(pixels, screenWidth, 99, 10), (Pixel { 0, 255, 0, 255 })) << "the background fills the screen width";
    EXPECT_EQ(at(pixels, screenWidth, 50, 30), (Pixel { 0, 0, 0, 0 }));
}

TEST_F(RasterTest, FieldNeverSetDrawsNothing)
{
    auto& field = add<TextFieldNode>();
    renderer->begin();
    renderer->render(stage, {});
    bool drawText = false;
    const uint32_t* words = renderer->commands().words();
    for (int32_t pos = 1; pos < renderer->commands().writePos(); pos += int32_t(renderCommandWords(words[pos])))
        drawText |= words[pos] == uint32_t(RenderCommand::DrawText);
    renderer->finish();
    EXPECT_FALSE(drawText);
    EXPECT_FALSE(field.raster());
}

} // namespace
} // namespace vorel::test
