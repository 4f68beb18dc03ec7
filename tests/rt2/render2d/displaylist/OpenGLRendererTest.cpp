// The display-list renderer on Mesa: frames recorded with pushQuad, pushMesh
// and the command writers, executed, read back and compared with references
// computed here from the geometry, the blend table and the shaders' formulas.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/graphics/GLStateCache.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "tests/support/LogCapture.h"

#include <bit>
#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr float pi = 3.14159265358979323846f;
constexpr int W = 100; // the fixture's screen
constexpr int H = 80;

// A texture of distinct straight colours, one alpha below 255.
constexpr int texW = 4;
constexpr int texH = 2;
const std::vector<uint8_t> texels = {
    255, 0, 0, 255, /**/ 0, 255, 0, 255, /**/ 0, 0, 255, 255, /**/ 255, 255, 0, 255, //
    0, 255, 255, 255, /**/ 255, 0, 255, 128, /**/ 255, 255, 255, 255, /**/ 40, 80, 120, 255, //
};

Pixel texel(int x, int y)
{
    const size_t i = size_t(y * texW + x) * 4;
    return { texels[i], texels[i + 1], texels[i + 2], texels[i + 3] };
}

// The vertex colour pushQuad makes of a tint (red in the low byte) and alpha.
Pixel vertexColor(uint32_t tint, float alpha)
{
    // Rounds to the nearest step after clamping, so an alpha of 0.5 becomes 128.
    const int a = int(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);
    Pixel out { int(tint & 0xFF), int((tint >> 8) & 0xFF), int((tint >> 16) & 0xFF), a };
    if (a < 255)
        for (size_t c = 0; c < 3; ++c) {
            // Multiplies by alpha and divides by 255 with rounding, in integers only. For tint
            // 0x4080FF at alpha 128, red 255 gives 128 and green 128 gives 64. An alpha of 255
            // would change nothing and is skipped.
            const int t = out[c] * a + 128;
            out[c] = (t + (t >> 8)) >> 8;
        }
    return out;
}

Pixel modulate(Pixel texture, Pixel color)
{
    // Both inputs are premultiplied, so the plain product of each channel is premultiplied as well
    // and needs no further step for alpha.
    Pixel out;
    for (size_t c = 0; c < 4; ++c)
        out[c] = int(std::lround(texture[c] * color[c] / 255.0));
    return out;
}

class OpenGLRendererTest : public RendererFixture { };

TEST_F(OpenGLRendererTest, QuadsAreTransformedTintedAndFaded)
{
    struct Case {
        const char* name;
        float angle; // degrees, about (50, 40)
        bool rotated; // the region is stored turned
        float sourceX, sourceY, sourceW, sourceH;
        float destX, destY, destW, destH;
        uint32_t tint;
        float alpha;
    };
    const Case cases[] = {
        { "plain", 0, false, 0, 0, 4, 2, -40, -30, 80, 40, 0xFFFFFF, 1 },
        { "turned 30 degrees, tinted, faded", 30, false, 0, 0, 4, 2, -30, -15, 60, 30, 0x4080FF, 0.5f },
        { "sub-region scaled", -90, false, 1, 0, 2, 2, -20, -20, 40, 40, 0xFFFFFF, 0.8f },
        { "region stored turned", 0, true, 1, 0, 2, 1, -30, -15, 40, 60, 0x00FFFF, 1 },
    };
    const uint32_t bitmap = addImage(texels, texW, texH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float radians = c.angle * pi / 180;
        // The destination rectangles are given around the origin, so the translation (50, 40) is
        // also the point the quad turns about.
        DrawMatrix m { std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 50, 40 };
        frame([&] {
            DrawTarget& target = *renderer->currentTarget();
            // Matrix, tint and alpha are not arguments of pushQuad; it takes them from the current
            // target, so they are set before the call.
            target.matrix = m;
            target.tint = c.tint;
            target.alpha = c.alpha;
            // Without smoothing each pixel shows exactly one texel, which is what the reference
            // computes; filtering would mix neighbours across the whole enlarged quad.
            renderer->commands().writeSetSmoothing(bitmap, false);
            renderer->pushQuad(
                c.rotated, c.sourceX, c.sourceY, c.sourceW, c.sourceH, c.destX, c.destY, c.destW, c.destH, texW, texH);
            renderer->commands().writeDraw(bitmap, 0, 2);
        });
        *renderer->currentTarget() = DrawTarget {};

        // Local source coordinates of a screen point, through the inverse of
        // the quad's matrix (destination offset and scale folded in).
        const float a = m.a * c.destW / c.sourceW, b = m.b * c.destW / c.sourceW;
        const float cc = m.c * c.destH / c.sourceH, d = m.d * c.destH / c.sourceH;
        const float tx = m.tx + m.a * c.destX + m.c * c.destY, ty = m.ty + m.b * c.destX + m.d * c.destY;
        const float det = a * d - b * cc;
        auto texelAt = [&](float x, float y) -> std::optional<std::array<int, 2>> {
            // In the plain case a texel is 20 pixels wide and high and the quad starts at (10,
            // 10). The screen point (35, 15) gives lx = 25 / 20 = 1.25 and ly = 5 / 20 = 0.25,
            // hence texel (1, 0).
            const float lx = (d * (x - tx) - cc * (y - ty)) / det;
            const float ly = (-b * (x - tx) + a * (y - ty)) / det;
            if (lx < 0 || ly < 0 || lx >= c.sourceW || ly >= c.sourceH)
                return std::nullopt;
            if (!c.rotated)
                return std::array<int, 2> { int(c.sourceX + lx), int(c.sourceY + ly) };
            // In a turned region the quad's x runs down the stored image and its y runs from right
            // to left. With source (1, 0, 2, 1), lx = 1.5 and ly = 0.25 give column int(1 + 1 -
            // 0.25) = 1 and row 1.
            return std::array<int, 2> { int(c.sourceX + c.sourceH - ly), int(c.sourceY + lx) };
        };
        const Pixel color = vertexColor(c.tint, c.alpha);
        expectPixels(readBack(W, H), W, H, [&](float x, float y) -> std::optional<Pixel> {
            // The centre's texel is compared with those at four diagonal offsets. A point outside
            // the quad has no texel, so this finds the outline as well as the borders between
            // texels, where rasterising may go either way.
            const auto centre = texelAt(x, y);
            for (const float dx : { -0.75f, 0.75f })
                for (const float dy : { -0.75f, 0.75f })
                    if (texelAt(x + dx, y + dy) != centre)
                        return std::nullopt; // an edge: skipped
            if (!centre)
                return Pixel { 0, 0, 0, 0 };
            return modulate(premultiplied(texel((*centre)[0], (*centre)[1])), color);
        });
    }
}

Pixel blendOver(Pixel source, Pixel destination, int mode)
{
    // (source factor, destination factor) of the blend table, on 0..255.
    auto factor = [](int which, Pixel s) {
        switch (which) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
            return 255 - s[3];
        default:
            return s[3];
        }
    };
    static constexpr int table[4][2] = { { 1, 2 }, { 1, 1 }, { 0, 2 }, { 0, 3 } };
    Pixel out;
    for (size_t c = 0; c < 4; ++c) {
        // With a source alpha of 160, a destination red of 40 becomes 40 * 95 / 255, about 15, in
        // mode 2 and 40 * 160 / 255, about 25, in mode 3.
        const int value = source[c] * factor(table[mode][0], source) + destination[c] * factor(table[mode][1], source);
        // Mode 1 can exceed the range: alpha 160 + 255 = 415 is held at 255, as in the
        // framebuffer.
        out[c] = std::min(255, int(std::lround(value / 255.0)));
    }
    return out;
}

TEST_F(OpenGLRendererTest, EachBlendModeOverAKnownDestination)
{
    const Pixel destination { 40, 120, 200, 255 };
    const Pixel source = premultiplied({ 200, 100, 50, 160 });
    const uint32_t below = addImage({ 40, 120, 200, 255 }, 1, 1);
    const uint32_t above = addImage({ 200, 100, 50, 160 }, 1, 1);
    struct Case {
        int32_t mode;
        int expectedMode; // 7 sets nothing: add stays
        GLenum src, dst;
    };
    const Case cases[] = {
        { 0, 0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA },
        { 1, 1, GL_ONE, GL_ONE },
        { 2, 2, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA },
        { 3, 3, GL_ZERO, GL_SRC_ALPHA },
        { 7, 1, GL_ONE, GL_ONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        frame([&] {
            // The blend mode outlives a frame, so the background quad first needs mode 0;
            // otherwise it would be drawn with the mode of the previous case.
            renderer->commands().writeSetBlend(0);
            quad(below, 0, 0, W, H, 1, 1);
            // For mode 7 the add mode is set first. It differs from the mode 0 used for the
            // background, so the result tells a mode that was kept from one that was reset.
            renderer->commands().writeSetBlend(c.mode == 7 ? 1 : c.mode);
            if (c.mode == 7)
                renderer->commands().writeSetBlend(7);
            quad(above, 20, 20, 40, 40, 1, 1);
        });
        EXPECT_EQ(renderer->blendSrc(), c.src);
        EXPECT_EQ(renderer->blendDst(), c.dst);
        expectPixels(readBack(W, H), W, H, [&](float x, float y) -> std::optional<Pixel> {
            // The edges lie on whole coordinates, between pixel centres, so no pixel has to be
            // skipped here.
            const bool inside = x > 20 && x < 60 && y > 20 && y < 60;
            return inside ? blendOver(source, destination, c.expectedMode) : destination;
        });
    }
    // The last case leaves the add mode set; one more frame puts mode 0 back.
    frame([&] { renderer->commands().writeSetBlend(0); });
}

TEST_F(OpenGLRendererTest, ScissorClipsToItsRectangleFromTheBottomEdge)
{
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    frame([&] {
        // x 10, rows 15 to 30 from the top: y is minus the bottom edge.
        renderer->commands().writeScissorOn(10, -30, 20, 15);
        // The quad covers the whole screen, so the scissor alone decides which pixels turn red.
        quad(red, 0, 0, W, H, 1, 1);
        renderer->commands().writeScissorOff();
    });
    expectPixels(readBack(W, H), W, H, [](float x, float y) -> std::optional<Pixel> {
        const bool inside = x > 10 && x < 30 && y > 15 && y < 30;
        return inside ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 0, 0 };
    });
}

// Masks in an offscreen target, which gets its stencil on first use: level 1
// inside A, level 2 where B overlaps A; popping B leaves level 1 in all of A.
TEST_F(OpenGLRendererTest, TwoStencilLevelsNestAndPop)
{
    constexpr int size = 32;
    RenderTarget target(*renderer->gl());
    const uint32_t green = addImage({ 0, 255, 0, 255 }, 1, 1);
    const uint32_t blue = addImage({ 0, 0, 255, 128 }, 1, 1);
    renderer->activeBuffer(int32_t(target.id()), size, size);
    ASSERT_FALSE(target.stencil());
    frame([&] {
        RenderCommandBuffer& commands = renderer->commands();
        // Target 0 stands for the buffer made active above, here the offscreen target and not the
        // screen; the stencil found on it after the frame confirms this.
        commands.writeBindTarget(0, size, size);
        commands.writeStencilOn();
        // A new stencil has undefined contents in OpenGL, and the levels are counted up from zero,
        // so it is cleared before the first mask.
        commands.writeClearBuffers(false, false, true);
        renderer->pushQuad(false, 0, 0, 1, 1, 4, 4, 16, 16, 1, 1); // A
        // The quad pushed just before is the mask's shape and gets no draw of its own. The
        // argument is the level already reached: 0 for A, then 1 for B inside it.
        commands.writePushMask(0);
        renderer->pushQuad(false, 0, 0, 1, 1, 12, 12, 16, 16, 1, 1); // B
        commands.writePushMask(1);
        // Green is sent over the whole target but passes only at level 2, the overlap from 12 to
        // 20 on both axes.
        quad(green, 0, 0, size, size, 1, 1);
        // Popping lowers the level under the quad pushed before it, so B's exact shape is needed
        // again; pixels left out would stay at level 2 and miss the blue.
        renderer->pushQuad(false, 0, 0, 1, 1, 12, 12, 16, 16, 1, 1); // B again
        commands.writePopMask(1);
        quad(blue, 0, 0, size, size, 1, 1);
        commands.writeStencilOff();
    });
    EXPECT_TRUE(target.stencil()) << "StencilOn made the target's stencil";
    const Pixel blueOnly = premultiplied({ 0, 0, 255, 128 });
    // Blue over green gives green 255 * 127 / 255 = 127, blue 128 and alpha 255. As blue is
    // translucent, green drawn outside the overlap would show through.
    const Pixel blueOverGreen = blendOver(blueOnly, { 0, 255, 0, 255 }, 0);
    expectPixels(readBack(size, size), size, size, [&](float x, float y) -> std::optional<Pixel> {
        const bool inA = x > 4 && x < 20 && y > 4 && y < 20;
        const bool inB = x > 12 && x < 28 && y > 12 && y < 28;
        if (!inA)
            return Pixel { 0, 0, 0, 0 };
        return inB ? blueOverGreen : blueOnly;
    });
    // Makes the screen the active buffer again before the local target is destroyed.
    renderer->activeBuffer(0, 0, 0);
}

// A target drawn into, then drawn back onto the screen with the vertical flip
// the traversal gives it.
TEST_F(OpenGLRendererTest, RenderTargetIsDrawnBack)
{
    constexpr int size = 16;
    RenderTarget target(*renderer->gl());
    target.resize(size, size);
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    const uint32_t blue = addImage({ 0, 0, 255, 255 }, 1, 1);
    frame([&] {
        RenderCommandBuffer& commands = renderer->commands();
        commands.writeBindTarget(target.id(), size, size);
        commands.writeClearBuffers(true, false, false);
        quad(red, 0, 0, size, size / 2, 1, 1);
        quad(blue, 0, size / 2, size, size / 2, 1, 1);
        commands.writeBindTarget(0, 0, 0);
        // Screen y is 32 - y, so the quad's top edge lands at 32 and its bottom edge at 0. With
        // this flip the red half, drawn at the top of the target, is at the top on the screen too.
        renderer->currentTarget()->matrix = { 1, 0, 0, -1, 0, 2 * size };
        renderer->pushQuad(false, 0, 0, size, size, 10, 0, 2 * size, 2 * size, size, size);
        commands.writeDrawRenderTarget(target.id(), 2);
    });
    renderer->currentTarget()->matrix = {};
    expectPixels(readBack(W, H), W, H, [&](float x, float y) -> std::optional<Pixel> {
        if (x < 10 || x > 42 || y > 32)
            return Pixel { 0, 0, 0, 0 };
        // The target is drawn at twice its size with filtering, so red and blue mix around y = 16.
        // The points outside the quad were settled above, which leaves only a band of one pixel
        // inside its edges to skip.
        if (x < 11 || x > 41 || std::abs(y - 16) < 1.5f || y > 31)
            return std::nullopt; // edges and the filtered seam
        return y < 16 ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 255, 255 };
    });
}

} // namespace
