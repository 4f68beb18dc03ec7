// The renderer on Mesa: a 64 x 64 target on the shared 2D context, drawn and
// read back, against references computed here from the geometry and from the
// gradient and blend formulas.
#include "RecordingVectorBackend.h"
#include "VectorCanvasTarget.h"

#include "rt2/render2d/GradientBake.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/VectorGLBackend.h"
#include "tests/rt2/graphics/ImageFixtures.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace {

// Side of the square target in pixels. Several cases write 64 out in their gradient headers and
// formulas, so changing this constant alone would make them disagree with what is drawn.
constexpr int size = 64;
constexpr float pi = 3.14159265358979323846f;
using Pixel = std::array<int, 4>;

// Fixture with a fresh context and target for each test. A test records a scene through draw(),
// which leaves the pixels read back, then asks target->pixel() about single points or
// expectPixels() about the whole target. Nothing in between clears, so a test that draws several
// cases clears the target itself.
class VectorGLTest : public ScreenContextFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it provides m_screen, which the next line makes the context
        // from.
        ScreenContextFixture::SetUp();
        // Alpha is asked for because the tests read it back and expect transparent pixels. Stencil
        // is needed by fills that are not convex, which are stencilled before they are covered.
        m_shared = Shared2dContext::create(GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil));
        ASSERT_TRUE(m_shared);
        target = std::make_unique<VectorCanvasTarget>(*m_shared, size, size);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // target->renderer without checking it again.
        ASSERT_TRUE(target->renderer) << "the vector program did not build";
        target->clear(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // The target was built on *m_shared, so it goes first, then the context, then the screen
        // beneath both. TearDown also runs after a failed SetUp, and resetting a null pointer is
        // harmless then.
        target = nullptr;
        m_shared = {};
        ScreenContextFixture::TearDown();
    }

    // Records and draws one frame, then copies the result back, which is what target->pixel() and
    // target->pixels() look at. What earlier frames left on the target stays under the new scene.
    void draw(const std::function<void(VectorRenderer&)>& scene)
    {
        target->frame(scene);
        target->readBack();
    }

    // Every pixel whose centre `reference` decides (nullopt: an edge pixel, skipped).
    void expectPixels(const std::function<std::optional<Pixel>(float x, float y)>& reference, int tolerance = 2)
    {
        // Counts all the mismatching pixels, although only the first five are printed, so that a
        // scene that is wholly wrong does not flood the log.
        int mismatches = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                // The reference is asked about pixel centres: pixel (8, 8) is decided by the point
                // (8.5, 8.5).
                const std::optional<Pixel> expected = reference(float(x) + 0.5f, float(y) + 0.5f);
                if (!expected)
                    continue;
                const Pixel got = target->pixel(x, y);
                bool same = true;
                for (int c = 0; c < 4; c++)
                    same &= std::abs(got[c] - (*expected)[c]) <= tolerance;
                // The count goes up only when the pixel differs, because && stops at the first
                // false operand. The sixth mismatch is therefore still counted but not reported.
                if (!same && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3] << ", expected " << (*expected)[0] << " " << (*expected)[1] << " "
                                  << (*expected)[2] << " " << (*expected)[3];
            }
        EXPECT_EQ(mismatches, 0);
    }

    // Packs a gradient as setFillPaint takes it here: the header floats, then two stops of eight
    // bytes, each an offset and a colour written as 0xRRGGBBAA. A header of four floats gives 16 +
    // 16 = 32 bytes.
    static std::vector<uint8_t> blackToWhite(std::vector<float> header)
    {
        const float offsets[2] = { 0, 1 };
        const uint32_t colors[2] = { 0x000000ff, 0xffffffff };
        std::vector<uint8_t> bytes(header.size() * 4 + 16);
        std::memcpy(bytes.data(), header.data(), header.size() * 4);
        for (int i = 0; i < 2; i++) {
            // memcpy because the byte vector makes no promise of alignment for a float. With a
            // four-float header, stop 1 puts its offset at byte 24 and its colour at byte 28.
            std::memcpy(&bytes[header.size() * 4 + size_t(i) * 8], &offsets[i], 4);
            std::memcpy(&bytes[header.size() * 4 + size_t(i) * 8 + 4], &colors[i], 4);
        }
        return bytes;
    }
    // The baked value at gradient position t, sampled nearest and clamped.
    static int gradientValue(float t)
    {
        // The second clamp is for t = 1, where floor gives 1024, one past the last texel.
        const int texel = std::clamp(int(std::floor(std::clamp(t, 0.0f, 1.0f) * 1024)), 0, 1023);
        // Texel i holds i / 1024 of the way to white, cut down to a whole level: t = 0.5 is texel
        // 512, 127.5, so 127. The last texel gives 254, so this ramp does not reach 255.
        return int(float(texel) * (1.0f / 1024) * 255);
    }

    // A context drawing into the target whose backend flattens every circle:
    // the reference for ellipse quads. Null when it cannot be made.
    std::unique_ptr<VectorContext> flatteningContext()
    {
        GLContext& gl = m_shared->context();
        // The flags are the renderer's own plus the one that flattens circles, so a difference in
        // the pixels comes from how circles are drawn. The stencil buffer is made for this
        // backend, while the colour goes to the same framebuffer that the target reads back.
        return VectorContext::create(
            std::make_unique<VectorGLBackend>(VectorRenderer::backendFlags | VectorGLBackend::FlattenCircles, false,
                gl.defaultFramebuffer(), gl.createStencilBuffer()));
    }

    // The target's pixels after `scene`, drawn by `context` over a clear of `background`.
    std::vector<uint8_t> drawnBy(
        VectorContext& context, const std::function<void(VectorContext&)>& scene, const float background[4])
    {
        target->clear(background[0], background[1], background[2], background[3]);
        // This path does not go through target->frame, so it binds the framebuffer itself before
        // the frame begins.
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_shared->context().defaultFramebuffer());
        context.beginFrame(size, size, 1);
        scene(context);
        // Recorded calls are drawn when the frame ends, so the read back has to come after this.
        context.endFrame(false);
        target->readBack();
        return target->pixels();
    }

    // Members are destroyed in reverse order, which would take m_shared away before the target
    // that refers to it. TearDown empties both in the order that works.
    std::unique_ptr<VectorCanvasTarget> target;
    ObjectRef<Shared2dContext> m_shared;
};

// The reference colours are fully opaque or fully transparent, so they read the same whether
// premultiplied or not.
const Pixel transparent { 0, 0, 0, 0 };
const Pixel red { 255, 0, 0, 255 };
const Pixel green { 0, 255, 0, 255 };
const Pixel blue { 0, 0, 255, 255 };

} // namespace

// The edges lie on whole pixels, so each centre is at least half a pixel from an edge and no pixel
// has to be skipped: 23.5 is inside the right edge at 24, and 24.5 is outside.
TEST_F(VectorGLTest, Rectangle)
{
    draw([](VectorRenderer& r) {
        r.setFillColor(0xff0000ff);
        r.fillRect(8, 8, 16, 20);
    });
    expectPixels([](float x, float y) -> std::optional<Pixel> {
        return x > 8 && x < 24 && y > 8 && y < 28 ? red : transparent;
    });
}

TEST_F(VectorGLTest, CircleEdgesAntiAliased)
{
    draw([](VectorRenderer& r) {
        r.setFillColor(0x0000ffff);
        r.arc(false, 32, 32, 20, 0, 2 * pi);
        r.fill();
    });
    expectPixels([](float x, float y) -> std::optional<Pixel> {
        const float d = std::hypot(x - 32, y - 32);
        // The reference leaves out a band of one pixel on either side of radius 20, where the
        // value depends on how the fringe is built. One pixel of that band is looked at separately
        // below.
        if (d < 19)
            return blue;
        if (d > 21)
            return transparent;
        return std::nullopt;
    });
    const Pixel edge = target->pixel(51, 36); // its centre 20.01 from the middle: about half covered
    // The bounds are wide on purpose: they rule out the 0 or 255 of a hard edge without fixing the
    // exact fringe value.
    EXPECT_GT(edge[3], 40);
    EXPECT_LT(edge[3], 215);
}

TEST_F(VectorGLTest, StarFillsNonZero)
{
    draw([](VectorRenderer& r) {
        r.setFillColor(0x00ff00ff);
        for (int k = 0; k < 5; k++) {
            // Each step turns by 4 * pi / 5, two fifths of a turn, so the outline skips every
            // other point and crosses itself into a five-pointed star. k = 0 is the top point,
            // (32, 4).
            const float a = -pi / 2 + float(k) * 4 * pi / 5;
            if (k == 0)
                r.moveTo(32 + 28 * std::cos(a), 32 + 28 * std::sin(a));
            else
                r.lineTo(32 + 28 * std::cos(a), 32 + 28 * std::sin(a));
        }
        r.closePath();
        r.fill();
    });
    // An even-odd rule would leave this pixel empty, which is why the centre tells the two rules
    // apart.
    EXPECT_EQ(target->pixel(32, 32), green) << "the centre pentagon winds twice: filled";
    EXPECT_EQ(target->pixel(32, 12), green) << "inside the top point";
    // Half way between two neighbouring points, at 54 degrees above the horizontal. The sample at
    // radius 20 lands on pixel (43, 15), well outside the notch, which reaches in to a radius of
    // about 10.7.
    const float a = -pi / 2 + pi / 5;
    EXPECT_EQ(target->pixel(int(32 + 20 * std::cos(a)), int(32 + 20 * std::sin(a))), transparent)
        << "between two points";
}

TEST_F(VectorGLTest, StrokeCaps)
{
    // A cap code and the shape it must give a line of width 10 from x = 16 to x = 48. Code 0 stops
    // at the ends, code 2 goes on for half the width, to 11 and 53, and code 1 adds a disc of
    // radius 5 at each end.
    struct Case {
        int32_t cap;
        std::function<bool(float x, float y)> inside;
    } cases[] = {
        { 0, [](float x, float y) { return x > 16 && x < 48 && std::fabs(y - 32) < 5; } },
        { 2, [](float x, float y) { return x > 11 && x < 53 && std::fabs(y - 32) < 5; } },
        { 1,
            [](float x, float y) {
                return (x > 16 && x < 48 && std::fabs(y - 32) < 5) || std::hypot(x - 16, y - 32) < 5
                    || std::hypot(x - 48, y - 32) < 5;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        // Without this clear, a shorter cap would be judged with the longer cap of the case before
        // still on the target.
        target->clear(0, 0, 0, 0);
        draw([&](VectorRenderer& r) {
            r.setStrokeColor(0xff0000ff);
            r.setLineWidth(10);
            r.setLineCap(c.cap);
            r.moveTo(16, 32);
            r.lineTo(48, 32);
            r.stroke();
        });
        expectPixels([&](float x, float y) -> std::optional<Pixel> {
            // Pixels whose centre lies within 1 of the outline are edge pixels.
            const bool in = c.inside(x, y);
            // Looks at 25 points in half-pixel steps around the centre and skips the pixel if they
            // disagree. A centre at y = 27.5 is inside the stroke, 4.5 from its middle, but one
            // pixel higher is 5.5 away, so it is skipped. A centre at 28.5 is kept.
            for (float dx = -1; dx <= 1; dx += 0.5f)
                for (float dy = -1; dy <= 1; dy += 0.5f)
                    if (c.inside(x + dx, y + dy) != in)
                        return std::nullopt;
            return in ? red : transparent;
        });
    }
}

// Both lines belong to one path and cross at (32, 32). One stroke call must cover the crossing
// once: blending it twice would raise its alpha from about 128 to about 192.
TEST_F(VectorGLTest, SelfCrossingStrokeCoversEachPixelOnce)
{
    draw([](VectorRenderer& r) {
        r.setStrokeColor(0xff000080);
        r.setLineWidth(6);
        r.moveTo(10, 10);
        r.lineTo(54, 54);
        r.moveTo(54, 10);
        r.lineTo(10, 54);
        r.stroke();
    });
    const Pixel arm = target->pixel(20, 20);
    // Makes sure that something was drawn, since two empty pixels would also be equal.
    EXPECT_GT(arm[3], 100);
    EXPECT_EQ(target->pixel(32, 32), arm);
}

TEST_F(VectorGLTest, GradientsFollowTheStopFormula)
{
    struct Case {
        const char* name;
        int32_t type;
        std::vector<float> header;
        // Where a pixel centre lies along the gradient, 0 at its start and 1 at its end. The
        // diagonal is the projection onto (64, 64): (64x + 64y) / (64 * 64 + 64 * 64), or (x + y)
        // / 128.
        std::function<float(float x, float y)> t;
    } cases[] = {
        { "horizontal", 0, { 0, 0, 64, 0 }, [](float x, float) { return x / 64; } },
        { "vertical", 0, { 0, 0, 0, 64 }, [](float, float y) { return y / 64; } },
        { "diagonal", 0, { 0, 0, 64, 64 }, [](float x, float y) { return (x + y) / 128; } },
        { "backwards", 0, { 64, 0, 0, 0 }, [](float x, float) { return (64 - x) / 64; } },
        { "radial", 1, { 32, 32, 0, 0, 0, 32 }, [](float x, float y) { return std::hypot(x - 32, y - 32) / 32; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gradient is opaque and covers the target, but clearing keeps a case that draws
        // nothing from passing on the pixels of the one before.
        target->clear(0, 0, 0, 0);
        const std::vector<uint8_t> buffer = blackToWhite(c.header);
        draw([&](VectorRenderer& r) {
            r.setFillPaint(c.type, buffer.data(), buffer.size());
            r.fillRect(0, 0, size, size);
        });
        expectPixels([&](float x, float y) -> std::optional<Pixel> {
            // Skip centres that sit on a texel boundary, where rounding picks either.
            const float t = c.t(x, y);
            if (t > 0 && t < 1 && std::fabs(t * 1024 - std::round(t * 1024)) < 0.05f)
                return std::nullopt;
            // The corners of the radial case lie past its end: the centre (0.5, 0.5) has t = 44.5
            // / 32, about 1.39, which clamps to the last texel and gives 254.
            const int v = gradientValue(t);
            return Pixel { v, v, v, 255 };
        });
    }
}

TEST_F(VectorGLTest, ZeroLengthGradientPaintsNothing)
{
    // Starts from opaque blue, so that painting nothing can be told from painting black, white or
    // transparent.
    target->clear(0, 0, 1, 1);
    // The start and the end are the same point, (10, 10), so there is no direction along which t
    // could be measured.
    const std::vector<uint8_t> buffer = blackToWhite({ 10, 10, 10, 10 });
    draw([&](VectorRenderer& r) {
        r.setFillPaint(0, buffer.data(), buffer.size());
        r.fillRect(0, 0, size, size);
    });
    EXPECT_EQ(target->pixel(32, 32), blue);
}

TEST_F(VectorGLTest, ClipLimitsUntilRestore)
{
    draw([](VectorRenderer& r) {
        r.save();
        r.rect(16, 16, 32, 32);
        r.clip();
        r.setFillColor(0x0000ffff);
        r.fillRect(0, 0, size, size);
        r.restore();
        r.setFillColor(0x00ff00ff);
        // Lies wholly outside the clip of 16 to 48, so it would vanish if restore did not lift the
        // clip.
        r.fillRect(52, 52, 10, 10);
    });
    expectPixels([](float x, float y) -> std::optional<Pixel> {
        if (x > 16 && x < 48 && y > 16 && y < 48)
            return blue;
        if (x > 52 && x < 62 && y > 52 && y < 62)
            return green;
        return transparent;
    });
}

// The inner clip takes the place of the outer one, where an HTML canvas would intersect the two.
// The first pixel below lies outside the outer clip and is painted all the same, so code that
// relies on an intersection would not work here.
TEST_F(VectorGLTest, NestedClipsAreLimitedByTheInnerPathOnly)
{
    draw([](VectorRenderer& r) {
        r.save();
        r.rect(0, 0, 32, 64);
        r.clip();
        r.save();
        // Starts the inner clip from an empty path. With the outer rectangle still in it, the clip
        // would take in (8, 8) as well, which has to stay transparent.
        r.beginPath();
        r.rect(16, 16, 32, 32);
        r.clip();
        r.setFillColor(0xff0000ff);
        r.fillRect(0, 0, size, size);
        r.restore();
        r.restore();
    });
    EXPECT_EQ(target->pixel(40, 32), red) << "outside the outer clip, inside the inner one";
    // Inside the outer clip but outside the inner one.
    EXPECT_EQ(target->pixel(8, 8), transparent);
}

TEST_F(VectorGLTest, EmptyClipThenRestoreDrawsOnTheTarget)
{
    // Before, a clip with nothing drawn inside left the clip layer bound and
    // everything after its restore was lost.
    draw([](VectorRenderer& r) {
        r.save();
        r.rect(0, 0, 8, 8);
        r.clip();
        r.restore();
        r.setFillColor(0x00ff00ff);
        // Well away from the 8 x 8 clip, so a clip that outlived its restore would hide it.
        r.fillRect(32, 32, 16, 16);
    });
    EXPECT_EQ(target->pixel(40, 40), green);
}

TEST_F(VectorGLTest, FrameEndingInsideAClip)
{
    // There is no save and no restore here: the clip is still in force when the frame ends, and
    // the flush has to put its contents on the target by itself.
    draw([](VectorRenderer& r) {
        r.rect(16, 16, 16, 16);
        r.clip();
        r.setFillColor(0xff0000ff);
        r.fillRect(0, 0, size, size);
    });
    EXPECT_EQ(target->pixel(24, 24), red) << "composited at the end of the flush";
    EXPECT_EQ(target->pixel(40, 40), transparent);
    // Drawn without a clear over the first frame. The square lies outside the clip of 16 to 32, so
    // a clip carried over from the first frame would hide it.
    draw([](VectorRenderer& r) {
        r.setFillColor(0x00ff00ff);
        r.fillRect(40, 40, 8, 8);
    });
    EXPECT_EQ(target->pixel(44, 44), green) << "the next frame draws unclipped";
}

TEST_F(VectorGLTest, EveryCompositeCodeOverAKnownDestination)
{
    // Destination: blue at half alpha; source: red at alpha 0.75; both premultiplied.
    const float dst[4] = { 0, 0, 0.5f, 0.5f };
    // The fill below asks for alpha 0xbf, which is 191 / 255 or 0.749. The tolerance of 3 takes in
    // this small difference from 0.75.
    const float src[4] = { 0.75f, 0, 0, 0.75f };
    using Factor = std::function<float(int channel)>;
    const Factor zero = [](int) { return 0.0f; };
    const Factor one = [](int) { return 1.0f; };
    const Factor srcAlpha = [&](int) { return src[3]; };
    const Factor oneMinusSrcAlpha = [&](int) { return 1 - src[3]; };
    const Factor dstAlpha = [&](int) { return dst[3]; };
    const Factor oneMinusDstAlpha = [&](int) { return 1 - dst[3]; };
    // Source and destination factors, with the row number being the operation code. Row 0 is
    // source-over: red 0.75, blue 0.5 * 0.25 = 0.125 and alpha 0.75 + 0.125 = 0.875, so about 191,
    // 32 and 223.
    const std::pair<Factor, Factor> table[11] = {
        { one, oneMinusSrcAlpha },
        { dstAlpha, zero },
        { oneMinusDstAlpha, zero },
        { dstAlpha, oneMinusSrcAlpha },
        { oneMinusDstAlpha, one },
        { zero, srcAlpha },
        { zero, oneMinusSrcAlpha },
        { oneMinusDstAlpha, srcAlpha },
        { one, one },
        { one, zero },
        { oneMinusDstAlpha, oneMinusSrcAlpha },
    };
    // The trace counts from 1, while setCompositeOperation and the table count from 0: a failure
    // traced as 9 is operation 8, lighter.
    for (int code = 1; code <= 11; code++) {
        SCOPED_TRACE(code);
        // The clear takes a straight colour: full blue at alpha 0.5 becomes the premultiplied 0.5
        // and 0.5 in dst.
        target->clear(0, 0, 1, 0.5f);
        draw([&](VectorRenderer& r) {
            r.setCompositeOperation(code - 1);
            r.setFillColor(0xff0000bf);
            // Under operation 9, copy, this rectangle covers the frame and hides what is below, so
            // it takes the clear path that RectanglesOverTheWholeFrameClearIt looks at. The
            // formula has to hold there too.
            r.fillRect(0, 0, size, size);
        });
        const Pixel got = target->pixel(32, 32);
        for (int c = 0; c < 4; c++) {
            const float expected
                = std::clamp(src[c] * table[code - 1].first(c) + dst[c] * table[code - 1].second(c), 0.0f, 1.0f);
            EXPECT_NEAR(got[c], expected * 255, 3) << "channel " << c;
        }
    }
}

TEST_F(VectorGLTest, SeparateFillsBlendWhereTheyOverlap)
{
    // As in a browser, each fill call blends on its own: where two translucent
    // fills overlap, the second goes over the first. Before, fills with the
    // same paint were merged into one stencilled fill that covered the
    // overlap once. Convex fills with one paint still share one draw; other
    // fills are stencilled one by one; one path of two subpaths stays one
    // non-zero shape, its overlap covered once.
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    // An L with arms 8 wide and a notch at the lower right. The notch makes it concave, so it
    // cannot join a shared convex draw. The copy moved by (4, 4) meets the first at (14, 14).
    auto lShape = [](VectorRenderer& r, float dx, float dy) {
        r.beginPath();
        r.moveTo(8 + dx, 8 + dy);
        r.lineTo(32 + dx, 8 + dy);
        r.lineTo(32 + dx, 16 + dy);
        r.lineTo(16 + dx, 16 + dy);
        r.lineTo(16 + dx, 32 + dy);
        r.lineTo(8 + dx, 32 + dy);
        r.closePath();
        r.fill();
    };
    struct Case {
        const char* name;
        std::function<void(VectorRenderer&)> scene;
        int single[2]; // a pixel only the first fill covers
        int overlap[2];
        // Whether the overlap is blended by two fills or belongs to one shape that covers it once.
        bool coveredTwice;
        // Calls the backend holds for the frame, which differ from GL draws: one stencilled call
        // takes three draws, so the two concave shapes make 2 calls and 6 draws.
        size_t calls;
        uint32_t glDraws;
    } cases[] = {
        { "two rectangles", [](VectorRenderer& r) { r.fillRect(8, 8, 24, 24), r.fillRect(20, 20, 24, 24); }, { 12, 12 },
            { 24, 24 }, true, 1, 1 },
        { "two arcs",
            [](VectorRenderer& r) {
                // The circles span x from 8 to 32 and from 24 to 48, so the overlap probe at x =
                // 28 is inside both, and x = 10 is inside the first alone.
                r.beginPath(), r.arc(false, 20, 32, 12, 0, 2 * pi), r.fill();
                r.beginPath(), r.arc(false, 36, 32, 12, 0, 2 * pi), r.fill();
            },
            { 10, 32 }, { 28, 32 }, true, 1, 1 },
        // Stencil, fringe and cover passes for each.
        { "two concave shapes", [&](VectorRenderer& r) { lShape(r, 0, 0), lShape(r, 4, 4); }, { 10, 10 }, { 14, 14 },
            true, 2, 6 },
        { "one path of two subpaths",
            [](VectorRenderer& r) { r.beginPath(), r.rect(8, 8, 24, 24), r.rect(20, 20, 24, 24), r.fill(); },
            { 12, 12 }, { 24, 24 }, false, 1, 3 },
    };
    // Straight red at 128/255 over transparent, once and twice.
    const float a = 128.0f / 255;
    const int once = int(std::lround(a * 255));
    // The second fill covers a share a of what the first left uncovered: 0.502 + 0.502 * 0.498 =
    // 0.752, which is 192, against 128 for a single fill.
    const int twice = int(std::lround((a + a * (1 - a)) * 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0, 0, 0, 0);
        size_t calls = 0;
        // A running total over all contexts' draws through the cache, so the tests compare two
        // readings and never the count itself.
        const uint32_t before = GLStateCache::drawCallCount();
        draw([&](VectorRenderer& r) {
            r.setFillColor(0xff000080);
            c.scene(r);
            // Read inside the scene, while the frame is still open and its recorded calls have not
            // yet been drawn.
            calls = backend.callCount();
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(GLStateCache::drawCallCount() - before, c.glDraws);
        const Pixel single = target->pixel(c.single[0], c.single[1]);
        const Pixel overlap = target->pixel(c.overlap[0], c.overlap[1]);
        // Over a transparent target the stored red is premultiplied and so equals alpha, which is
        // why one number serves for both channels.
        EXPECT_NEAR(single[0], once, 1);
        EXPECT_NEAR(single[3], once, 1);
        const int expected = c.coveredTwice ? twice : once;
        EXPECT_NEAR(overlap[0], expected, 1) << "the overlap";
        EXPECT_NEAR(overlap[3], expected, 1) << "the overlap";
    }
}

TEST_F(VectorGLTest, ConvexFillsInOneDrawHaveThePixelsOfOneDrawEach)
{
    // Translucent arcs, triangles and turned rectangles that overlap one
    // another, drawn in one frame (one draw per run of one paint, fans and
    // anti-aliased fringes in fill order) and again one frame per fill: the
    // pixels must be the very same.
    constexpr int fills = 60;
    // Draws the fills numbered from up to but not including to. Colour, place, size and shape
    // follow from i alone, so the same fills come out however they are split into frames.
    auto scene = [](VectorRenderer& r, int from, int to, bool twoPaints) {
        for (int i = from; i < to; i++) {
            // The condition reads as (twoPaints && i % 2): with two paints the odd fills take the
            // first colour, so no two neighbours share a paint and no run can form.
            r.setFillColor(twoPaints && i % 2 ? 0x2080ffa0 : 0xff602070);
            // 37 and 23 have no factor in common with 56, so the positions run through all 56
            // values before they repeat. They scatter over the target and overlap. Fill 1 sits at
            // (41.25, 27.5), and the fractions put edges between pixel centres.
            const float x = float((i * 37) % 56) + 4.25f, y = float((i * 23) % 56) + 4.5f;
            // Hides the target's size within this loop. It runs from 3 to 9.8 in five steps.
            const float size = 3.0f + float(i % 5) * 1.7f;
            switch (i % 3) {
            case 0:
                r.beginPath();
                r.arc(false, x, y, size, 0, 2 * pi);
                r.fill();
                break;
            case 1:
                r.beginPath();
                r.moveTo(x - size, y + size);
                r.lineTo(x + size * 0.3f, y - size);
                r.lineTo(x + size, y + size * 0.6f);
                r.fill();
                break;
            default:
                // Keeps the move and the turn to this one fill. Left in place, they would shift
                // the fills that follow it in the same frame.
                r.save();
                r.translate(x, y);
                r.rotate(float(i) * 0.41f);
                r.fillRect(-size, -size * 0.5f, 2 * size, size);
                r.restore();
                break;
            }
        }
    };
    struct Case {
        const char* name;
        bool twoPaints;
        size_t calls;
    } cases[] = { { "one paint", false, 1 }, { "paints taking turns", true, fills } };
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A translucent background with a different value in each channel lets an error in the
        // order or the number of blends show in all four.
        target->clear(0.1f, 0.3f, 0.2f, 0.6f);
        size_t calls = 0;
        const uint32_t before = GLStateCache::drawCallCount();
        draw([&](VectorRenderer& r) {
            scene(r, 0, fills, c.twoPaints);
            calls = backend.callCount();
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(GLStateCache::drawCallCount() - before, c.calls) << "one draw per call";
        // A copy, since the target's own pixels are replaced by the next read back.
        const std::vector<uint8_t> batched = target->pixels();

        target->clear(0.1f, 0.3f, 0.2f, 0.6f);
        // One frame per fill leaves nothing to merge. The frames are not cleared in between, so
        // the fills pile up in the same order as in the single frame.
        for (int i = 0; i < fills; i++)
            target->frame([&](VectorRenderer& r) { scene(r, i, i + 1, c.twoPaints); });
        target->readBack();
        // A reference is enough here, because nothing is read back again before the comparison
        // ends.
        const std::vector<uint8_t>& separate = target->pixels();
        // Stops here on a difference in size, since the loop below indexes both vectors by the
        // length of the first.
        ASSERT_EQ(batched.size(), separate.size());
        size_t differing = 0;
        for (size_t k = 0; k < batched.size(); k++)
            differing += batched[k] != separate[k];
        EXPECT_EQ(differing, 0u) << "bytes that differ between one draw per run and one draw per fill";
    }
}

TEST_F(VectorGLTest, StrokesOfOtherWidthsKeepTheirOwnEdges)
{
    // A stroke's edge fade comes from its width. Before, a stroke of another
    // width with the same paint joined the previous stroke's draw and took
    // its fade; now it is a draw of its own, with the pixels it has alone.
    auto scene = [](VectorRenderer& r, int from, int to) {
        // Indexed by i, so the scene can be asked for strokes 0 and 1 and no others.
        const float widths[2] = { 1.5f, 7.0f };
        for (int i = from; i < to; i++) {
            r.setStrokeColor(0x20c0ffff);
            r.setLineWidth(widths[i]);
            r.beginPath();
            // The lines slope and start at a fraction of a pixel, so many edge pixels are partly
            // covered and show which fade was used. They lie 24 apart, too far to touch at these
            // widths.
            r.moveTo(6, 12.3f + float(i) * 24);
            r.lineTo(58, 20.6f + float(i) * 24);
            r.stroke();
        }
    };
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    size_t calls = 0;
    draw([&](VectorRenderer& r) {
        scene(r, 0, 2);
        calls = backend.callCount();
    });
    // One call for each width, although the colour is the same.
    EXPECT_EQ(calls, 2u);
    const std::vector<uint8_t> together = target->pixels();
    // The first drawing began from the transparent target that SetUp left, so the second needs the
    // same start.
    target->clear(0, 0, 0, 0);
    for (int i = 0; i < 2; i++)
        target->frame([&](VectorRenderer& r) { scene(r, i, i + 1); });
    target->readBack();
    EXPECT_EQ(together, target->pixels());
}

TEST_F(VectorGLTest, ImageRecordDrawsItsTextureAndReleasesIt)
{
    m_screen->makeCurrent();
    GLuint name = 0;
    target->frame([&](VectorRenderer& r) {
        glGenTextures(1, &name);
        GLStateCache::bindTexture(GL_TEXTURE_2D, name);
        const uint8_t white[4] = { 255, 255, 255, 255 };
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // Unbound through GLStateCache, as it was bound, so that the cache goes on agreeing with
        // what GL has bound.
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        auto record = std::make_unique<ImageCmd>();
        // A bare GL name in place of an Image. The record owns the texture from here on, and the
        // last check of the test looks for its deletion.
        record->texture = GLint(name);
        // Position and texture coordinates, in the order lower left, upper left, lower right,
        // upper right. The two triangles 0-1-2 and 1-2-3 of a strip make up the 16 x 16 square.
        record->vertices
            = { Vertex { 8, 24, 0, 1 }, Vertex { 8, 8, 0, 0 }, Vertex { 24, 24, 1, 1 }, Vertex { 24, 8, 1, 0 } };
        // An image takes no colour from the fill, but its alpha does apply: white at 0x80 leaves
        // 128 in each premultiplied channel.
        r.setFillColor(0xffffff80);
        r.drawImage(std::move(record));
        r.setFillColor(0x00ff00ff);
        r.fillRect(40, 40, 8, 8);
    });
    target->readBack();
    EXPECT_NEAR(target->pixel(16, 16)[0], 128, 2) << "faded by the fill alpha";
    EXPECT_NEAR(target->pixel(16, 16)[3], 128, 2);
    EXPECT_EQ(target->pixel(30, 30), transparent);
    EXPECT_EQ(target->pixel(44, 44), green) << "buffers restored after the client-memory draw";
    EXPECT_FALSE(glIsTexture(name)) << "a pixel upload's texture goes with its record";
}

TEST_F(VectorGLTest, TextRecordDrawsBetweenTheCallsAroundIt)
{
    // A record that renders one white texel and places it over (8, 40) to
    // (24, 56); the backend draws it with the text uniforms (texel times
    // paint alpha).
    struct WhiteText final : TextCmd {
        // Fills in the pixels and says where they go. It returns false when the bitmap cannot be
        // sized, so nothing is written into a missing buffer.
        bool render(TextBitmap& bitmap, TextQuad& quad) const override
        {
            if (!bitmap.resize(1, 1))
                return false;
            // Four bytes, one RGBA texel.
            std::fill_n(bitmap.pixels.get(), 4, uint8_t(255));
            // The corners as x, y pairs, in the same order as an image record's vertices: lower
            // left, upper left, lower right, upper right.
            quad = { 8, 56, 8, 40, 24, 56, 24, 40 };
            return true;
        }
    };
    draw([&](VectorRenderer& r) {
        r.setFillColor(0xff0000ff);
        r.fillRect(0, 32, 32, 32);
        // The fill colour is still red here. The text must come out white all the same, since the
        // paint gives it its alpha and not its colour.
        r.drawText(std::make_unique<WhiteText>());
        r.fillRect(16, 48, 4, 4); // over the text
    });
    EXPECT_EQ(target->pixel(12, 44), (Pixel { 255, 255, 255, 255 })) << "text over the first fill";
    EXPECT_EQ(target->pixel(17, 49), red) << "the later fill over the text";
    EXPECT_EQ(target->pixel(28, 36), red);
}

TEST_F(VectorGLTest, WideIndicesOnMesa)
{
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    EXPECT_TRUE(backend.hasWideIndices()) << "Mesa offers OES_element_index_uint";
    // More than 65,536 vertices in one frame still draw where they should.
    draw([](VectorRenderer& r) {
        r.setFillColor(0x0000ffff);
        for (int i = 0; i < 800; i++) {
            r.beginPath();
            r.arc(false, 8, 8, 4, 0, 2 * pi);
            r.fill();
            // The two blues differ by one step of alpha. To the eye they are the same, but as
            // paints they are not, so a fill does not merge with the one before it.
            r.setFillColor(i % 2 ? 0x0000ffff : 0x0000fffe);
        }
        r.setFillColor(0xff0000ff);
        r.fillRect(48, 48, 8, 8);
    });
    // The last thing recorded, so it shows that the end of a long frame still lands in its place.
    EXPECT_EQ(target->pixel(52, 52), red);
}

TEST_F(VectorGLTest, TextureSizesAndRepeatFlags)
{
    // Used on its own for its texture calls, with no VectorContext around it. The test therefore
    // calls create() itself and passes 0 for the framebuffer and the stencil buffer, as nothing is
    // drawn.
    VectorGLBackend backend(VectorGLBackend::EdgeAntiAlias, false, 0, 0);
    ASSERT_TRUE(backend.create());
    // 1024 white texels, enough for one row of either texture.
    const std::vector<uint8_t> pixels(1024 * 4, 255);
    // The backend prints its warnings to standard output, so capturing it shows whether one was
    // given. Each capture has to be fetched before the next may start.
    testing::internal::CaptureStdout();
    const int32_t gradient = backend.createTexture(VectorTextureType::Rgba, 1024, 1, ImageNearest, pixels.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "1024 x 1 is a power of two both ways";
    testing::internal::CaptureStdout();
    const int32_t odd = backend.createTexture(
        VectorTextureType::Rgba, 1000, 1, ImageRepeatX | ImageRepeatY | ImageGenerateMipmaps, pixels.data());
    // Compares the messages letter by letter, their order included, so rewording one in the
    // backend means changing it here too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Repeat X/Y is not supported for non power-of-two textures (1000 x 1)\n"
        "Mip-maps is not support for non power-of-two textures (1000 x 1)\n");
    ASSERT_NE(odd, 0);
    EXPECT_NE(odd, gradient);
    GLStateCache::bindTexture(GL_TEXTURE_2D, backend.textureName(odd));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // The repeat flags were given up along with the warning, and the wrap mode went to clamping
    // instead.
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(backend.getTextureSize(odd, w, h));
    EXPECT_EQ(w, 1000);
    // Rewrites the whole texture: one row from row 0. Two rows would go past its height of 1, so
    // the next call has to refuse.
    EXPECT_TRUE(backend.updateTexture(odd, 0, 1, pixels.data()));
    EXPECT_FALSE(backend.updateTexture(odd, 0, 2, pixels.data())) << "rows past the texture";
    // Taken before the delete, so that GL can still be asked about the texture once its id is
    // gone.
    const GLuint name = backend.textureName(gradient);
    EXPECT_TRUE(backend.deleteTexture(gradient));
    // A second delete of the same id reports false and does no harm.
    EXPECT_FALSE(backend.deleteTexture(gradient));
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(VectorGLTest, ReplacedGradientStillDrawsItsEarlierFills)
{
    // Before, making the second gradient deleted the first one's texture at
    // once, and the fill recorded with it drew from a deleted texture.
    const std::vector<uint8_t> first = blackToWhite({ 0, 0, 64, 0 });
    const std::vector<uint8_t> second = blackToWhite({ 64, 0, 0, 0 });
    draw([&](VectorRenderer& r) {
        r.setFillPaint(0, first.data(), first.size());
        r.fillRect(0, 0, size, 32);
        r.setFillPaint(0, second.data(), second.size());
        r.fillRect(0, 32, size, 32);
    });
    // Both gradients are seen in the same column, x = 60.5, where they are furthest apart. Left to
    // right gives texel 968 and 241. Right to left has t = 3.5 / 64, which is texel 56 and 13.
    EXPECT_NEAR(target->pixel(60, 16)[0], gradientValue(60.5f / 64), 2);
    EXPECT_NEAR(target->pixel(60, 48)[0], gradientValue(3.5f / 64), 2);
}

TEST_F(VectorGLTest, ImageRecordDecodesItsImageOnce)
{
    // Half-transparent red: the texture is premultiplied, as the blend expects.
    std::vector<uint8_t> pixels;
    // Straight alpha, as a PNG stores it. Red 255 at alpha 128 has to come back as 128 once it is
    // premultiplied.
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), { 255, 0, 0, 128 });
    const std::string redPng = stbPng(pixels, 4, 4, 4);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setEncodedData(reinterpret_cast<const uint8_t*>(redPng.data()), redPng.size()));
    // Makes a new record for a 16 x 16 square at x. Each record holds its own reference to the one
    // image, so both draw from the same texture.
    auto record = [&](float x) {
        auto cmd = std::make_unique<ImageCmd>();
        cmd->image = image;
        cmd->vertices = { Vertex { x, 24, 0, 1 }, Vertex { x, 8, 0, 0 }, Vertex { x + 16, 24, 1, 1 },
            Vertex { x + 16, 8, 1, 0 } };
        return cmd;
    };
    draw([&](VectorRenderer& r) {
        r.drawImage(record(8));
        r.drawImage(record(32));
    });
    for (int x : { 16, 40 }) {
        SCOPED_TRACE(x);
        const Pixel got = target->pixel(x, 16);
        EXPECT_NEAR(got[0], 128, 2);
        EXPECT_EQ(got[1], 0);
        EXPECT_NEAR(got[3], 128, 2);
    }
    // -1 stands for an image without a texture.
    ASSERT_NE(image->textureName(), -1) << "the image keeps the texture it was drawn with";
    EXPECT_TRUE(glIsTexture(GLuint(image->textureName())));
    // Just the reference in this test is left. A record that was kept alive would show up as a
    // higher count.
    EXPECT_EQ(image->refCount(), 1) << "the records let go of the image";
}

TEST_F(VectorGLTest, NarrowIndicesDrawAndRestartBeforeTheLimit)
{
    // Where 32-bit indices are missing, a frame past 65,536 vertices is drawn
    // in parts instead of letting its 16-bit indices wrap, and a clip pushed
    // before the restart still limits what follows it.
    GLContext& gl = m_shared->context();
    // The flag turns 32-bit indices off even where the driver offers them, so the narrow path can
    // be run on Mesa.
    auto backend = std::make_unique<VectorGLBackend>(VectorRenderer::backendFlags | VectorGLBackend::NarrowIndices,
        false, gl.defaultFramebuffer(), gl.createStencilBuffer());
    // Kept before the backend moves into the context, which owns it from then on. The pointer is
    // good for as long as the context is.
    VectorGLBackend* narrow = backend.get();
    auto context = VectorContext::create(std::move(backend));
    ASSERT_TRUE(context);
    EXPECT_FALSE(narrow->hasWideIndices());
    // This context draws past target->frame, so the framebuffer is bound by hand. The target reads
    // the same framebuffer back at the end.
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, gl.defaultFramebuffer());
    const uint32_t before = GLStateCache::drawCallCount();
    context->beginFrame(size, size, 1);
    context->save();
    context->rect(0, 0, 32, 64);
    context->clip();
    for (int i = 0; i < 1500; i++) {
        // Alternating colours: no merging, many calls and vertices.
        context->setFillColor(i % 2 ? 0x0000ffff : 0x0000fffe);
        context->beginPath();
        context->arc(false, 8, 8, 6, 0, 2 * pi);
        context->fill();
    }
    context->setFillColor(0xff0000ff);
    // Spans the full width, so its left half shows that drawing goes on inside the clip, and its
    // right half that the clip still cuts it off at x = 32.
    context->fillRect(0, 40, size, 16);
    context->restore();
    context->setFillColor(0x00ff00ff);
    // Lies outside the clip, so it appears only if restore lifted it.
    context->fillRect(48, 8, 8, 8);
    context->endFrame(false);
    EXPECT_GT(GLStateCache::drawCallCount() - before, 1500u) << "every circle was drawn";
    target->readBack();
    EXPECT_EQ(target->pixel(16, 48), red) << "inside the clip, after the restart";
    EXPECT_EQ(target->pixel(48, 48), transparent) << "the clip still held after the restart";
    EXPECT_EQ(target->pixel(52, 12), green);
    EXPECT_GT(target->pixel(8, 8)[2], 200);
}

TEST_F(VectorGLTest, ImageRunsDrawAsOneCallWithTheSamePixels)
{
    // Sprites from one atlas, each turned, scaled and faded its own way, drawn
    // in one frame (one merged draw where nothing breaks the run) and again
    // one frame per sprite (one draw each): the pixels must be the very same.
    // A fill, another composite operation or another image between sprites
    // ends a run; the order of everything stays as recorded.
    constexpr int atlasSize = 32;
    std::vector<uint8_t> atlasPixels;
    for (int y = 0; y < atlasSize; y++)
        for (int x = 0; x < atlasSize; x++) {
            // Number of the 8 x 8 cell that the texel is in, 0 to 15, row by row. The colours wrap
            // at 256 and give each cell its own look. Alpha stays between 96 and 255, so no part
            // of a sprite is invisible.
            const int cell = (y / 8) * 4 + x / 8;
            atlasPixels.insert(atlasPixels.end(),
                { uint8_t(cell * 53), uint8_t(255 - cell * 29), uint8_t(x * 8), uint8_t(96 + (cell * 37) % 160) });
        }
    const std::string atlasPng = stbPng(atlasPixels, atlasSize, atlasSize, 4);
    ObjectRef<Image> atlas = Image::create();
    // The same bytes in a second Image. It looks just like the atlas, so a run that ends here does
    // so because of which image it is and not because of what it shows.
    ObjectRef<Image> other = Image::create();
    ASSERT_TRUE(atlas->setEncodedData(reinterpret_cast<const uint8_t*>(atlasPng.data()), atlasPng.size()));
    ASSERT_TRUE(other->setEncodedData(reinterpret_cast<const uint8_t*>(atlasPng.data()), atlasPng.size()));

    constexpr int sprites = 120;
    // Draws sprite i. Place, turn, scale, cell and alpha come from i alone, so the sprite is the
    // same in the one long frame and in a frame of its own.
    auto sprite = [&](VectorRenderer& r, int i, Image& image) {
        const float angle = float(i % 13) * 0.37f;
        const float scale = 0.5f + float(i % 7) * 0.25f;
        const float cx = float((i * 37) % 60) + 2.5f;
        const float cy = float((i * 23) % 60) + 1.25f;
        const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        // (x, y) in the sprite's own space to canvas pixels.
        auto at = [&](float x, float y, float u, float v) {
            return Vertex { c * x - s * y + cx, s * x + c * y + cy, u, v };
        };
        // Picks the cell in quarter steps of the atlas: sprite 6 takes u from 0.5 and v from 0.25.
        const float u0 = float(i % 4) * 0.25f, v0 = float((i / 4) % 4) * 0.25f;
        auto record = std::make_unique<ImageCmd>();
        record->image = ObjectRef<Image>(&image);
        record->vertices = { at(-4, 4, u0, v0 + 0.25f), at(-4, -4, u0, v0), at(4, 4, u0 + 0.25f, v0 + 0.25f),
            at(4, -4, u0 + 0.25f, v0) };
        // Changes from sprite to sprite, between 0.2 and 1, and yet a run stays a single call:
        // alpha must not break it.
        r.setGlobalAlpha(0.2f + float(i % 9) * 0.1f);
        r.drawImage(std::move(record));
    };
    struct Case {
        const char* name;
        int breakEvery; // 0: an unbroken run
        int breaker; // 0 fill, 1 composite operation, 2 another image
        // With another image at sprites 29, 59, 89 and 119, four runs of the atlas take turns with
        // four single sprites, 8 calls. With the operation changing at 40 and 80 there are 3 runs.
        size_t calls;
        uint32_t glDraws;
    } cases[] = {
        { "one run", 0, 0, 1, 1 },
        // Four runs and three convex fills of one draw each.
        { "fills between", 40, 0, 7, 7 },
        { "composite changes", 40, 1, 3, 3 },
        { "another image", 30, 2, 8, 8 },
    };
    auto scene = [&](VectorRenderer& r, const Case& c, int from, int to) {
        for (int i = from; i < to; i++) {
            // True for the last sprite of each group. With groups of 40 these are 39, 79 and 119,
            // and the fill goes in before the sprite: runs of 39, 40, 40 and 1 sprites with three
            // fills between them.
            const bool breaks = c.breakEvery && i % c.breakEvery == c.breakEvery - 1;
            if (breaks && c.breaker == 0) {
                // Takes back the alpha of the sprite before, which would otherwise fade the fill.
                r.setGlobalAlpha(1);
                r.setFillColor(0x30c0ff80);
                r.fillRect(float(i % 50), float(i % 40), 14, 9);
                r.setFillColor(0xffffffff); // the fill's alpha fades images too
            }
            // Set for each sprite and not just at a change, so a frame with a single sprite has
            // the right operation too. The last group sets it back to source-over.
            if (c.breaker == 1 && c.breakEvery)
                r.setCompositeOperation((i / c.breakEvery) % 2 ? 8 : 0); // lighter, source-over
            sprite(r, i, breaks && c.breaker == 2 ? *other : *atlas);
        }
    };
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    target->clear(0.2f, 0.1f, 0.4f, 0.5f);
    target->readBack();
    // The cleared target with nothing drawn, kept to tell further down how much the sprites
    // changed.
    const std::vector<uint8_t> background = target->pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0.2f, 0.1f, 0.4f, 0.5f);
        size_t calls = 0;
        const uint32_t before = GLStateCache::drawCallCount();
        draw([&](VectorRenderer& r) {
            scene(r, c, 0, sprites);
            calls = backend.callCount();
        });
        const uint32_t draws = GLStateCache::drawCallCount() - before;
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(draws, c.glDraws);
        const std::vector<uint8_t> merged = target->pixels();

        target->clear(0.2f, 0.1f, 0.4f, 0.5f);
        // A run cannot reach past the end of a frame, so each sprite is drawn on its own over what
        // the earlier ones left.
        for (int i = 0; i < sprites; i++)
            target->frame([&](VectorRenderer& r) { scene(r, c, i, i + 1); });
        target->readBack();
        const std::vector<uint8_t>& separate = target->pixels();
        ASSERT_EQ(merged.size(), separate.size());
        size_t differing = 0;
        for (size_t k = 0; k < merged.size(); k++)
            differing += merged[k] != separate[k];
        EXPECT_EQ(differing, 0u) << "bytes that differ between one draw per run and one draw per sprite";
        size_t drawn = 0;
        // Guards against two empty drawings that agree with each other: more than a quarter of the
        // bytes must differ from the background.
        for (size_t k = 0; k < merged.size(); k++)
            drawn += merged[k] != background[k];
        EXPECT_GT(drawn, merged.size() / 4) << "the sprites cover much of the target";
    }
    EXPECT_EQ(atlas->refCount(), 1) << "the merged records let go of the image";
}

TEST_F(VectorGLTest, AnImageRunPastTheQuadLimitGoesOnInANewDraw)
{
    // One draw takes at most 16,384 quads (its 16-bit indices); the quads
    // after that start a second call, and every quad is still drawn.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; i++)
        pixels.insert(pixels.end(), { 255, 0, 0, 255 });
    const std::string redPng = stbPng(pixels, 2, 2, 4);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setEncodedData(reinterpret_cast<const uint8_t*>(redPng.data()), redPng.size()));
    // Two quads more than one draw can take: 16,384 quads of four vertices use up the 65,536
    // values of a 16-bit index.
    constexpr int quads = 16384 + 2;
    size_t calls = 0;
    const uint32_t before = GLStateCache::drawCallCount();
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    draw([&](VectorRenderer& r) {
        for (int i = 0; i < quads; i++) {
            // The first run's quads on pixel (0, 0), the next ones on (10, 10) and (20, 20).
            const auto x = float(i < 16384 ? 0 : (i - 16383) * 10), y = x;
            auto cmd = std::make_unique<ImageCmd>();
            cmd->image = image;
            // A square of exactly one pixel, so that one probe tells whether the quad was drawn.
            cmd->vertices = { Vertex { x, y + 1, 0, 1 }, Vertex { x, y, 0, 0 }, Vertex { x + 1, y + 1, 1, 1 },
                Vertex { x + 1, y, 1, 0 } };
            r.drawImage(std::move(cmd));
        }
        calls = backend.callCount();
    });
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(GLStateCache::drawCallCount() - before, 2u);
    EXPECT_EQ(target->pixel(0, 0), red);
    EXPECT_EQ(target->pixel(10, 10), red) << "the second run";
    EXPECT_EQ(target->pixel(20, 20), red);
    EXPECT_EQ(target->pixel(5, 5), transparent);
    EXPECT_EQ(image->refCount(), 1);
}

TEST_F(VectorGLTest, SpecialisedProgramsDrawTheGeneralProgramsPixels)
{
    // Each draw uses the program made for its paint; the general program,
    // which works out every paint type for every fragment, is the reference.
    // A scene of every paint type (one colour and translucent, gradients,
    // stencilled fills and strokes, a clip, another composite operation,
    // text and image quads) must come out the same but for rounding: Mesa
    // compiles each program its own way (simple texture shaders take its
    // fixed-point path), which moves a channel by one at most.
    std::vector<uint8_t> texels;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            texels.insert(
                texels.end(), { uint8_t(x * 16), uint8_t(y * 16), uint8_t(200 - x * 8), uint8_t(40 + y * 13) });
    // A record that renders those texels and places them over (30, 46) to (62, 62).
    struct TexelText final : TextCmd {
        // Keeps a reference to the texels and not a copy, so the vector has to outlive the record.
        // Here it belongs to the test, and the records are used up by its frames.
        explicit TexelText(const std::vector<uint8_t>& texels)
            : texels(texels)
        {
        }
        bool render(TextBitmap& bitmap, TextQuad& quad) const override
        {
            if (!bitmap.resize(16, 16))
                return false;
            // Copies 16 * 16 * 4 = 1024 bytes, just what the bitmap was sized for, so the vector
            // must not be longer than that.
            std::copy(texels.begin(), texels.end(), bitmap.pixels.get());
            quad = { 30, 62, 30, 46, 62, 62, 62, 46 };
            return true;
        }
        const std::vector<uint8_t>& texels;
    };
    const std::string png = stbPng(texels, 16, 16, 4);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setEncodedData(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    const std::vector<uint8_t> linear = blackToWhite({ 0, 0, 64, 40 });
    const std::vector<uint8_t> radial = blackToWhite({ 40, 20, 2, 40, 20, 22 });

    // Takes a VectorContext and not a VectorRenderer, because the reference context below has no
    // renderer around it.
    auto scene = [&](VectorContext& c) {
        c.setFillColor(0x3080c0ff);
        c.fillRect(2, 2, 40, 30);
        c.setFillColor(0xff000080);
        c.beginPath();
        c.arc(false, 40, 40, 18.3f, 0, 2 * pi);
        c.fill();
        c.setFillColor(0x20ff40c0);
        c.beginPath();
        // The self-crossing star is not convex, so it brings the stencil and cover passes into the
        // scene.
        for (int k = 0; k < 5; k++) {
            const float a = -pi / 2 + float(k) * 4 * pi / 5;
            if (k == 0)
                c.moveTo(20 + 17 * std::cos(a), 40 + 17 * std::sin(a));
            else
                c.lineTo(20 + 17 * std::cos(a), 40 + 17 * std::sin(a));
        }
        c.closePath();
        c.fill();
        c.setFillPaint(0, linear.data(), linear.size());
        c.fillRect(44, 2, 18, 24);
        c.setFillPaint(1, radial.data(), radial.size());
        c.beginPath();
        c.arc(false, 40, 20, 12.5f, 0, 2 * pi);
        c.fill();
        c.setStrokeColor(0xffff00e0);
        c.setLineWidth(3.5f);
        c.setLineCap(1);
        c.beginPath();
        c.moveTo(4, 60);
        c.lineTo(30, 36.5f);
        c.lineTo(60, 58);
        c.stroke();
        c.setStrokePaint(0, linear.data(), linear.size());
        c.setLineWidth(1.25f);
        c.beginPath();
        c.moveTo(2, 10);
        c.lineTo(62, 14.5f);
        c.stroke();
        c.save();
        c.beginPath();
        c.arc(false, 32, 32, 14, 0, 2 * pi);
        c.clip();
        c.setFillColor(0xc040ffff);
        c.fillRect(16, 24, 40, 10);
        c.restore();
        c.setCompositeOperation(8); // lighter
        c.setFillColor(0x4040407f);
        c.fillRect(10, 10, 30, 30);
        c.setCompositeOperation(0);
        c.setGlobalAlpha(0.7f);
        c.drawText(std::make_unique<TexelText>(texels));
        for (int i = 0; i < 6; i++) {
            auto record = std::make_unique<ImageCmd>();
            record->image = image;
            const float x = float(i * 9) + 1.5f, y = float(i % 3) * 7 + 24.25f;
            // A slanted quad: the left side runs by (3, -12) and the bottom by (9, 3), so the
            // texels do not line up with the pixels and the sampling is put to use.
            record->vertices = { Vertex { x, y + 12, 0, 1 }, Vertex { x + 3, y, 0, 0 }, Vertex { x + 9, y + 15, 1, 1 },
                Vertex { x + 12, y + 3, 1, 0 } };
            c.setGlobalAlpha(0.3f + float(i) * 0.1f);
            c.drawImage(std::move(record));
        }
    };
    // Draws the scene with either context from the same background. The return type is deduced by
    // value, so the first result survives the second drawing.
    auto drawWith = [&](VectorContext& c) {
        target->clear(0.1f, 0.2f, 0.3f, 0.6f);
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_shared->context().defaultFramebuffer());
        c.beginFrame(size, size, 1);
        scene(c);
        c.endFrame(false);
        target->readBack();
        return target->pixels();
    };

    target->clear(0.1f, 0.2f, 0.3f, 0.6f);
    target->readBack();
    const std::vector<uint8_t> background = target->pixels();
    const std::vector<uint8_t> specialised = drawWith(target->renderer->context());

    GLContext& gl = m_shared->context();
    // The same flags as the renderer's backend plus the general program, so the program is what
    // differs between the two drawings.
    auto context = VectorContext::create(
        std::make_unique<VectorGLBackend>(VectorRenderer::backendFlags | VectorGLBackend::GeneralProgram, false,
            gl.defaultFramebuffer(), gl.createStencilBuffer()));
    ASSERT_TRUE(context);
    const std::vector<uint8_t> general = drawWith(*context);

    ASSERT_EQ(specialised.size(), general.size());
    size_t differing = 0, drawn = 0;
    for (size_t k = 0; k < general.size(); k++) {
        // Differences of one level pass. Beyond that all are counted and the first five are
        // printed. Byte 1030 is channel 2 of pixel 257, which is column 1 of row 4.
        if (std::abs(int(specialised[k]) - int(general[k])) > 1 && differing++ < 5)
            ADD_FAILURE() << "pixel " << (k / 4) % size << "," << (k / 4) / size << " channel " << k % 4 << ": "
                          << int(specialised[k]) << " against the general program's " << int(general[k]);
        drawn += general[k] != background[k];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, general.size() / 2) << "the scene covers most of the target";
}

TEST_F(VectorGLTest, RectanglesOverTheWholeFrameClearIt)
{
    // A rectangle that covers the frame with a paint that hides what is under
    // it is drawn as a clear, and what came before it in the frame is not
    // drawn at all. The pixels are those of the same rectangle filled as a path.
    constexpr int copy = 9;
    // Drawn first in each case. It must disappear under a rectangle that clears and show through
    // one that does not.
    const auto underneath = [](VectorRenderer& r) {
        r.setFillColor(0x00ff00ff);
        r.fillRect(4, 4, 20, 20);
        r.beginPath(), r.arc(false, 40, 40, 10, 0, 2 * pi), r.fill();
    };
    struct Case {
        const char* name;
        std::function<void(VectorRenderer&)> setUp;
        // x, y, width and height before the transform that setUp may have set.
        float rect[4];
        // Whether the rectangle must become a clear. This needs a paint that hides what is below,
        // a rectangle that still covers the frame after its transform, and no clip.
        bool cleared;
    } cases[] = {
        { "opaque, the frame exactly", [](VectorRenderer& r) { r.setFillColor(0x3060c0ff); }, { 0, 0, size, size },
            true },
        { "opaque, past the frame under a scale",
            [](VectorRenderer& r) {
                r.setFillColor(0xff8000ff);
                // Doubles and flips: x from 0 to 40 becomes -10 to 70, and y from 0 to 50 becomes
                // 100 down to 0. The frame is covered although the corners come in another order.
                r.setTransform(2, 0, 0, -2, -10, 100);
            },
            { 0, 0, 40, 50 }, true },
        { "translucent under copy",
            [](VectorRenderer& r) {
                r.setFillColor(0x80404080);
                r.setCompositeOperation(copy);
            },
            { -5, -5, 80, 80 }, true },
        { "translucent, blended over", [](VectorRenderer& r) { r.setFillColor(0xff000080); }, { 0, 0, size, size },
            false },
        { "opaque under a global alpha",
            [](VectorRenderer& r) {
                r.setFillColor(0xff0000ff);
                r.setGlobalAlpha(0.5f);
            },
            { 0, 0, size, size }, false },
        { "one column short", [](VectorRenderer& r) { r.setFillColor(0x3060c0ff); }, { 0, 0, size - 1, size }, false },
        // Its two corners span the frame, but the top right corner is left out.
        { "rotated", [](VectorRenderer& r) { r.setFillColor(0x3060c0ff), r.rotate(0.1f); }, { 0, 0, 80, 70 }, false },
        { "inside a clip",
            [](VectorRenderer& r) {
                // The clip takes in the left half of the frame. A clear would wipe the right half
                // too, so the rectangle has to be drawn.
                r.beginPath(), r.rect(0, 0, 32, 64), r.clip();
                r.setFillColor(0x3060c0ff);
            },
            { 0, 0, size, size }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float* rect = c.rect;
        target->clear(0, 0, 1, 1);
        draw([&](VectorRenderer& r) {
            underneath(r);
            c.setUp(r);
            // The reference: the same rectangle as a path with its own fill call, in place of
            // fillRect.
            r.beginPath(), r.rect(rect[0], rect[1], rect[2], rect[3]), r.fill();
        });
        std::vector<Pixel> filled;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                filled.push_back(target->pixel(x, y));

        target->clear(0, 0, 1, 1);
        uint32_t draws = 0;
        draw([&](VectorRenderer& r) {
            underneath(r);
            c.setUp(r);
            // Read after the scene underneath was recorded but before it was drawn, so the
            // difference also counts the draws of what lies under the rectangle.
            const uint32_t before = GLStateCache::drawCallCount();
            r.fillRect(rect[0], rect[1], rect[2], rect[3]);
            // Ends the frame by hand so that the draws take place between the two readings.
            r.context().endFrame(false);
            draws = GLStateCache::drawCallCount() - before;
            // Opens a new frame, so that the end of the frame in target->frame has one to close.
            r.context().beginFrame(float(size), float(size), 1);
        });
        int mismatches = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                if (target->pixel(x, y) != filled[size_t(y * size + x)] && mismatches++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(mismatches, 0);
        // A clear is not counted as a draw call, so zero means that the rectangle was cleared and
        // everything before it was dropped.
        if (c.cleared)
            EXPECT_EQ(draws, 0u) << "neither the rectangle nor what it covers is drawn";
        else
            EXPECT_GE(draws, 2u) << "what is under the rectangle and the rectangle are drawn";
    }

    // What follows the clear in the frame is drawn over it.
    target->clear(0, 0, 0, 0);
    draw([](VectorRenderer& r) {
        r.setFillColor(0xff0000ff);
        r.fillRect(0, 0, size, size);
        r.setFillColor(0x0000ffff);
        r.fillRect(8, 8, 8, 8);
        // Clears a part of the frame, and must leave the red around it alone.
        r.clearRect(40, 40, 8, 8);
    });
    EXPECT_EQ(target->pixel(2, 2), red);
    EXPECT_EQ(target->pixel(10, 10), blue);
    EXPECT_EQ(target->pixel(44, 44), transparent);
}

TEST_F(VectorGLTest, EllipseQuadsDrawTheFlattenedCirclesPixels)
{
    // Whole circles are drawn as ellipse quads whose fragments work out their
    // coverage; the same scenes with every circle flattened are the reference.
    // Inside and outside the pixels are the same; on the edge a polygon's
    // fringe and the distance to the ellipse differ by a few levels, never by
    // much, and the quad covers the flattened circle's area. Circles the quad
    // does not take are drawn flattened by both, byte for byte.
    const std::vector<uint8_t> radial = blackToWhite({ 32, 32, 2, 32, 32, 22 });
    // Returns a scene that fills one opaque circle. The lambda holds cx, cy and r by value,
    // because it is called long after these parameters are gone.
    auto circle = [](float cx, float cy, float r) {
        return [=](VectorContext& c) {
            c.setFillColor(0x2060e0ff);
            c.beginPath();
            c.arc(false, cx, cy, r, 0, 2 * pi);
            c.fill();
        };
    };
    struct Case {
        const char* name;
        std::function<void(VectorContext&)> scene;
        // Whether the circle is expected to be drawn as an ellipse quad. If not, both contexts
        // flatten it.
        bool quad;
    } cases[] = {
        { "a circle", circle(32.3f, 31.6f, 20.5f), true },
        { "a small circle", circle(20.5f, 40.25f, 4.3f), true },
        { "translucent",
            [](VectorContext& c) {
                c.setFillColor(0xff802080);
                c.beginPath();
                // Runs counter-clockwise from 1 to -6, which is 7 radians and more than the 6.28
                // of a full turn. It counts as a whole circle although it does not start at 0.
                c.arc(true, 30, 33, 15, 1, -6);
                c.fill();
            },
            true },
        { "turned and scaled",
            [&](VectorContext& c) {
                // The last call applies to the circle first: it is scaled to a radius of 18, then
                // turned, then moved to the middle.
                c.translate(32, 32), c.rotate(0.5f), c.scale(1.5f, 1.5f), circle(0.2f, 0.1f, 12)(c);
            },
            true },
        { "stretched", [&](VectorContext& c) { c.translate(32, 32), c.scale(2.2f, 0.7f), circle(0, 0, 13)(c); }, true },
        { "skewed", [&](VectorContext& c) { c.transform(1, 0, 0.6f, 1, 10, 8), circle(20, 25, 14)(c); }, true },
        { "mirrored", [&](VectorContext& c) { c.translate(64, 0), c.scale(-1, 1), circle(30, 30, 18)(c); }, true },
        { "a radial gradient",
            [&](VectorContext& c) {
                c.setFillPaint(1, radial.data(), radial.size());
                c.beginPath();
                c.arc(false, 32, 32, 21, 0, 2 * pi);
                c.fill();
            },
            true },
        { "inside a clip",
            [&](VectorContext& c) {
                c.beginPath();
                c.rect(10, 6, 30, 44);
                c.clip();
                circle(32, 30, 22)(c);
            },
            true },
        { "past the largest radius", circle(40 - 20000, 32, 20000), false },
        { "under half a pixel", circle(20.5f, 20.5f, 0.3f), false },
        { "copy", [&](VectorContext& c) { c.setCompositeOperation(9), circle(32, 32, 20)(c); }, false },
        { "destination-in", [&](VectorContext& c) { c.setCompositeOperation(5), circle(32, 32, 20)(c); }, false },
    };
    std::unique_ptr<VectorContext> flattening = flatteningContext();
    ASSERT_TRUE(flattening);
    const float background[4] = { 0.1f, 0.3f, 0.2f, 0.6f };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The renderer's own context is driven directly here, so both drawings take the same path
        // from clear to read back.
        const std::vector<uint8_t> quads = drawnBy(target->renderer->context(), c.scene, background);
        const std::vector<uint8_t> flat = drawnBy(*flattening, c.scene, background);
        ASSERT_EQ(quads.size(), flat.size());
        int largest = 0;
        size_t differing = 0;
        int64_t sums[4] = {};
        for (size_t k = 0; k < quads.size(); k++) {
            const int difference = int(quads[k]) - int(flat[k]);
            // The largest difference catches a pixel that is far off, and the signed sums catch an
            // edge that lies too far in or out all the way round while no pixel stands out.
            largest = std::max(largest, std::abs(difference));
            differing += difference != 0;
            sums[k % 4] += difference;
        }
        // Copy and destination-in belong here because they change the destination even where the
        // source is empty. A quad would wipe its corners outside the circle.
        if (!c.quad) {
            EXPECT_EQ(differing, 0u) << "flattened by both";
            continue;
        }
        // Without a single difference the circle was most likely flattened after all, and the
        // checks below would say nothing about quads.
        EXPECT_GT(differing, 0u) << "drawn as a quad";
        EXPECT_LE(largest, 40) << "the largest difference of a channel";
        for (int channel = 0; channel < 4; channel++)
            EXPECT_LT(std::abs(sums[channel]), 2 * 255) << "channel " << channel << ": the area differs";
    }
}

TEST_F(VectorGLTest, CircleEdgeCoverageAtKnownPixels)
{
    // A circle of radius 20 about the pixel centre (32.5, 32.5), however the
    // transform makes it: 255 inside, 0 outside, and on the edge (centres
    // 20 from the middle, the circle's edge 20 less what flattening cuts off
    // it) a little under half.
    struct Case {
        const char* name;
        // Moves the origin to a pixel centre and scales so that each case ends up with a radius of
        // 20 on the target: 10 * 2, or 80 * 0.25.
        std::function<void(VectorRenderer&)> place; // then a circle of radius `r` at the origin
        float r;
    } cases[] = {
        { "plain", [](VectorRenderer& r) { r.translate(32.5f, 32.5f); }, 20 },
        { "turned", [](VectorRenderer& r) { r.translate(32.5f, 32.5f), r.rotate(0.4f); }, 20 },
        { "scaled up", [](VectorRenderer& r) { r.translate(32.5f, 32.5f), r.scale(2, 2); }, 10 },
        { "scaled down", [](VectorRenderer& r) { r.translate(32.5f, 32.5f), r.scale(0.25f, 0.25f); }, 80 },
        { "mirrored", [](VectorRenderer& r) { r.translate(32.5f, 32.5f), r.scale(1, -1); }, 20 },
    };
    // Centres at most 19 from the middle: (51, 32) is exactly 19 away and (45, 45) is 18.4. That
    // is a pixel or more inside the edge, so they must be fully covered.
    const int inside[][2] = { { 32, 32 }, { 51, 32 }, { 13, 32 }, { 32, 51 }, { 32, 13 }, { 45, 45 } };
    const int edge[][2] = { { 52, 32 }, { 12, 32 }, { 32, 52 }, { 32, 12 } };
    // The nearest of these are 21 from the middle, and (47, 47) is 21.2 away, just past where the
    // fade ends.
    const int outside[][2] = { { 53, 32 }, { 11, 32 }, { 32, 53 }, { 32, 11 }, { 47, 47 }, { 1, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0, 0, 0, 0);
        draw([&](VectorRenderer& r) {
            r.setFillColor(0x0000ffff);
            c.place(r);
            r.beginPath();
            r.arc(false, 0, 0, c.r, 0, 2 * pi);
            r.fill();
        });
        for (const auto& p : inside)
            EXPECT_EQ(target->pixel(p[0], p[1]), blue) << "inside at " << p[0] << "," << p[1];
        for (const auto& p : outside)
            EXPECT_EQ(target->pixel(p[0], p[1]), transparent) << "outside at " << p[0] << "," << p[1];
        for (const auto& p : edge) {
            const Pixel got = target->pixel(p[0], p[1]);
            // Half coverage would be 127.5. The upper bound of 124 lies below it because
            // flattening draws the edge slightly inside the true circle.
            EXPECT_GE(got[3], 100) << "edge at " << p[0] << "," << p[1];
            EXPECT_LE(got[3], 124) << "edge at " << p[0] << "," << p[1];
            EXPECT_EQ(got[2], got[3]) << "premultiplied blue";
        }
    }
}

TEST_F(VectorGLTest, PartialArcsKeepTheirShape)
{
    // Only a whole circle may be drawn as one: a part of a turn is closed by
    // its chord, and a circle after a move keeps the move's line.
    struct Case {
        const char* name;
        std::function<void(VectorRenderer&)> path;
        std::vector<std::array<int, 2>> covered;
        // Pixels inside the full circle but beyond the chord, as well as pixels outside it. For
        // three quarters of a turn the chord runs where x - y = 20: (45, 19) has 26 and is empty,
        // though it is just 18.4 from the centre.
        std::vector<std::array<int, 2>> empty;
    } cases[] = {
        { "three quarters", [](VectorRenderer& r) { r.arc(false, 32, 32, 20, 0, 1.5f * pi); },
            { { 20, 44 }, { 44, 44 }, { 20, 20 }, { 40, 26 } }, { { 45, 19 }, { 48, 22 } } },
        { "a half", [](VectorRenderer& r) { r.arc(false, 32, 32, 20, 0, pi); }, { { 32, 44 }, { 20, 36 } },
            { { 32, 20 }, { 44, 28 } } },
        { "a half counter-clockwise", [](VectorRenderer& r) { r.arc(true, 32, 32, 20, 0, pi); },
            { { 32, 20 }, { 44, 28 } }, { { 32, 44 }, { 20, 36 } } },
        { "all but a fifth of a turn", [](VectorRenderer& r) { r.arc(false, 32, 32, 20, 0, 1.6f * pi); },
            { { 20, 44 }, { 32, 20 } }, { { 47, 21 } } },
        { "a move to the centre first",
            [](VectorRenderer& r) {
                // Adds a line from the centre to the start of the arc at (52, 32). The shape still
                // looks like the full disc, but the path is no longer a circle alone.
                r.moveTo(32, 32);
                r.arc(false, 32, 32, 20, 0, 2 * pi);
            },
            { { 32, 32 }, { 45, 19 }, { 20, 44 } }, { { 53, 32 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0, 0, 0, 0);
        draw([&](VectorRenderer& r) {
            r.setFillColor(0xff0000ff);
            r.beginPath();
            c.path(r);
            r.fill();
        });
        for (const auto& p : c.covered)
            EXPECT_EQ(target->pixel(p[0], p[1]), red) << "covered at " << p[0] << "," << p[1];
        for (const auto& p : c.empty)
            EXPECT_EQ(target->pixel(p[0], p[1]), transparent) << "empty at " << p[0] << "," << p[1];
    }
}

TEST_F(VectorGLTest, TranslucentCirclesBlendEachOnItsOwn)
{
    // Overlapping translucent circles: each fill goes over what the ones
    // before it left, in order, whether they share a draw (one colour) or
    // not. References from source-over on premultiplied colour.
    struct Circle {
        float cx, cy, r;
    };
    // The first two overlap between x = 26 and x = 38, and the third lies across the lower part of
    // that overlap.
    const Circle circles[3] = { { 24, 30, 14 }, { 40, 30, 14 }, { 32, 40, 8 } };
    struct Case {
        const char* name;
        uint32_t colours[3];
        size_t calls;
    } cases[] = {
        { "three colours", { 0xff000080, 0x0000ff80, 0x00ff0080 }, 3 },
        { "one colour, one draw", { 0xff000080, 0xff000080, 0xff000080 }, 1 },
    };
    // One pixel each for the first circle alone, the second alone, the first two together, all
    // three, and none. Each is well away from the edges, so coverage is either full or nothing.
    const int probes[][2] = { { 14, 30 }, { 50, 30 }, { 32, 26 }, { 32, 37 }, { 32, 4 } };
    auto& backend = static_cast<VectorGLBackend&>(target->renderer->context().backend());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0, 0, 0, 0);
        size_t calls = 0;
        draw([&](VectorRenderer& r) {
            for (int i = 0; i < 3; i++) {
                r.setFillColor(c.colours[i]);
                r.beginPath();
                r.arc(false, circles[i].cx, circles[i].cy, circles[i].r, 0, 2 * pi);
                r.fill();
            }
            calls = backend.callCount();
        });
        EXPECT_EQ(calls, c.calls);
        for (const auto& p : probes) {
            float expected[4] = { 0, 0, 0, 0 };
            for (int i = 0; i < 3; i++) {
                const Circle& k = circles[i];
                // Leaves out circles that do not fully cover the probe. The 1 taken off the radius
                // keeps their faded edges out of the reference.
                if (std::hypot(float(p[0]) + 0.5f - k.cx, float(p[1]) + 0.5f - k.cy) > k.r - 1)
                    continue;
                const uint32_t rgba = c.colours[i];
                const float a = float(rgba & 0xff) / 255;
                // Unpacks 0xRRGGBBAA and multiplies by alpha. With one colour at (32, 37), alpha
                // grows from 0.502 to 0.752 and then to 0.876 over the three circles.
                const float source[4] = { float(rgba >> 24) / 255 * a, float((rgba >> 16) & 0xff) / 255 * a,
                    float((rgba >> 8) & 0xff) / 255 * a, a };
                for (int channel = 0; channel < 4; channel++)
                    expected[channel] = source[channel] + expected[channel] * (1 - a);
            }
            const Pixel got = target->pixel(p[0], p[1]);
            for (int channel = 0; channel < 4; channel++)
                EXPECT_NEAR(got[channel], expected[channel] * 255, 2)
                    << "at " << p[0] << "," << p[1] << " channel " << channel;
        }
    }
}

TEST_F(VectorGLTest, SmallCirclesAndHugeOnesFollowTheirCircle)
{
    // Down to a radius under a pixel a circle's coverage adds up to the area
    // of its flattened polygon (a little less than the circle's), wherever its
    // centre falls on the pixels, but for what sampling a shape of a few
    // pixels at their centres gives or takes; and the edge of a circle of
    // radius 5,000 crossing the target is where the circle is, to a tenth of
    // a pixel.
    auto recording = std::make_unique<RecordingVectorBackend>(false);
    // Taken before the backend moves into the context, which then owns it. It lets the test look
    // at the recorded outline while nothing is drawn with GL.
    RecordingVectorBackend& flattened = *recording;
    auto flattening = VectorContext::create(std::move(recording));
    ASSERT_TRUE(flattening);
    for (float r : { 0.8f, 1.0f, 1.5f, 3.0f }) {
        // The flattened polygon of the circle, its points put on the circle.
        flattening->beginFrame(size, size, 1);
        flattening->beginPath();
        flattening->arc(false, 0, 0, r, 0, 2 * pi);
        flattening->fill();
        // The circle just recorded is the last draw. Its path's first fillCount vertices are the
        // outline.
        const std::vector<Vertex>& points = flattened.draws.back().vertices;
        const int32_t count = flattened.draws.back().paths[0].fillCount;
        double polygon = 0;
        for (int32_t i = 0; i < count; i++) {
            const Vertex& a = points[size_t(i)];
            // The index wraps, so the last point is joined to the first and the polygon closes.
            const Vertex& b = points[size_t((i + 1) % count)];
            // Adds up the triangles between the centre and each side. The cross product over both
            // lengths is the sine of the angle between the points, so 0.5 * r * r times it is the
            // triangle with its corners at radius r, wherever the recorded points lie.
            polygon += 0.5 * r * r * std::fabs(a.x * b.y - b.x * a.y) / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y));
        }
        // On a pixel corner, on a pixel centre and in between, since a shape this small meets
        // different sample points in each place.
        for (const auto& centre : { std::array<float, 2> { 20, 20 }, { 30.5f, 30.5f }, { 40.25f, 20.7f } }) {
            SCOPED_TRACE(testing::Message() << "radius " << r << " at " << centre[0] << "," << centre[1]);
            target->clear(0, 0, 0, 0);
            draw([&](VectorRenderer& renderer) {
                renderer.setFillColor(0xffffffff);
                renderer.beginPath();
                renderer.arc(false, centre[0], centre[1], r, 0, 2 * pi);
                renderer.fill();
            });
            double covered = 0;
            // Starts at byte 3 and steps by 4 to add up alpha: each pixel gives its share of
            // coverage, and the sum is the area in pixels.
            for (size_t k = 3; k < target->pixels().size(); k += 4)
                covered += target->pixels()[k] / 255.0;
            EXPECT_NEAR(covered, polygon, 0.12 * polygon);
        }
    }

    // Puts the rightmost point of the circle at x = 52.5, so a nearly straight edge crosses the
    // target with the inside to its left.
    const float cx = 52.5f - 5000, cy = 32.25f, r = 5000;
    target->clear(0, 0, 0, 0);
    draw([&](VectorRenderer& renderer) {
        renderer.setFillColor(0xffffffff);
        renderer.beginPath();
        renderer.arc(false, cx, cy, r, 0, 2 * pi);
        renderer.fill();
    });
    expectPixels(
        [&](float x, float y) -> std::optional<Pixel> {
            // Distance from the circle's edge, negative inside. Worked out in double, because the
            // square of 5,000 is 25,000,000, more than the 24 bits of a float can hold exactly.
            const float d = float(std::hypot(double(x) - cx, double(y) - cy) - r);
            if (d < -0.75f)
                return Pixel { 255, 255, 255, 255 };
            if (d > 0.6f)
                return transparent;
            // Coverage falls from 1 to 0 over one pixel across the edge: a centre 0.25 inside
            // gives 0.75, or 191. The tolerance of 30 levels then allows the edge to be off by
            // about 0.12 pixels.
            const int alpha = int(std::lround(std::clamp(0.5f - d, 0.0f, 1.0f) * 255));
            return Pixel { alpha, alpha, alpha, alpha };
        },
        30);
}
