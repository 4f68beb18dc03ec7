// The renderer's front end without GL: the state stack, commands in device
// space, arcs, gradient paints and what drawing hands the backend.
#include "RecordingVectorBackend.h"

#include "rt2/render2d/GradientBake.h"
#include "rt2/render2d/VectorContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr float pi = 3.14159265358979323846f;

class VectorContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RecordingVectorBackend>();
        m_backend = backend.get();
        m_context = VectorContext::create(std::move(backend));
        ASSERT_TRUE(m_context);
        m_context->beginFrame(64, 64, 1);
    }

    // A gradient buffer: header floats, then (offset, packed colour) per stop.
    static std::vector<uint8_t> gradient(std::vector<float> header, std::vector<std::pair<float, uint32_t>> stops)
    {
        std::vector<uint8_t> bytes(header.size() * 4 + stops.size() * 8);
        std::memcpy(bytes.data(), header.data(), header.size() * 4);
        for (size_t i = 0; i < stops.size(); i++) {
            std::memcpy(&bytes[header.size() * 4 + i * 8], &stops[i].first, 4);
            std::memcpy(&bytes[header.size() * 4 + i * 8 + 4], &stops[i].second, 4);
        }
        return bytes;
    }
    const std::vector<uint8_t>& lastTexels() const { return m_backend->textures.back().pixels; }

    RecordingVectorBackend* m_backend { nullptr };
    std::unique_ptr<VectorContext> m_context;
};

} // namespace

TEST(VectorContextCreation, FailsWhenTheBackendDoes)
{
    auto backend = std::make_unique<RecordingVectorBackend>();
    backend->createSucceeds = false;
    EXPECT_FALSE(VectorContext::create(std::move(backend)));
    EXPECT_FALSE(VectorContext::create(nullptr));
}

TEST_F(VectorContextTest, StackHoldsThirtyTwoStates)
{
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
    for (int i = 0; i < 40; i++)
        m_context->restore();
    EXPECT_EQ(m_context->stateCount(), 1);
    EXPECT_EQ(m_context->getLineWidth(), 0.0f);

    m_context->beginFrame(64, 64, 1);
    EXPECT_EQ(m_context->stateCount(), 1);
    EXPECT_EQ(m_context->getLineWidth(), 1.0f) << "a frame starts from the defaults";
}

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
    EXPECT_EQ(path.clipVertexCount, 4);
    EXPECT_EQ(path.fillCount + path.strokeCount, 0);
}

TEST_F(VectorContextTest, CommandsAreStoredInDeviceSpace)
{
    m_context->translate(5, 0);
    m_context->moveTo(10, 0);
    m_context->scale(2, 2);
    // The quadratic's start is the untransformed last point with the new transform.
    m_context->quadTo(10, 10, 20, 0);
    const std::vector<float>& c = m_context->commands();
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 15);
    EXPECT_EQ(c[3], 2);
    EXPECT_FLOAT_EQ(c[4], 10 * 2 + 5);
    EXPECT_FLOAT_EQ(c[5], 2.0f / 3.0f * 10 * 2);
    EXPECT_FLOAT_EQ(c[8], 40 + 5);
}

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
        m_context->beginPath();
        m_context->arc(c.anticlockwise, 32, 32, c.r, c.a0, c.a1);
        EXPECT_EQ(m_context->commands().size(), c.commandFloats);
        EXPECT_EQ(m_context->commands()[0], 0) << "a move on an empty path";
    }
    m_context->beginPath();
    m_context->moveTo(0, 0);
    m_context->arc(false, 32, 32, 10, 1, 1);
    EXPECT_EQ(m_context->commands()[3], 1) << "a line when the path has commands";
    m_context->fill();
    EXPECT_EQ(m_backend->draws.back().paths[0].count, 2) << "the zero-length segment adds no point";
}

TEST_F(VectorContextTest, FillRectLeavesTheCurrentPath)
{
    m_context->rect(0, 0, 10, 10);
    m_context->fill();
    m_context->setFillColor(0xff000080);
    m_context->fillRect(20, 20, 5, 5);
    m_context->fill();
    ASSERT_EQ(m_backend->draws.size(), 3u);
    EXPECT_FLOAT_EQ(m_backend->draws[1].paint.innerColor.r, 1);
    EXPECT_NEAR(m_backend->draws[1].paint.innerColor.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(m_backend->draws[2].paths[0].count, 4);
    EXPECT_FLOAT_EQ(m_context->currentCache().bounds.maxX, 10) << "the current path is still the first rectangle";
}

TEST_F(VectorContextTest, ClearRectIsTransparentCopy)
{
    m_context->setCompositeOperation(8); // lighter
    m_context->clearRect(0, 0, 4, 4);
    const RecordedDraw& draw = m_backend->draws.back();
    EXPECT_EQ(draw.paint.innerColor.a, 0);
    EXPECT_EQ(draw.composite.srcRGB, BlendOne);
    EXPECT_EQ(draw.composite.dstRGB, BlendZero);
}

TEST_F(VectorContextTest, CompositeIndexTable)
{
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
        EXPECT_EQ(op.srcRGB, c.source);
        EXPECT_EQ(op.srcAlpha, c.source);
        EXPECT_EQ(op.dstRGB, c.destination);
        EXPECT_EQ(op.dstAlpha, c.destination);
    }
}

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
        const std::vector<uint8_t> buffer = gradient({ 0, 0, 100, 0 }, c.stops);
        m_context->setFillPaint(0, buffer.data(), buffer.size());
        ASSERT_EQ(lastTexels().size(), gradientTextureBytes);
        EXPECT_EQ(m_backend->textures.back().width, 1024);
        EXPECT_EQ(m_backend->textures.back().flags, ImageNearest);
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
    const int32_t saved = m_context->state().fill.image;
    m_context->save();
    m_context->setFillPaint(0, buffer.data(), buffer.size());
    const int32_t inner = m_context->state().fill.image;
    m_context->setStrokePaint(0, buffer.data(), buffer.size());
    const int32_t stroke = m_context->state().stroke.image;
    EXPECT_TRUE(m_backend->deletedTextures.empty()) << "the saved state still holds the first";
    m_context->restore();
    EXPECT_EQ(m_context->state().fill.image, saved);
    m_context->setStrokeColor(0x000000ff);
    m_context->setStrokePaint(0, buffer.data(), buffer.size());
    EXPECT_EQ(m_backend->deletedTextures, (std::vector<int32_t> { inner, stroke }));
    m_context->endFrame(false);
    m_context->beginFrame(64, 64, 1);
    EXPECT_EQ(m_backend->deletedTextures.size(), 4u) << "a new frame starts from solid paints";
    EXPECT_EQ(m_backend->textures.size(), 4u);
}

TEST_F(VectorContextTest, GradientPaints)
{
    const auto stops = std::vector<std::pair<float, uint32_t>> { { 0, 0x000000ff }, { 1, 0xffffffff } };
    const std::vector<uint8_t> horizontal = gradient({ 10, 20, 60, 20 }, stops);
    m_context->setFillPaint(0, horizontal.data(), horizontal.size());
    const VectorPaint linear = m_context->state().fill;
    EXPECT_EQ(linear.image, m_backend->lastTextureId);
    EXPECT_EQ(linear.transform, (VectorTransform { 1, 0, 0, 1, 10, 20 })) << "horizontal: the plain translation";
    EXPECT_EQ(linear.extent[0], 50);

    const std::vector<uint8_t> vertical = gradient({ 10, 20, 10, 60 }, stops);
    m_context->setStrokePaint(0, vertical.data(), vertical.size());
    const VectorPaint down = m_context->state().stroke;
    EXPECT_EQ(down.transform, (VectorTransform { 0, 1, -1, 0, 10, 20 })) << "turned onto the axis";
    EXPECT_EQ(down.extent[0], 40);
    EXPECT_EQ(down.extent[1], 1);
    EXPECT_NE(down.image, linear.image);
    EXPECT_TRUE(m_backend->deletedTextures.empty()) << "the fill keeps its gradient texture";
    EXPECT_EQ(m_context->state().fill.image, linear.image);

    const std::vector<uint8_t> point = gradient({ 10, 20, 10, 20 }, stops);
    m_context->setFillPaint(0, point.data(), point.size());
    EXPECT_EQ(m_context->state().fill.image, 0) << "no length: nothing is painted";
    EXPECT_EQ(m_context->state().fill.innerColor.a, 0);
    EXPECT_EQ(m_backend->deletedTextures, std::vector<int32_t> { linear.image }) << "no state holds it any more";

    const std::vector<uint8_t> radial = gradient({ 30, 40, 0, 0, 0, 25 }, stops);
    m_context->setFillPaint(1, radial.data(), radial.size());
    const VectorPaint round = m_context->state().fill;
    EXPECT_EQ(round.gradientType, VectorGradientType::Radial);
    EXPECT_EQ(round.transform, (VectorTransform { 25, 0, 0, 25, 30, 40 }));
    EXPECT_EQ(round.radius, 0.5f);

    // Buffers too short for their header, and unknown types, set no paint.
    const size_t textures = m_backend->textures.size();
    m_context->setFillPaint(1, radial.data(), 20);
    m_context->setFillPaint(0, horizontal.data(), 12);
    m_context->setFillPaint(2, horizontal.data(), horizontal.size());
    m_context->setFillPaint(0, nullptr, 64);
    EXPECT_EQ(m_backend->textures.size(), textures);
    EXPECT_EQ(m_context->state().fill.transform, round.transform);
}

TEST_F(VectorContextTest, TextAndImageRecordsPassThrough)
{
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
    EXPECT_NEAR(m_backend->draws[1].paint.innerColor.a, 0xcc / 255.0 * 0.5, 1e-6);
}
