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
    const int a = int(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);
    Pixel out { int(tint & 0xFF), int((tint >> 8) & 0xFF), int((tint >> 16) & 0xFF), a };
    if (a < 255)
        for (size_t c = 0; c < 3; ++c) {
            const int t = out[c] * a + 128;
            out[c] = (t + (t >> 8)) >> 8;
        }
    return out;
}

Pixel modulate(Pixel texture, Pixel color)
{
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
        DrawMatrix m { std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 50, 40 };
        frame([&] {
            DrawTarget& target = *renderer->currentTarget();
            target.matrix = m;
            target.tint = c.tint;
            target.alpha = c.alpha;
            renderer->commands().writeSetSmoothing(bitmap, false);
            renderer->pushQuad(c.rotated, c.sourceX, c.sourceY, c.sourceW, c.sourceH, c.destX, c.destY, c.destW,
                c.destH, texW, texH);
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
            const float lx = (d * (x - tx) - cc * (y - ty)) / det;
            const float ly = (-b * (x - tx) + a * (y - ty)) / det;
            if (lx < 0 || ly < 0 || lx >= c.sourceW || ly >= c.sourceH)
                return std::nullopt;
            if (!c.rotated)
                return std::array<int, 2> { int(c.sourceX + lx), int(c.sourceY + ly) };
            return std::array<int, 2> { int(c.sourceX + c.sourceH - ly), int(c.sourceY + lx) };
        };
        const Pixel color = vertexColor(c.tint, c.alpha);
        expectPixels(readBack(W, H), W, H, [&](float x, float y) -> std::optional<Pixel> {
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

} // namespace
