/*
 * Builds paths in memory and compares the float lists they record with values worked out by hand,
 * then checks the whole-number boxes that arcBounds gives for arcs of a circle. A list is flat:
 * each record is its type stored as a float, followed by its coordinates, so several tests compare
 * the sequence of types before they index single numbers. Angles are in radians with y growing
 * downwards, so a clockwise arc has rising angles. Both halves also feed in NaN and 1e30, where
 * the result must stay bounded.
 */
#include "rt2/render2d/displaylist/GraphicsPath.h"
#include "rt2/render2d/displaylist/ArcBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vorel {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

SolidFillPath emptyPath()
{
    return SolidFillPath(0xFF0000FF);
}

// The record types of a command list, in order.
std::vector<int> recordTypes(const std::vector<float>& commands)
{
    std::vector<int> types;
    for (size_t i = 0; i < commands.size();) {
        const int type = int(commands[i]);
        types.push_back(type);
        // A move or line takes 3 floats, a quadratic curve 5 and a cubic 7, the type included. The
        // step is positive for any type, so the walk ends; { 1, 20, 8, 3, 20, 10, 18, 10 } gives
        // type 1 at index 0 and type 3 at index 3.
        i += type == 1 || type == 2 ? 3 : type == 3 ? 5 : 7;
    }
    return types;
}

TEST(GraphicsPath, ArcOfMoreThanATurnStopsAfterFourSegments)
{
    auto path = emptyPath();
    path.appendArc(50, 40, 10, 10, 0.1f, 0.1f + 2 * pi, false);
    ASSERT_EQ((std::vector<int> { 1, 4, 4, 4, 4 }), recordTypes(path.commands));
    EXPECT_NEAR(50 + 10 * std::cos(0.1f), path.commands[1], 1e-4);
    EXPECT_NEAR(40 + 10 * std::sin(0.1f), path.commands[2], 1e-4);
    // The fourth curve ends at angle 2π, short of 0.1 + 2π.
    const size_t last = path.commands.size() - 2;
    // The last two floats are the end point of the last curve: 50 + 10 cos 2π = 60 and 40 + 10 sin
    // 2π = 40. The remaining 0.1 radian gets no curve.
    EXPECT_NEAR(60, path.commands[last], 1e-4);
    EXPECT_NEAR(40, path.commands[last + 1], 1e-4);
}

TEST(GraphicsPath, ArcSegmentsAreCubicQuarterCircles)
{
    auto path = emptyPath();
    path.penX = 10; // the pen is already at the start point: no move
    path.appendArc(0, 0, 10, 10, 0, pi / 2, false);
    // The control points lie k along the tangents, about 5.52 here: (10, 5.52) and (5.52, 10) for
    // the quarter from (10, 0) to (0, 10).
    const float k = 10 * 4.0f / 3 * std::tan(pi / 8);
    const std::vector<float> expected = { 4, 10, k, k, 10, 0, 10 };
    ASSERT_EQ(expected.size(), path.commands.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i], path.commands[i], 1e-4);
    }
}

TEST(GraphicsPath, AnticlockwiseArcRunsBackwards)
{
    auto path = emptyPath();
    path.appendArc(0, 0, 10, 10, 0, -pi, true);
    ASSERT_EQ((std::vector<int> { 1, 4, 4 }), recordTypes(path.commands));
    // The move fills indices 0 to 2 and the curves 3 to 9 and 10 to 16, so 8 and 15 hold the x of
    // the two end points.
    EXPECT_NEAR(0, path.commands[8], 1e-4); // through the top (angle -π/2)
    EXPECT_NEAR(-10, path.commands[9], 1e-4);
    EXPECT_NEAR(-10, path.commands[15], 1e-4); // to the left
    EXPECT_NEAR(0, path.commands[16], 1e-4);
}

TEST(GraphicsPath, ArcWithScriptAnglesStaysBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float angles[][2] = { { 0, 1e30f }, { 1e30f, 0 }, { nan, 1 }, { 0, nan }, { -1e30f, 1e30f } };
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a[0] << " to " << a[1]);
        for (bool anticlockwise : { false, true }) {
            auto path = emptyPath();
            path.appendArc(0, 0, 5, 5, a[0], a[1], anticlockwise);
            // The limit is one move of 3 floats and four curves of 7, or 31; a shorter list passes
            // too.
            EXPECT_LE(path.commands.size(), 3u + 4 * 7);
        }
    }
}

TEST(GraphicsPath, RoundRectShapes)
{
    {
        SCOPED_TRACE("corners meeting in the middle: the full ellipse");
        auto path = emptyPath();
        path.appendRoundRect(0, 0, 10, 10, 10, 10);
        ASSERT_EQ((std::vector<int> { 1, 4, 4, 4, 4 }), recordTypes(path.commands));
        EXPECT_EQ(10, path.commands[1]);
        EXPECT_EQ(5, path.commands[2]);
    }
    {
        SCOPED_TRACE("small corners, eh -1 takes ew");
        auto path = emptyPath();
        // A corner size is the full width of the corner's ellipse, so 4 gives a radius of 2: the
        // outline starts at (20, 10 - 2), and each corner is one quadratic curve with the
        // rectangle's own corner as control point.
        path.appendRoundRect(0, 0, 20, 10, 4, -1);
        const std::vector<float> expected = { 1, 20, 8, 3, 20, 10, 18, 10, 2, 2, 10, 3, 0, 10, 0, 8, 2, 0, 2, 3, 0, 0,
            2, 0, 2, 18, 0, 3, 20, 0, 20, 2, 2, 20, 8 };
        EXPECT_EQ(expected, path.commands);
    }
    {
        SCOPED_TRACE("negative corners: the plain rectangle");
        auto path = emptyPath();
        path.appendRoundRect(1, 2, 3, 4, -2, 6);
        const std::vector<float> expected = { 1, 1, 2, 2, 4, 2, 2, 4, 6, 2, 1, 6, 2, 1, 2 };
        EXPECT_EQ(expected, path.commands);
    }
}

TEST(GraphicsPath, GradientKeepsItsDataAsSent)
{
    const float matrix[6] = { 819.2f, 0, 0, 409.6f, 5, 6 };
    std::vector<uint32_t> words;
    for (float v : matrix)
        words.push_back(std::bit_cast<uint32_t>(v));
    words.insert(
        words.end(), { std::bit_cast<uint32_t>(0.0f), 0xFF0000FFu, std::bit_cast<uint32_t>(1.0f), 0x0000FF80u });
    // Six matrix words and two stops of ratio and colour make 10 words, or 40 bytes. Ratios are
    // float bits and colours plain integers in the same list.
    GradientFillPath path(1, words);
    EXPECT_EQ(uint32_t(GraphicsPath::gradientFill), path.kind);
    EXPECT_EQ(40, path.dataSize);
    ASSERT_EQ(2u, path.stopCount());
    EXPECT_EQ(409.6f, path.matrixValue(3));
    EXPECT_EQ(1.0f, path.stopRatio(1));
    EXPECT_EQ(0x0000FF80u, path.stopColor(1));
}

TEST(ArcBounds, BoxesOfArcs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* name;
        float start, end;
        bool anticlockwise;
        ArcBox box;
    } cases[] = {
        // cos(float π/2) is just below 0, so the left side rounds out to 99.
        { "quarter through right and bottom", 0, pi / 2, false, { 99, 200, 110, 210 } },
        { "the other three quarters", 0, pi / 2, true, { 90, 190, 110, 210 } },
        { "short arc between extremes", 0.1f, 0.2f, false, { 109, 200, 110, 202 } },
        { "ends within 0.01: whole circle", 1, 1.005f, false, { 90, 190, 110, 210 } },
        { "end before start wraps", 3 * pi / 2, 0.1f, false, { 100, 190, 110, 201 } },
        { "a full turn", 0.1f, 0.1f + 2 * pi, false, { 90, 190, 110, 210 } },
        { "script angle 1e30: whole circle", 0, 1e30f, false, { 90, 190, 110, 210 } },
        { "NaN: whole circle", nan, 1, false, { 90, 190, 110, 210 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is rounded outwards. For 0.1 to 0.2 the x range 109.80 to 109.95 becomes 109 to
        // 110, and the y range 200.998 to 201.99 becomes 200 to 202.
        const ArcBox box = arcBounds(100, 200, 10, c.start, c.end, c.anticlockwise);
        EXPECT_EQ(c.box.left, box.left);
        EXPECT_EQ(c.box.top, box.top);
        EXPECT_EQ(c.box.right, box.right);
        EXPECT_EQ(c.box.bottom, box.bottom);
    }
}

// Angles far apart once counted every quarter turn between them, which
// never ended; the box must come back at once and stay inside the circle's.
TEST(ArcBounds, StartFarBeyondEndStaysInsideTheCircle)
{
    const ArcBox box = arcBounds(0, 0, 10, 1e30f, 0, false);
    EXPECT_GE(box.left, -10);
    EXPECT_GE(box.top, -10);
    EXPECT_LE(box.right, 10);
    EXPECT_LE(box.bottom, 10);
    EXPECT_LE(box.left, box.right);
}

} // namespace
} // namespace vorel
