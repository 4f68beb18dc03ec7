// The renderer's front end without GL: the state stack, commands in device
// space, arcs, gradient paints and what drawing hands the backend.
#include "RecordingVectorBackend.h"

#include "rt2/render2d/GradientBake.h"
#include "rt2/render2d/VectorContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// Drives a VectorContext over a recording backend, so what drawing hands over can be checked with
// no GL behind it. The fixture opens a 64 x 64 frame; a test then sets state, builds a path and
// draws, and reads the outcome from the context (state, commands, flattened paths) or from the
// recorder (draws, textures). The recorder's lists grow through a test, so checks look at the
// newest entry, use fixed indices, or clear the list first. Two geometry helpers near the end turn
// the vertices of a filled circle back into an area and a mapping, for the ellipse quad tests.
constexpr float pi = 3.14159265358979323846f;

// Shares one context and its recorder per test. The context owns the recorder, and the tests look
// into it through a borrowed pointer.
class VectorContextTest : public testing::Test {
protected:
    // Leaves the test inside an open frame with default state, so it can draw at once. A test that
    // needs a second frame calls beginFrame() again.
    void SetUp() override
    {
        auto backend = std::make_unique<RecordingVectorBackend>();
        // Taken before the move below, which leaves `backend` null.
        m_backend = backend.get();
        m_context = VectorContext::create(std::move(backend));
        ASSERT_TRUE(m_context);
        m_context->beginFrame(64, 64, 1);
    }

    // A gradient buffer: header floats, then (offset, packed colour) per stop.
    static std::vector<uint8_t> gradient(std::vector<float> header, std::vector<std::pair<float, uint32_t>> stops)
    {
        // Four bytes per header float and eight per stop: a linear header of 4 floats with 2 stops
        // takes 16 + 16 = 32 bytes.
        std::vector<uint8_t> bytes(header.size() * 4 + stops.size() * 8);
        std::memcpy(bytes.data(), header.data(), header.size() * 4);
        for (size_t i = 0; i < stops.size(); i++) {
            // Copied as raw bytes, the colour as one 32-bit word in the machine's own byte order.
            // Stop i starts at header bytes + 8 * i, with its colour 4 bytes further on.
            std::memcpy(&bytes[header.size() * 4 + i * 8], &stops[i].first, 4);
            std::memcpy(&bytes[header.size() * 4 + i * 8 + 4], &stops[i].second, 4);
        }
        return bytes;
    }
    // Needs a texture to have been created already, since back() on an empty list is undefined.
    // Call it again after setting another gradient rather than keep the reference.
    const std::vector<uint8_t>& lastTexels() const { return m_backend->textures.back().pixels; }

    // Borrowed from m_context, and valid as long as that context lives.
    RecordingVectorBackend* m_backend { nullptr };
    std::unique_ptr<VectorContext> m_context;
};

} // namespace

// Needs no fixture, since no context comes to exist: a backend whose creation fails and a null
// backend both give an empty pointer.
TEST(VectorContextCreation, FailsWhenTheBackendDoes)
{
    auto backend = std::make_unique<RecordingVectorBackend>();
    // Set before the move, as the recorder belongs to create() afterwards.
    backend->createSucceeds = false;
    EXPECT_FALSE(VectorContext::create(std::move(backend)));
    EXPECT_FALSE(VectorContext::create(nullptr));
}

TEST_F(VectorContextTest, StackHoldsThirtyTwoStates)
{
    // Each pass sets the width on the current state and then copies it. The save at i = 30 makes
    // the 32nd state; from i = 31 on, the width lands on that same top state, up to 39.
    for (int i = 0; i < 40; i++) {
        m_context->setLineWidth(float(i));
        m_context->save();
    }
    EXPECT_EQ(m_context->stateCount(), 32);
    // The 32nd state is the copy made at width 30; later saves were ignored
    // and later widths went onto it.
    EXPECT_EQ(m_context->getLineWidth(), 39.0f);
    m_context->restore();
    EXPECT_EQ(m_context->stateCount(), 31);
    EXPECT_EQ(m_context->getLineWidth(), 30.0f);
    // More restores than states: the bottom state stays whatever the surplus, with the width 0 it
    // was given in the first pass.
    for (int i = 0; i < 40; i++)
        m_context->restore();
    EXPECT_EQ(m_context->stateCount(), 1);
    EXPECT_EQ(m_context->getLineWidth(), 0.0f);

    m_context->beginFrame(64, 64, 1);
    EXPECT_EQ(m_context->stateCount(), 1);
    EXPECT_EQ(m_context->getLineWidth(), 1.0f) << "a frame starts from the defaults";
}

// The clip is made before the save, so restoring the copy is expected to record a pop although
// nothing was clipped between the two calls.
TEST_F(VectorContextTest, RestoringAClippedStatePopsAClip)
{
    m_context->rect(0, 0, 10, 10);
    m_context->clip();
    m_context->save();
    m_context->restore(); // the copy carries the clip flag
    ASSERT_EQ(m_backend->draws.size(), 2u);
    EXPECT_EQ(m_backend->draws[0].kind, "clip");
    EXPECT_EQ(m_backend->draws[1].kind, "clipPop");
    const VectorPath& path = m_backend->draws[0].paths[0];
    // The rectangle's four corners are counted as clip vertices. Fill and stroke counts stay 0, so
    // the clip draws no visible geometry of its own.
    EXPECT_EQ(path.clipVertexCount, 4);
    EXPECT_EQ(path.fillCount + path.strokeCount, 0);
}

// A move takes 3 floats (code, x, y) and a curve 7 (code and three points), hence 10 in all.
// Points are transformed when they are added, so a later change of transform leaves stored ones as
// they are.
TEST_F(VectorContextTest, CommandsAreStoredInDeviceSpace)
{
    m_context->translate(5, 0);
    m_context->moveTo(10, 0);
    // Composes with the translation: x now goes to 2x + 5, while the move already stored stays at
    // 15.
    m_context->scale(2, 2);
    // The quadratic's start is the untransformed last point with the new transform.
    m_context->quadTo(10, 10, 20, 0);
    const std::vector<float>& c = m_context->commands();
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 15);
    EXPECT_EQ(c[3], 2);
    // The first control point is start + 2/3 * (control - start), which for x is 10, so 25 on the
    // device. Had the start been taken back from device x 15 through the new transform it would be
    // 5, and this value about 21.67.
    EXPECT_FLOAT_EQ(c[4], 10 * 2 + 5);
    EXPECT_FLOAT_EQ(c[5], 2.0f / 3.0f * 10 * 2);
    EXPECT_FLOAT_EQ(c[8], 40 + 5);
}

// An arc adds one opening command of 3 floats, then one cubic of 7 floats per quarter turn begun.
// The expected sizes follow from that: counter-clockwise from 0 to pi / 2 sweeps three quarters,
// so 3 + 3 * 7 = 24. Equal or NaN angles still give one cubic, and an infinite sweep counts as a
// full turn.
TEST_F(VectorContextTest, ArcSegments)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool anticlockwise;
        float r, a0, a1;
        size_t commandFloats;
    } cases[] = {
        { "0 to 2 pi + 1 clockwise: a full circle in 4 cubics", false, 10, 0, 2 * pi + 1, 3 + 4 * 7 },
        { "a quarter", false, 10, 0, pi / 2, 3 + 1 * 7 },
        { "counter-clockwise a quarter backwards", true, 10, 0, -pi / 2, 3 + 1 * 7 },
        { "counter-clockwise the long way", true, 10, 0, pi / 2, 3 + 3 * 7 },
        { "an equal start and end", false, 10, 1, 1, 3 + 1 * 7 },
        { "infinite angles", false, 10, 0, inf, 3 + 4 * 7 },
        { "NaN angles", false, 10, std::nanf(""), 0, 3 + 1 * 7 },
        { "infinite radius", false, inf, 0, pi, 3 + 2 * 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the command list, so the size counted is that of this arc alone and its opening
        // command is a move.
        m_context->beginPath();
        m_context->arc(c.anticlockwise, 32, 32, c.r, c.a0, c.a1);
        EXPECT_EQ(m_context->commands().size(), c.commandFloats);
        EXPECT_EQ(m_context->commands()[0], 0) << "a move on an empty path";
    }
    m_context->beginPath();
    m_context->moveTo(0, 0);
    m_context->arc(false, 32, 32, 10, 1, 1);
    // Floats 0 to 2 are the moveTo, so index 3 is the code of the arc's opening command.
    EXPECT_EQ(m_context->commands()[3], 1) << "a line when the path has commands";
    // Filling is what flattens the commands into the cache read below.
    m_context->fill();
    // A fill of two points has no area and reaches no backend: the flattened path tells.
    ASSERT_EQ(m_context->currentCache().paths.size(), 1u);
    EXPECT_EQ(m_context->currentCache().paths[0].count, 2) << "the zero-length segment adds no point";
}

TEST_F(VectorContextTest, FillRectLeavesTheCurrentPath)
{
    m_context->rect(0, 0, 10, 10);
    m_context->fill();
    // Packed as red, green, blue, alpha from the high byte down: full red with alpha 0x80, which
    // is 128 / 255.
    m_context->setFillColor(0xff000080);
    m_context->fillRect(20, 20, 5, 5);
    // Fills the path from before the fillRect again, with no beginPath or rect in between. The
    // fillRect must not have replaced its commands or its flattened form.
    m_context->fill();
    ASSERT_EQ(m_backend->draws.size(), 3u);
    EXPECT_FLOAT_EQ(m_backend->draws[1].paint.innerColor.r, 1);
    EXPECT_NEAR(m_backend->draws[1].paint.innerColor.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(m_backend->draws[2].paths[0].count, 4);
    // The fillRect spans x 20 to 25, so bounds left over from it would reach 25 here.
    EXPECT_FLOAT_EQ(m_context->currentCache().bounds.maxX, 10) << "the current path is still the first rectangle";
}

// A fill of no area, after the transform, hands the backend nothing; a thin
// one still reaches it. Strokes of the same paths are drawn as before.
TEST_F(VectorContextTest, FillsWithoutAreaReachNoBackend)
{
    // `fills` is the number of draws the backend should see. The zero-area cases cover both a
    // shape that is flat by itself and one flattened by the transform.
    struct Case {
        const char* name;
        std::function<void(VectorContext&)> draw;
        size_t fills;
    } cases[] = {
        { "fillRect of width 0", [](VectorContext& c) { c.fillRect(10, 10, 0, 20); }, 0 },
        { "fillRect of height 0", [](VectorContext& c) { c.fillRect(10, 10, 20, 0); }, 0 },
        { "fillRect under scale(0, 1)",
            [](VectorContext& c) {
                // Translation first, then the scale inside it: every x collapses onto device x 30,
                // leaving a vertical line.
                c.translate(30, 0);
                c.scale(0, 1);
                c.fillRect(0, 0, 64, 64);
            },
            0 },
        { "clearRect under scale(1, 0)",
            [](VectorContext& c) {
                c.scale(1, 0);
                c.clearRect(0, 0, 64, 64);
            },
            0 },
        { "a move and a line, filled",
            [](VectorContext& c) {
                c.moveTo(10, 0);
                c.lineTo(10, 40);
                c.fill();
            },
            0 },
        { "a circle under scale(0, 1), filled",
            [](VectorContext& c) {
                c.translate(32, 32);
                c.scale(0, 1);
                c.arc(false, 0, 0, 20, 0, 2 * pi);
                c.fill();
            },
            0 },
        { "fillRect a tenth of a pixel wide",
            [](VectorContext& c) {
                c.translate(30, 0);
                // 100 units at 0.001 cover device x 30 to 30.1. Thin, but it has area, so it must
                // be drawn.
                c.scale(0.001f, 1);
                c.fillRect(0, 0, 100, 64);
            },
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case: the new frame resets the transform, which a scale by 0 would
        // otherwise pass on, beginPath drops the old path, and the clear makes the count below
        // this case's own.
        m_context->beginFrame(64, 64, 1);
        m_context->beginPath();
        m_backend->draws.clear();
        c.draw(*m_context);
        EXPECT_EQ(m_backend->draws.size(), c.fills);
    }
    // The counterpart: the same move and line that filled nothing is stroked, and has to reach the
    // backend with stroke vertices.
    m_context->beginFrame(64, 64, 1);
    m_context->beginPath();
    m_backend->draws.clear();
    m_context->moveTo(10, 0);
    m_context->lineTo(10, 40);
    m_context->stroke();
    ASSERT_EQ(m_backend->draws.size(), 1u);
    EXPECT_EQ(m_backend->draws[0].kind, "stroke");
    EXPECT_GT(m_backend->draws[0].paths[0].strokeCount, 0);
}

TEST_F(VectorContextTest, ClearRectIsTransparentCopy)
{
    // Chosen so that clearing has to override the state's operation. Adding a transparent colour
    // would leave the pixels as they were.
    m_context->setCompositeOperation(8); // lighter
    m_context->clearRect(0, 0, 4, 4);
    const RecordedDraw& draw = m_backend->draws.back();
    EXPECT_EQ(draw.paint.innerColor.a, 0);
    // The source times one plus the destination times zero: with a transparent source, the pixels
    // become transparent whatever they held.
    EXPECT_EQ(draw.composite.srcRGB, BlendOne);
    EXPECT_EQ(draw.composite.dstRGB, BlendZero);
}

TEST_F(VectorContextTest, CompositeIndexTable)
{
    // Index 0 is the usual source-over for premultiplied colours. The last two rows lie just
    // outside the range 0 to 10 and fall back to plain replacement.
    struct {
        int32_t index;
        int32_t source, destination;
    } cases[] = {
        { 0, BlendOne, BlendOneMinusSrcAlpha },
        { 3, BlendDstAlpha, BlendOneMinusSrcAlpha },
        { 10, BlendOneMinusDstAlpha, BlendOneMinusSrcAlpha },
        { -1, BlendOne, BlendZero },
        { 11, BlendOne, BlendZero },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const VectorCompositeOperation op = compositeOperationForIndex(c.index);
        // One pair of factors serves both colour and alpha, so each expected value is checked
        // twice.
        EXPECT_EQ(op.srcRGB, c.source);
        EXPECT_EQ(op.srcAlpha, c.source);
        EXPECT_EQ(op.dstRGB, c.destination);
        EXPECT_EQ(op.dstAlpha, c.destination);
    }
}

// A stroke thinner than a pixel is drawn one pixel wide with its alpha lowered. The global alpha
// gives one factor of 0.5 and the width, squared, the other two: 0.125.
TEST_F(VectorContextTest, ThinStrokesFadeInsteadOfThinning)
{
    m_context->setGlobalAlpha(0.5f);
    m_context->setLineWidth(0.5f);
    m_context->moveTo(0, 0);
    m_context->lineTo(10, 0);
    m_context->stroke();
    const RecordedDraw& draw = m_backend->draws.back();
    EXPECT_FLOAT_EQ(draw.strokeWidth, 1);
    EXPECT_FLOAT_EQ(draw.paint.innerColor.a, 0.5f * 0.5f * 0.5f);
}

TEST_F(VectorContextTest, GradientBake)
{
    // Texel i of the 1024 samples the gradient at i / 1024, so halfway from black to red is 512 /
    // 1024 * 255 = 127 after truncation. With stops at -1 and 2, texel 0 lies a third of the way
    // along: red 170, blue 85. With stops at 0.75 then 0.25, the last colour holds from 0.25 on,
    // so texel 512 is already blue.
    struct Case {
        const char* name;
        std::vector<std::pair<float, uint32_t>> stops;
        // (texel, r, g, b, a)
        std::vector<std::array<int, 5>> texels;
    } cases[] = {
        { "one stop fills everything", { { 0.5f, 0x00ff00ff } }, { { 0, 0, 255, 0, 255 }, { 1023, 0, 255, 0, 255 } } },
        { "two stops blend by the formula", { { 0, 0x000000ff }, { 1, 0xff0000ff } },
            { { 0, 0, 0, 0, 255 }, { 512, 127, 0, 0, 255 }, { 1023, 254, 0, 0, 255 } } },
        { "offsets outside [0, 1] clamp the texels, not the blend", { { -1, 0xff0000ff }, { 2, 0x0000ffff } },
            { { 0, 170, 0, 85, 255 }, { 1023, 85, 0, 169, 255 } } },
        { "a backward span writes nothing", { { 0.75f, 0xff0000ff }, { 0.25f, 0x0000ffff } },
            { { 100, 255, 0, 0, 255 }, { 512, 0, 0, 255, 255 }, { 900, 0, 0, 255, 255 } } },
        { "a NaN offset counts as 0", { { std::nanf(""), 0xff0000ff }, { 1, 0x0000ffff } },
            { { 0, 255, 0, 0, 255 }, { 512, 127, 0, 127, 255 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A linear header from (0, 0) to (100, 0). The length must not be 0, or no texture would
        // be baked; the texels depend on the stops alone.
        const std::vector<uint8_t> buffer = gradient({ 0, 0, 100, 0 }, c.stops);
        m_context->setFillPaint(0, buffer.data(), buffer.size());
        // Stops the test here if the size is wrong, since the loop below indexes as far as texel
        // 1023.
        ASSERT_EQ(lastTexels().size(), gradientTextureBytes);
        EXPECT_EQ(m_backend->textures.back().width, 1024);
        EXPECT_EQ(m_backend->textures.back().flags, ImageNearest);
        // t[0] is the texel index and t[1] to t[4] are its channels, compared within 1 to allow
        // for rounding.
        for (const auto& t : c.texels) {
            SCOPED_TRACE(t[0]);
            for (int channel = 0; channel < 4; channel++)
                EXPECT_NEAR(lastTexels()[size_t(t[0]) * 4 + size_t(channel)], t[1 + channel], 1);
        }
    }
}

// Each gradient paint keeps its texture while a state in use holds it: a
// saved one comes back with its texture after a restore, and the textures go
// once nothing holds them (at the next gradient or frame).
TEST_F(VectorContextTest, GradientTexturesLiveWhileAStateHoldsThem)
{
    const auto stops = std::vector<std::pair<float, uint32_t>> { { 0, 0x000000ff }, { 1, 0xffffffff } };
    const std::vector<uint8_t> buffer = gradient({ 0, 0, 50, 0 }, stops);
    m_context->setFillPaint(0, buffer.data(), buffer.size());
    // Texture ids are noted as they are made, so the deletions below can be told apart: this one
    // is held by the state about to be saved.
    const int32_t saved = m_context->state().fill.image;
    m_context->save();
    // Replaces the fill in the copied state alone. The state underneath still refers to the first
    // texture.
    m_context->setFillPaint(0, buffer.data(), buffer.size());
    const int32_t inner = m_context->state().fill.image;
    m_context->setStrokePaint(0, buffer.data(), buffer.size());
    const int32_t stroke = m_context->state().stroke.image;
    EXPECT_TRUE(m_backend->deletedTextures.empty()) << "the saved state still holds the first";
    // Drops the state that held `inner` and `stroke`, but the deletion waits for the next gradient
    // to be set.
    m_context->restore();
    EXPECT_EQ(m_context->state().fill.image, saved);
    m_context->setStrokeColor(0x000000ff);
    // Bakes the fourth texture, and on the way lets go of the two that no state holds. The
    // restored fill's texture must not be among them.
    m_context->setStrokePaint(0, buffer.data(), buffer.size());
    EXPECT_EQ(m_backend->deletedTextures, (std::vector<int32_t> { inner, stroke }));
    m_context->endFrame(false);
    // Resets the state to solid paints, which frees the remaining two: the saved fill's texture
    // and the last stroke's.
    m_context->beginFrame(64, 64, 1);
    EXPECT_EQ(m_backend->deletedTextures.size(), 4u) << "a new frame starts from solid paints";
    EXPECT_EQ(m_backend->textures.size(), 4u);
}

TEST_F(VectorContextTest, GradientPaints)
{
    const auto stops = std::vector<std::pair<float, uint32_t>> { { 0, 0x000000ff }, { 1, 0xffffffff } };
    // The line runs from (10, 20) to (60, 20), so its length, kept in extent[0], is 50.
    const std::vector<uint8_t> horizontal = gradient({ 10, 20, 60, 20 }, stops);
    m_context->setFillPaint(0, horizontal.data(), horizontal.size());
    const VectorPaint linear = m_context->state().fill;
    EXPECT_EQ(linear.image, m_backend->lastTextureId);
    EXPECT_EQ(linear.transform, (VectorTransform { 1, 0, 0, 1, 10, 20 })) << "horizontal: the plain translation";
    EXPECT_EQ(linear.extent[0], 50);

    const std::vector<uint8_t> vertical = gradient({ 10, 20, 10, 60 }, stops);
    m_context->setStrokePaint(0, vertical.data(), vertical.size());
    const VectorPaint down = m_context->state().stroke;
    // The paint's x axis is turned to run downwards from the start: (40, 0) in paint space lands
    // on (10, 60), the end of the gradient.
    EXPECT_EQ(down.transform, (VectorTransform { 0, 1, -1, 0, 10, 20 })) << "turned onto the axis";
    EXPECT_EQ(down.extent[0], 40);
    EXPECT_EQ(down.extent[1], 1);
    EXPECT_NE(down.image, linear.image);
    EXPECT_TRUE(m_backend->deletedTextures.empty()) << "the fill keeps its gradient texture";
    EXPECT_EQ(m_context->state().fill.image, linear.image);

    // Start and end coincide, so there is no direction to run along. The paint becomes transparent
    // without an image, and the linear texture goes because the fill was its sole holder.
    const std::vector<uint8_t> point = gradient({ 10, 20, 10, 20 }, stops);
    m_context->setFillPaint(0, point.data(), point.size());
    EXPECT_EQ(m_context->state().fill.image, 0) << "no length: nothing is painted";
    EXPECT_EQ(m_context->state().fill.innerColor.a, 0);
    EXPECT_EQ(m_backend->deletedTextures, std::vector<int32_t> { linear.image }) << "no state holds it any more";

    // A radial header has six floats. The first two become the translation and the last, 25, the
    // scale, so the paint works on a circle of unit size.
    const std::vector<uint8_t> radial = gradient({ 30, 40, 0, 0, 0, 25 }, stops);
    m_context->setFillPaint(1, radial.data(), radial.size());
    const VectorPaint round = m_context->state().fill;
    EXPECT_EQ(round.gradientType, VectorGradientType::Radial);
    EXPECT_EQ(round.transform, (VectorTransform { 25, 0, 0, 25, 30, 40 }));
    EXPECT_EQ(round.radius, 0.5f);

    // Buffers too short for their header, and unknown types, set no paint.
    const size_t textures = m_backend->textures.size();
    // 20 bytes hold five floats where the radial header needs six, and 12 bytes hold three where
    // the linear one needs four. The null buffer is refused although a size comes with it.
    m_context->setFillPaint(1, radial.data(), 20);
    m_context->setFillPaint(0, horizontal.data(), 12);
    m_context->setFillPaint(2, horizontal.data(), horizontal.size());
    m_context->setFillPaint(0, nullptr, 64);
    EXPECT_EQ(m_backend->textures.size(), textures);
    // A refused call leaves the previous paint in place, here the radial one.
    EXPECT_EQ(m_context->state().fill.transform, round.transform);
}

TEST_F(VectorContextTest, TextAndImageRecordsPassThrough)
{
    // A minimal record whose render() yields no bitmap. It must show up among the draws all the
    // same, because the context passes records on as they are.
    struct CountingText final : TextCmd {
        bool render(TextBitmap&, TextQuad&) const override { return false; }
    };
    m_context->setFillColor(0x336699cc);
    m_context->setGlobalAlpha(0.5f);
    m_context->drawText(std::make_unique<CountingText>());
    m_context->drawImage(std::make_unique<ImageCmd>());
    ASSERT_EQ(m_backend->draws.size(), 2u);
    EXPECT_EQ(m_backend->draws[0].kind, "text");
    EXPECT_EQ(m_backend->draws[1].kind, "image");
    // The image fades by the fill colour's alpha times the global alpha: 204 / 255 * 0.5 = 0.4.
    EXPECT_NEAR(m_backend->draws[1].paint.innerColor.a, 0xcc / 255.0 * 0.5, 1e-6);
}

namespace {

// A quad's area by the formula finishPaths() orients flattened paths with:
// positive for every fill drawn without the stencil.
float fillArea(const std::vector<Vertex>& v, int32_t first, int32_t count)
{
    float area = 0;
    // Sums the triangles of a fan around the first vertex, so fewer than three vertices give 0.
    // For (0, 0), (0, 1), (1, 1) the sum is 1 and the area +0.5; the opposite order gives -0.5.
    for (int32_t i = first + 2; i < first + count; i++) {
        const Vertex& a = v[size_t(first)];
        const Vertex& b = v[size_t(i - 1)];
        const Vertex& c = v[size_t(i)];
        area += (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
    }
    return area * 0.5f;
}

// The device point of unit-circle point (qx, qy), by the affine map the
// first three corners of an ellipse quad give.
std::array<float, 2> quadMap(const std::vector<Vertex>& v, float qx, float qy)
{
    // Vertices carry their unit-circle coordinates shifted by ellipseCoordinateOffset, so the
    // shift is taken off before any arithmetic.
    auto q = [&](int i, bool y) { return (y ? v[size_t(i)].v : v[size_t(i)].u) - ellipseCoordinateOffset; };
    // Solve p = c + m * q from corners 0, 1, 2.
    const float q1x = q(1, false) - q(0, false), q1y = q(1, true) - q(0, true);
    const float q2x = q(2, false) - q(0, false), q2y = q(2, true) - q(0, true);
    // Zero if the three corners' circle coordinates lie on one line; the divisions below rely on a
    // proper quad.
    const float det = q1x * q2y - q2x * q1y;
    const float p1x = v[1].x - v[0].x, p1y = v[1].y - v[0].y;
    const float p2x = v[2].x - v[0].x, p2y = v[2].y - v[0].y;
    // The matrix is the two position edges times the inverse of the two coordinate edges, written
    // out. It takes corner 0 to itself, and corners 1 and 2 to their positions.
    const float m00 = (p1x * q2y - p2x * q1y) / det, m01 = (p2x * q1x - p1x * q2x) / det;
    const float m10 = (p1y * q2y - p2y * q1y) / det, m11 = (p2y * q1x - p1y * q2x) / det;
    const float dx = qx - q(0, false), dy = qy - q(0, true);
    return { v[0].x + m00 * dx + m01 * dy, v[0].y + m10 * dx + m11 * dy };
}

} // namespace

TEST_F(VectorContextTest, OnlyALoneWholeCircleIsFilledAsAnEllipseQuad)
{
    // Switches the quads on in the recorder before anything is filled. The backends made at the
    // end of the test set it for themselves.
    m_backend->ellipses = true;
    // `quad` tells whether the path should become one quad; for false it may be flattened or not
    // drawn at all. The limit for a full turn is narrow: 6.28 stops 0.0032 radians short, a gap of
    // about 0.03 pixels at radius 10.
    struct Case {
        const char* name;
        std::function<void(VectorContext&)> path;
        bool quad;
    } cases[] = {
        { "a full turn", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 2 * pi); }, true },
        { "a full turn counter-clockwise", [](VectorContext& c) { c.arc(true, 30, 30, 10, 1, 1 - 2 * pi); }, true },
        { "more than a turn", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 10); }, true },
        { "2 pi to six decimals", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 6.283185f); }, true },
        { "a turn, closed", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 2 * pi), c.closePath(); }, true },
        { "a turn short by a visible gap", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 6.28f); }, false },
        { "three quarters", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 1.5f * pi); }, false },
        { "a half, closed", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, pi), c.closePath(); }, false },
        { "a move first", [](VectorContext& c) { c.moveTo(30, 30), c.arc(false, 30, 30, 10, 0, 2 * pi); }, false },
        { "a line after", [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 2 * pi), c.lineTo(0, 0); }, false },
        { "closed, then a line",
            [](VectorContext& c) { c.arc(false, 30, 30, 10, 0, 2 * pi), c.closePath(), c.lineTo(0, 0); }, false },
        { "two circles",
            [](VectorContext& c) { c.arc(false, 20, 20, 10, 0, 2 * pi), c.arc(false, 40, 40, 10, 0, 2 * pi); }, false },
        { "a rectangle first", [](VectorContext& c) { c.rect(0, 0, 4, 4), c.arc(false, 30, 30, 10, 0, 2 * pi); },
            false },
        { "radius 0", [](VectorContext& c) { c.arc(false, 30, 30, 0, 0, 2 * pi); }, false },
        { "a negative radius", [](VectorContext& c) { c.arc(false, 30, 30, -10, 0, 2 * pi); }, false },
        { "a NaN radius", [](VectorContext& c) { c.arc(false, 30, 30, std::nanf(""), 0, 2 * pi); }, false },
        { "an infinite centre",
            [](VectorContext& c) { c.arc(false, std::numeric_limits<float>::infinity(), 30, 10, 0, 2 * pi); }, false },
        { "under half a pixel", [](VectorContext& c) { c.arc(false, 30, 30, 0.3f, 0, 2 * pi); }, false },
        { "over the largest radius", [](VectorContext& c) { c.arc(false, 30, 30, 20000, 0, 2 * pi); }, false },
        { "flattened to a line", [](VectorContext& c) { c.scale(1, 0), c.arc(false, 30, 30, 10, 0, 2 * pi); }, false },
        { "lighter", [](VectorContext& c) { c.setCompositeOperation(8), c.arc(false, 30, 30, 10, 0, 2 * pi); }, true },
        { "xor", [](VectorContext& c) { c.setCompositeOperation(10), c.arc(false, 30, 30, 10, 0, 2 * pi); }, true },
        // These change pixels a transparent source reaches: a quad's corners would show.
        { "copy", [](VectorContext& c) { c.setCompositeOperation(9), c.arc(false, 30, 30, 10, 0, 2 * pi); }, false },
        { "source-in", [](VectorContext& c) { c.setCompositeOperation(1), c.arc(false, 30, 30, 10, 0, 2 * pi); },
            false },
        { "destination-in", [](VectorContext& c) { c.setCompositeOperation(5), c.arc(false, 30, 30, 10, 0, 2 * pi); },
            false },
        { "destination-atop", [](VectorContext& c) { c.setCompositeOperation(7), c.arc(false, 30, 30, 10, 0, 2 * pi); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also takes back the scale and composite operation that some cases set, which would
        // decide the following ones.
        m_context->beginFrame(64, 64, 1);
        m_context->beginPath();
        c.path(*m_context);
        m_context->fill();
        m_context->endFrame(false);
        ASSERT_EQ(m_backend->draws.back().kind, "flush");
        // Ending the frame records a flush, so this case's fill is the entry before it. If nothing
        // was filled, this is the previous case's flush instead. The first case must therefore be
        // one that does fill, or there would be no entry to look at.
        const RecordedDraw& draw = m_backend->draws[m_backend->draws.size() - 2];
        if (draw.kind != "fill") {
            EXPECT_FALSE(c.quad) << "nothing was filled";
            continue;
        }
        ASSERT_FALSE(draw.paths.empty());
        EXPECT_EQ(draw.paths[0].ellipse, c.quad);
        if (c.quad) {
            EXPECT_EQ(draw.paths.size(), 1u);
            // The four corners are the whole shape: no stroke vertices for a soft edge, and
            // convex, so a single fan covers it.
            EXPECT_EQ(draw.paths[0].fillCount, 4);
            EXPECT_EQ(draw.paths[0].strokeCount, 0);
            EXPECT_TRUE(draw.paths[0].convex);
        }
    }

    // A backend without ellipse quads, or without anti-aliasing, gets every circle flattened.
    for (bool antiAlias : { true, false }) {
        // Lacks one thing at a time: the first pass has anti-aliasing without ellipse quads, the
        // second ellipse quads without anti-aliasing.
        auto backend = std::make_unique<RecordingVectorBackend>(antiAlias);
        backend->ellipses = !antiAlias;
        RecordingVectorBackend& recorded = *backend;
        auto context = VectorContext::create(std::move(backend));
        ASSERT_TRUE(context);
        context->beginFrame(64, 64, 1);
        context->arc(false, 30, 30, 10, 0, 2 * pi);
        context->fill();
        ASSERT_EQ(recorded.draws.size(), 1u);
        EXPECT_FALSE(recorded.draws[0].paths[0].ellipse);
        // More than 8 vertices means a flattened outline; a quad would have 4.
        EXPECT_GT(recorded.draws[0].paths[0].fillCount, 8);
    }
}

TEST_F(VectorContextTest, EllipseQuadsBoundTheTransformedCircle)
{
    // The quad's corners carry unit-circle coordinates that an affine map
    // takes to their positions: the centre to the transformed centre, the
    // unit circle to the transformed circle less under a tenth of a pixel;
    // every side one pixel beyond the ellipse; and the winding of the
    // flattened fills, whatever the transform mirrors.
    m_backend->ellipses = true;
    // The last two transforms have a negative determinant, so they reverse the winding of whatever
    // is drawn unless the quad's corners are put in the other order.
    struct Case {
        const char* name;
        VectorTransform t;
    } cases[] = {
        { "identity", { 1, 0, 0, 1, 0, 0 } },
        { "turned and scaled",
            { 1.2f * std::cos(0.7f), 1.2f * std::sin(0.7f), -1.2f * std::sin(0.7f), 1.2f * std::cos(0.7f), 3, -2 } },
        { "stretched", { 2.5f, 0, 0, 0.6f, 1, 1 } },
        { "skewed", { 1, 0, 0.8f, 1, 0, 0 } },
        { "mirrored", { -1, 0, 0, 1, 64, 0 } },
        { "mirrored and turned", { 0, 1, 1, 0, 0, 0 } },
    };
    const float cx = 30.25f, cy = 28.5f, r = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_context->beginPath();
        // Replaces the transform rather than adding to it, so nothing carries over from one case
        // to the next.
        m_context->setTransform(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5]);
        m_context->arc(false, cx, cy, r, 0, 2 * pi);
        m_context->fill();
        const RecordedDraw& draw = m_backend->draws.back();
        ASSERT_TRUE(draw.paths[0].ellipse);
        const std::vector<Vertex>& v = draw.vertices;
        EXPECT_GT(fillArea(v, 0, 4), 0) << "wound as the flattened fills";

        // The map is solved from corners 0 to 2. Sending the fourth corner's coordinates through
        // it shows that all four agree on one affine map.
        const std::array<float, 2> fourth
            = quadMap(v, v[3].u - ellipseCoordinateOffset, v[3].v - ellipseCoordinateOffset);
        EXPECT_NEAR(fourth[0], v[3].x, 1e-3f);
        EXPECT_NEAR(fourth[1], v[3].y, 1e-3f);
        const std::array<float, 2> centre = quadMap(v, 0, 0);
        EXPECT_NEAR(centre[0], c.t[0] * cx + c.t[2] * cy + c.t[4], 1e-3f);
        EXPECT_NEAR(centre[1], c.t[1] * cx + c.t[3] * cy + c.t[5], 1e-3f);
        for (int k = 0; k < 16; k++) {
            const float a = float(k) * pi / 8;
            const std::array<float, 2> drawn = quadMap(v, std::cos(a), std::sin(a));
            const float ex = c.t[0] * (cx + r * std::cos(a)) + c.t[2] * (cy + r * std::sin(a)) + c.t[4];
            const float ey = c.t[1] * (cx + r * std::cos(a)) + c.t[3] * (cy + r * std::sin(a)) + c.t[5];
            // How much shorter the drawn radius is than the true one at this angle. It must not be
            // negative, as the quad's circle is narrowed, not widened.
            const float inward
                = std::hypot(ex - centre[0], ey - centre[1]) - std::hypot(drawn[0] - centre[0], drawn[1] - centre[1]);
            EXPECT_GE(inward, 0.0f) << "angle " << a;
            EXPECT_LT(inward, 0.1f) << "angle " << a;
        }
        // Each side of the quad lies a pixel beyond the ellipse's tangent parallel to it.
        for (int side = 0; side < 4; side++) {
            // The corners go round in order, and the modulo joins corner 3 back to corner 0 for
            // the last side.
            const Vertex& p0 = v[size_t(side)];
            const Vertex& p1 = v[size_t((side + 1) % 4)];
            const float length = std::hypot(p1.x - p0.x, p1.y - p0.y);
            float nearest = 1e9f;
            // Samples the drawn ellipse every half degree for the point closest to this side; the
            // cross product over the side's length is the distance to its line. At the largest
            // radius here, 30 pixels, the sampling misses the true tangent by under 0.001, well
            // inside the tolerance.
            for (int k = 0; k < 720; k++) {
                const float a = float(k) * pi / 360;
                const std::array<float, 2> e = quadMap(v, std::cos(a), std::sin(a));
                nearest = std::min(
                    nearest, std::fabs((p1.x - p0.x) * (e[1] - p0.y) - (p1.y - p0.y) * (e[0] - p0.x)) / length);
            }
            EXPECT_NEAR(nearest, 1.0f, 0.01f) << "side " << side;
        }
    }
}

TEST_F(VectorContextTest, EllipseQuadCoversTheAreaOfTheFlattenedCircle)
{
    // The quad's circle is narrowed to the area of the polygon flattening
    // makes (where its edges were before, and where a browser that flattens
    // arcs puts them), its points put on the circle (arc()'s cubics bulge out
    // by up to 0.027 % of the radius: not that), less the pi / 12 a fringe's
    // ramp adds to the coverage of any convex shape.
    auto flatBackend = std::make_unique<RecordingVectorBackend>(false);
    // A second recorder without anti-aliasing gives the plain polygon to measure against. The
    // reference is taken before the move, as the context then owns it.
    RecordingVectorBackend& flat = *flatBackend;
    auto flatContext = VectorContext::create(std::move(flatBackend));
    ASSERT_TRUE(flatContext);
    m_backend->ellipses = true;
    for (float r : { 0.8f, 1.0f, 2.5f, 4.0f, 10.0f, 10.3f, 20.5f, 29.0f, 100.0f, 1000.0f, 16000.0f }) {
        SCOPED_TRACE(r);
        flatContext->beginFrame(64, 64, 1);
        flatContext->beginPath();
        // Starts at the same angle, 0.4, as the circle drawn as a quad below, so both describe one
        // and the same arc.
        flatContext->arc(false, 32, 32, r, 0.4f, 0.4f + 2 * pi);
        flatContext->fill();
        const RecordedDraw& polygon = flat.draws.back();
        std::vector<Vertex> onCircle;
        for (int32_t i = 0; i < polygon.paths[0].fillCount; i++) {
            const Vertex& p = polygon.vertices[size_t(i)];
            // Each vertex is scaled about the centre by r / length. At radius 10, one that the
            // cubics put at 10.002 comes back to 10, while the chords between vertices, and the
            // area they cut off, remain.
            const double length = std::hypot(double(p.x) - 32, double(p.y) - 32);
            onCircle.push_back({ float(32 + (p.x - 32) * r / length), float(32 + (p.y - 32) * r / length), 0, 0 });
        }
        // At radius 0.8 the subtraction matters most: taking pi / 12 from a full circle's area
        // alone brings the radius down from 0.8 to about 0.746.
        const double area = fillArea(onCircle, 0, int32_t(onCircle.size())) - pi / 12;

        m_context->beginPath();
        m_context->arc(false, 32, 32, r, 0.4f, 0.4f + 2 * pi);
        m_context->fill();
        const RecordedDraw& quad = m_backend->draws.back();
        ASSERT_TRUE(quad.paths[0].ellipse);
        const std::array<float, 2> centre = quadMap(quad.vertices, 0, 0);
        // With no transform set, the quad's ellipse is a circle, so one point of it is enough to
        // measure the radius.
        const std::array<float, 2> edge = quadMap(quad.vertices, 1, 0);
        const double narrowed = std::hypot(edge[0] - centre[0], edge[1] - centre[1]);
        // Compared relative to the area, within 0.02 %, because the radii run from under a pixel
        // to 16000.
        EXPECT_NEAR(pi * narrowed * narrowed, area, 2e-4 * area);
        EXPECT_LT(narrowed, r);
        EXPECT_GT(narrowed, r - 0.15f);
    }
}

TEST_F(VectorContextTest, ACircleFilledAsAQuadStaysTheCurrentPath)
{
    m_backend->ellipses = true;
    m_context->arc(false, 30, 30, 10, 0, 2 * pi);
    m_context->fill();
    ASSERT_TRUE(m_backend->draws.back().paths[0].ellipse);
    // Stroking needs the outline's points, which the quad does not have, so the circle must be
    // flattened now from the same path.
    m_context->stroke();
    EXPECT_GT(m_backend->draws.back().paths[0].count, 8) << "the stroke has the flattened circle";

    // Extended after the fill, the path is flattened whole.
    m_context->beginPath();
    m_context->arc(false, 30, 30, 10, 0, 2 * pi);
    m_context->fill();
    // Without a beginPath the triangle joins the circle in one path. That is no longer a lone
    // circle, so both parts reach the backend as polygons.
    m_context->moveTo(0, 0);
    m_context->lineTo(5, 0);
    m_context->lineTo(0, 5);
    m_context->fill();
    ASSERT_EQ(m_backend->draws.back().paths.size(), 2u);
    EXPECT_FALSE(m_backend->draws.back().paths[0].ellipse);
    EXPECT_GT(m_backend->draws.back().paths[0].count, 8);

    // A frame ends and the next fills the path without a beginPath: as any
    // filled path, the circle is still there, flattened now.
    m_context->beginPath();
    m_context->arc(false, 30, 30, 10, 0, 2 * pi);
    m_context->fill();
    m_context->endFrame(false);
    // The fill after this gets no new path commands. What it draws has to come from the circle
    // filled in the frame before.
    m_context->beginFrame(64, 64, 1);
    m_context->fill();
    const RecordedDraw& next = m_backend->draws.back();
    ASSERT_EQ(next.kind, "fill");
    ASSERT_EQ(next.paths.size(), 1u);
    EXPECT_FALSE(next.paths[0].ellipse);
    EXPECT_GT(next.paths[0].count, 8);
    // The circle spans x 20 to 40, so the first vertex must fall within that, give or take half a
    // pixel. Vertices that were lost or zeroed would not.
    EXPECT_NEAR(next.vertices[0].x, 30, 10.5f);

    // A circle that was never filled goes with its frame, as any path's commands do.
    m_context->beginPath();
    m_context->arc(false, 30, 30, 10, 0, 2 * pi);
    // The frame ends without a fill, so the circle was never flattened, unlike the one above that
    // outlived its frame.
    m_context->endFrame(false);
    m_context->beginFrame(64, 64, 1);
    m_context->fill();
    EXPECT_TRUE(m_backend->draws.back().paths.empty()) << "no path, nothing filled";
}
