// Tessellation on the CPU: flattening, orientation, joins and the vertex
// counts of fills and strokes, checked against counts worked out by hand.
#include "rt2/render2d/PathTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace vorel;

namespace {

// Owns the cache that a test works on. Tessellators are made as temporaries around it, so whatever
// has to carry over from one step to the next lives in the cache and not in the tessellator.
struct Flattened {
    PathCache cache;
    void flatten(const std::vector<float>& commands)
    {
        PathTessellator(cache, {}).flatten(commands.data(), 0, int32_t(commands.size()));
    }
    // Sums the signed areas of the triangles fanned out from the first point. The corners (0,0),
    // (0,10), (10,10) give 10 * 10 - 0 * 10 = 100, halved to 50; the opposite order gives -50, and
    // fewer than three points give 0.
    float area(const VectorPath& path) const
    {
        const PathPoint* p = cache.points.data() + path.first;
        float sum = 0;
        for (int32_t i = 2; i < path.count; i++)
            sum += (p[i].x - p[0].x) * (p[i - 1].y - p[0].y) - (p[i - 1].x - p[0].x) * (p[i].y - p[0].y);
        return sum * 0.5f;
    }
};

} // namespace

TEST(PathTessellator, FlattensCommandsIntoPaths)
{
    // Commands are a flat run of floats, each a code with its operands: 0 x y moves, 1 x y draws a
    // line, 2 with three points draws a cubic, and 3 closes the path.
    struct Case {
        const char* name;
        std::vector<float> commands;
        std::vector<int32_t> counts; // points per path
        // Checked for the last path alone, and only where a path is expected. A path counts as
        // closed by command 3 or by returning to within the merging distance of its start, as the
        // point 0.005 away does.
        bool lastClosed;
    } cases[] = {
        { "lineTo on an empty path starts one", { 1, 5, 5, 1, 10, 5 }, { 2 }, false },
        { "the repeated closing point goes", { 0, 0, 0, 1, 10, 0, 1, 10, 10, 1, 0.005f, 0 }, { 3 }, true },
        { "close marks the path", { 0, 0, 0, 1, 10, 0, 1, 10, 10, 3 }, { 3 }, true },
        { "each move starts a path", { 0, 0, 0, 1, 10, 0, 0, 20, 20, 1, 30, 20, 1, 30, 30 }, { 2, 3 }, false },
        { "a degenerate cubic adds no point", { 0, 1, 1, 2, 1, 1, 1, 1, 1, 1 }, { 1 }, false },
        { "a cubic without a point adds nothing", { 2, 0, 0, 5, 5, 9, 9 }, {}, false },
        { "close without a path does nothing", { 3, 1, 4, 4 }, { 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flattened f;
        f.flatten(c.commands);
        // Fatal, since the loop below indexes the cache's paths by the expected count.
        ASSERT_EQ(f.cache.paths.size(), c.counts.size());
        for (size_t i = 0; i < c.counts.size(); i++)
            EXPECT_EQ(f.cache.paths[i].count, c.counts[i]) << "path " << i;
        if (!c.counts.empty()) {
            EXPECT_EQ(f.cache.paths.back().closed, c.lastClosed);
        }
        // Every point in these cases was given by a command, so each has to be marked as a corner.
        for (const PathPoint& point : f.cache.points)
            EXPECT_TRUE(point.flags & PointCorner);
    }
}

TEST(PathTessellator, CloseByPointsThenExtendKeepsNewPoints)
{
    // The repeated closing point leaves the array, so a later lineTo extends
    // the path with its own point rather than with the dropped one.
    Flattened f;
    std::vector<float> commands { 0, 0, 0, 1, 10, 0, 1, 10, 10, 1, 0, 0 };
    f.flatten(commands);
    ASSERT_EQ(f.cache.paths[0].count, 3);
    // The first run has four commands of three floats, so the second call resumes at offset 12 and
    // reads only the new lineTo, up to 15.
    const size_t flattened = commands.size();
    commands.insert(commands.end(), { 1, 5, 20 });
    // A new tessellator picks the path up from the cache alone, so the last path must still be
    // open to more points after an earlier flatten.
    PathTessellator(f.cache, {}).flatten(commands.data(), int32_t(flattened), int32_t(commands.size()));
    ASSERT_EQ(f.cache.paths[0].count, 4);
    bool hasNewPoint = false;
    // Searches for the point instead of expecting it last, because flattening may reverse a path's
    // order to make its area positive.
    for (int32_t i = 0; i < 4; i++)
        hasNewPoint |= f.cache.points[size_t(i)].x == 5 && f.cache.points[size_t(i)].y == 20;
    EXPECT_TRUE(hasNewPoint);
}

TEST(PathTessellator, CloseNeighboursMergeKeepingBothFlags)
{
    PathCache cache;
    PathTessellator tessellator(cache, {});
    tessellator.addPoint(1, 1, PointCorner); // no path yet: nothing
    EXPECT_TRUE(cache.points.empty());
    tessellator.addPath();
    tessellator.addPoint(0, 0, 0);
    // Only 0.005 from the point before it, so no second point is stored. The first position stays,
    // and the new flag is added to the old ones rather than lost.
    tessellator.addPoint(0.005f, 0, PointCorner);
    ASSERT_EQ(cache.points.size(), 1u);
    EXPECT_EQ(cache.points[0].x, 0);
    EXPECT_EQ(cache.points[0].flags, PointCorner);
}

TEST(PathTessellator, EveryPathEndsWithPositiveArea)
{
    // A square drawn clockwise and one drawn counter-clockwise end up alike,
    // so a non-zero fill of an inner square in the other direction cuts no hole.
    Flattened f;
    // By the area formula above, the outer square comes in at -100 and has to be turned round,
    // while the inner one is already at 36 and keeps its order.
    f.flatten({ 0, 0, 0, 1, 10, 0, 1, 10, 10, 1, 0, 10, 3, 0, 2, 2, 1, 2, 8, 1, 8, 8, 1, 8, 2, 3 });
    ASSERT_EQ(f.cache.paths.size(), 2u);
    EXPECT_GT(f.area(f.cache.paths[0]), 0);
    EXPECT_GT(f.area(f.cache.paths[1]), 0);
    // The bounds cover both subpaths: the inner square spans just 2 to 8, so these values have to
    // come from the outer one.
    EXPECT_FLOAT_EQ(f.cache.bounds.minX, 0);
    EXPECT_FLOAT_EQ(f.cache.bounds.maxY, 10);
}

TEST(PathTessellator, RoundCapSegmentsAreBounded)
{
    // For width 5.5 the ratio is 5.5 / 5.75, whose arc cosine is about 0.296, and pi / 0.592 = 5.3
    // rounds up to 6. Infinity over infinity is NaN, so both of the last rows have to fall back to
    // the minimum of 2.
    struct {
        float w;
        int32_t segments;
    } cases[] = {
        { 0.5f, 2 }, // max(2, ceil(pi / (2 acos(0.5 / 0.75))))
        { 5.5f, 6 },
        { 10.0f, 8 },
        { 0.0f, 2 },
        { 1e30f, 4096 }, // the ratio rounds to 1: infinitely many, bounded
        { std::numeric_limits<float>::infinity(), 2 },
        { std::numeric_limits<float>::quiet_NaN(), 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(PathTessellator::roundCapSegments(c.w, 0.25f), c.segments);
    }
}

// An open line with butt caps takes four vertices at each end, 8 in all. A plain miter adds 2 and
// a bevel 8, giving 10 and 16. A round cap of 6 segments takes 2 * 6 + 2 = 14, so two of them make
// 28.
TEST(PathTessellator, StrokeVertexCounts)
{
    const std::vector<float> line { 0, 10, 10, 1, 50, 10 };
    // A 150-degree turn: bevelled only past the limit of 2.4 that fills use.
    const std::vector<float> sharp { 0, 0, 0, 1, 100, 0, 1, 13.397459f, 50 };
    // The inner angle is about 2.3 degrees, so the miter would reach 1 / sin(1.15 degrees), about
    // 50 times the line width, well past the limit of 10. The 150-degree turn above reaches about
    // 3.9 and stays within it.
    const std::vector<float> hairpin { 0, 0, 0, 1, 100, 0, 1, 0, 4 };
    const std::vector<float> rightAngle { 0, 0, 0, 1, 10, 0, 1, 10, 10 };
    const std::vector<float> lonePoint { 0, 5, 5 };
    struct Case {
        const char* name;
        // A reference, so the command lists above must outlive the table. They do, as all of them
        // are locals of this test.
        const std::vector<float>& commands;
        float w;
        VectorLineCap cap;
        int32_t vertices;
    } cases[] = {
        { "butt caps", line, 5.5f, VectorLineCap::Butt, 8 },
        { "square caps", line, 5.5f, VectorLineCap::Square, 8 },
        { "round caps: 6 segments a half circle", line, 5.5f, VectorLineCap::Round, 28 },
        { "a miter within the limit", rightAngle, 0.5f, VectorLineCap::Butt, 10 },
        { "150 degrees within the stroke limit", sharp, 0.5f, VectorLineCap::Butt, 10 },
        { "a bevel past the miter limit", hairpin, 0.5f, VectorLineCap::Butt, 16 },
        // A lone point used to be walked as a segment to the point after it.
        { "a lone point makes no stroke", lonePoint, 5.5f, VectorLineCap::Round, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flattened f;
        f.flatten(c.commands);
        ASSERT_TRUE(PathTessellator(f.cache, {}).expandStroke(c.w, c.cap, VectorLineJoin::Miter, 10));
        EXPECT_EQ(f.cache.paths[0].strokeCount, c.vertices);
        // A stroke fills only the stroke range of the path; the fill range has to stay empty even
        // though the same cache can serve both.
        EXPECT_EQ(f.cache.paths[0].fillCount, 0);
    }
}

TEST(PathTessellator, CapsFadeOnlyAtTheirOuterEnds)
{
    Flattened f;
    f.flatten({ 0, 10, 10, 1, 50, 10 });
    ASSERT_TRUE(PathTessellator(f.cache, {}).expandStroke(5.5f, VectorLineCap::Butt, VectorLineJoin::Miter, 10));
    const Vertex* v = f.cache.vertices.data();
    // The strip runs from the start of the line to its end in pairs. v is 0 on the outer pair of
    // each cap and 1 on the inner pair, so the fade takes place within the caps and the body
    // between them is solid.
    const float expectedV[8] = { 0, 0, 1, 1, 1, 1, 0, 0 };
    // u alternates between the two sides of the strip, so it runs from 0 to 1 across the line at
    // every pair.
    const float expectedU[8] = { 0, 1, 0, 1, 0, 1, 0, 1 };
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].v, expectedV[i]);
        EXPECT_EQ(v[i].u, expectedU[i]);
    }
    // Butt: the fade is centred on the end point, the solid part starts half a fringe in.
    EXPECT_FLOAT_EQ(v[2].x, 10.5f);
    // The line starts at x = 10 and the fringe is one pixel wide, which puts the outer edge at 10
    // - 0.5 and the solid edge at 10 + 0.5.
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
}

TEST(PathTessellator, FillBevelsPastTheFillLimit)
{
    Flattened f;
    f.flatten({ 0, 0, 0, 1, 100, 0, 1, 13.397459f, 50 });
    // The corner at (100, 0) has an inner angle of 30 degrees and a miter ratio of 1 / sin(15
    // degrees), about 3.86, which is past the 2.4 given here.
    ASSERT_TRUE(PathTessellator(f.cache, {}).expandFill(1, VectorLineJoin::Miter, 2.4f));
    int32_t bevelled = 0;
    for (const PathPoint& point : f.cache.points)
        if (point.x == 100 && point.y == 0)
            bevelled += (point.flags & PointBevel) ? 1 : 0;
    EXPECT_EQ(bevelled, 1);
    f.flatten({});
    // The limit is now 10, above that corner's ratio of 3.86, so no point may carry the bevel flag
    // once the stroke has been expanded.
    ASSERT_TRUE(PathTessellator(f.cache, {}).expandStroke(0.5f, VectorLineCap::Butt, VectorLineJoin::Miter, 10));
    for (const PathPoint& point : f.cache.points)
        EXPECT_FALSE(point.flags & PointBevel) << point.x << "," << point.y;
}

TEST(PathTessellator, FillVertexCounts)
{
    // With anti-aliasing, each plain corner takes 2 fringe vertices and closing the loop 2 more: 4
    // * 2 + 2 = 10 for the rectangle. The arrow's two bevelled tips take 8 each, so it needs 2 * 8
    // + 2 * 2 + 2 = 22.
    struct Case {
        const char* name;
        std::vector<float> commands;
        float fringe;
        bool convex;
        int32_t fill;
        int32_t fringeVertices;
    } cases[] = {
        { "a rectangle with fringes", { 0, 0, 0, 1, 0, 10, 1, 10, 10, 1, 10, 0, 3 }, 1, true, 4, 10 },
        { "a rectangle without anti-aliasing", { 0, 0, 0, 1, 0, 10, 1, 10, 10, 1, 10, 0, 3 }, 0, true, 4, 0 },
        { "a concave arrow: its two tips bevelled", { 0, 0, 0, 1, 10, 5, 1, 0, 10, 1, 3, 5, 3 }, 1, false, 4, 22 },
    };
    // The arrow's bevelled tips are (0,0) and (0,10), with a miter ratio of about 3.6. Its nose at
    // (10,5) has a ratio of 2.24, just inside the limit of 2.4, and stays a plain corner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flattened f;
        f.flatten(c.commands);
        ASSERT_TRUE(PathTessellator(f.cache, {}).expandFill(c.fringe, VectorLineJoin::Miter, 2.4f));
        const VectorPath& path = f.cache.paths[0];
        EXPECT_EQ(path.convex, c.convex);
        EXPECT_EQ(path.fillCount, c.fill);
        // For a fill, the path's stroke range holds the anti-aliasing fringe, so it is empty when
        // the fringe width is 0.
        EXPECT_EQ(path.strokeCount, c.fringeVertices);
    }
}

// A subpath whose points lie on one line encloses no area: it gets neither
// fill vertices nor a fringe, with anti-aliasing or without, while every
// subpath with area keeps both, however thin, and whatever its signed area.
TEST(PathTessellator, SubpathsWithoutAreaGetNoFillOrFringe)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The points (x, 0) for each x, turned by 0.3 radians about (cx, cy), in floats.
    auto turned = [](float cx, float cy, std::vector<float> xs) {
        const float cs = std::cos(0.3f), sn = std::sin(0.3f);
        std::vector<float> commands;
        // The first point is written while the list is still empty and so gets code 0, a move; the
        // later ones get code 1, a line.
        for (float x : xs)
            commands.insert(commands.end(), { commands.empty() ? 0.0f : 1.0f, cx + cs * x, cy + sn * x });
        return commands;
    };
    // Turned points are rounded to floats and no longer lie exactly on one line. Near 100,000
    // neighbouring floats are 1/128 apart, so the test for area has to allow for an error that
    // grows with the coordinates.
    struct Case {
        const char* name;
        std::vector<float> commands;
        std::vector<bool> filled; // per subpath
    } cases[] = {
        { "a move and a line", { 0, 50, 0, 1, 50, 50 }, { false } },
        { "a rectangle of width 0", { 0, 50, 0, 1, 50, 50, 1, 50, 50, 1, 50, 0, 3 }, { false } },
        { "a rectangle narrower than the merging distance", { 0, 50, 0, 1, 50, 50, 1, 50.009f, 50, 1, 50.009f, 0, 3 },
            { false } },
        { "three points on a slanted line", { 0, 10, 10, 1, 90, 40, 1, 50, 25, 3 }, { false } },
        { "a spike there and back", { 0, 0, 0, 1, 10, 0, 1, 5, 0 }, { false } },
        { "a turned line there and back", turned(50, 25, { -40, 40, -10 }), { false } },
        { "a turned line far from the origin", turned(1e5f, -1e5f, { -40, 40, -10, 25 }), { false } },
        { "a degenerate cubic's points", { 0, 0, 0, 2, 10, 10, 20, 20, 30, 30, 1, 5, 5 }, { false } },
        { "NaN points", { 0, nan, 0, 1, 10, nan, 1, nan, nan }, { false } },
        { "a rectangle a tenth of a pixel wide", { 0, 50, 0, 1, 50, 50, 1, 50.1f, 50, 1, 50.1f, 0, 3 }, { true } },
        { "a sliver 0.02 pixels high", { 0, 10, 10, 1, 90, 10, 1, 50, 10.02f, 3 }, { true } },
        { "a bow-tie whose signed areas cancel", { 0, 0, 0, 1, 40, 40, 1, 40, 0, 1, 0, 40, 3 }, { true } },
        { "a line, then a square", { 0, 10, 0, 1, 10, 50, 0, 60, 10, 1, 80, 10, 1, 80, 30, 1, 60, 30, 3 },
            { false, true } },
        { "a square, then a spike", { 0, 60, 10, 1, 80, 10, 1, 80, 30, 1, 60, 30, 3, 0, 0, 0, 1, 20, 20, 1, 10, 10 },
            { true, false } },
    };
    // The bow-tie's two lobes cover 400 each but with opposite signs, so its signed sum is 0. It
    // must still be filled, which rules out judging a subpath by its signed area alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both widths are tried so that leaving out flat subpaths cannot depend on whether a
        // fringe is being built.
        for (float fringe : { 1.0f, 0.0f }) {
            SCOPED_TRACE(testing::Message() << "fringe " << fringe);
            // Starts from a fresh cache each time, as expanding writes its counts and vertices
            // into the cache.
            Flattened f;
            f.flatten(c.commands);
            ASSERT_TRUE(PathTessellator(f.cache, {}).expandFill(fringe, VectorLineJoin::Miter, 2.4f));
            // A subpath without area is still listed as a path, only with zero counts, so the
            // indices keep matching the order of the moves.
            ASSERT_EQ(f.cache.paths.size(), c.filled.size());
            for (size_t i = 0; i < c.filled.size(); i++) {
                SCOPED_TRACE(testing::Message() << "subpath " << i);
                const VectorPath& path = f.cache.paths[i];
                EXPECT_EQ(path.fillCount > 0, c.filled[i]);
                EXPECT_EQ(path.strokeCount > 0, c.filled[i] && fringe > 0);
            }
            // One subpath with area is enough for the cache to report a fill, whichever position
            // it has.
            EXPECT_EQ(f.cache.hasFill(), std::find(c.filled.begin(), c.filled.end(), true) != c.filled.end());
        }
    }
}

// Clip geometry has no fringe and no join vertices: each point becomes one vertex, in the order
// the cache holds the points after flattening.
TEST(PathTessellator, ClipGeometryIsThePointsThemselves)
{
    Flattened f;
    f.flatten({ 0, 1, 2, 1, 11, 2, 1, 11, 12, 3 });
    ASSERT_TRUE(PathTessellator(f.cache, {}).buildClipGeometry());
    const VectorPath& path = f.cache.paths[0];
    EXPECT_EQ(path.fillCount, 0);
    EXPECT_EQ(path.strokeCount, 0);
    ASSERT_EQ(path.clipVertexCount, 3);
    for (int32_t i = 0; i < 3; i++) {
        // clipVertices is an offset into the cache's shared vertex array, not a pointer, so it has
        // to be added to the index.
        const Vertex& v = f.cache.vertices[size_t(path.clipVertices + i)];
        EXPECT_EQ(v.x, f.cache.points[size_t(i)].x);
        // These are the coordinates of full coverage: halfway across a strip, where u runs from 0
        // to 1, and at the solid end of v.
        EXPECT_EQ(v.u, 0.5f);
        EXPECT_EQ(v.v, 1);
    }
}

TEST(PathTessellator, NonFiniteCoordinatesStayBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Flattened f;
    // One cubic control point is infinite and another holds a NaN. Comparisons with NaN are false,
    // so a flatness test alone could not be relied on to end the subdivision.
    f.flatten({ 0, 0, 0, 2, inf, 0, nan, 5, 10, 10, 1, -inf, nan });
    // Allows at most 4096 points, so the splitting of the cubic has to stop at a fixed depth or
    // count whatever the coordinates are.
    EXPECT_LE(f.cache.points.size(), size_t(1) << 12);
    PathTessellator tessellator(f.cache, {});
    // An infinite width with round caps and joins must still give a finite number of segments.
    // Only success is checked here, since vertices made from such input have no meaningful
    // positions.
    EXPECT_TRUE(tessellator.expandStroke(inf, VectorLineCap::Round, VectorLineJoin::Round, 10));
    EXPECT_TRUE(tessellator.expandFill(1, VectorLineJoin::Miter, 2.4f));
}

// A circle's commands as arc() writes them: a move and four cubics, about
// (cx, cy) along the axes (a, b) and (c, d).
std::vector<float> circleCommands(float cx, float cy, const std::array<float, 4>& axes)
{
    // Places the control points of a quarter circle at this fraction of the radius along the
    // tangents, the usual approximation of a circle by four cubics.
    const float kappa = 0.5522847f;
    // Starts at the tip of the first axis, which is angle 0 and so the point where the first
    // quarter begins.
    std::vector<float> commands { 0, cx + axes[0], cy + axes[1] };
    for (int quarter = 1; quarter <= 4; quarter++) {
        const float c0 = std::cos(float(quarter - 1) * 1.5707964f), s0 = std::sin(float(quarter - 1) * 1.5707964f);
        const float c1 = std::cos(float(quarter) * 1.5707964f), s1 = std::sin(float(quarter) * 1.5707964f);
        // Maps a point of the unit circle onto the ellipse, u along the first axis and v along the
        // second. The axes need not be level or of equal length.
        auto point = [&](float u, float v) {
            commands.push_back(cx + axes[0] * u + axes[2] * v);
            commands.push_back(cy + axes[1] * u + axes[3] * v);
        };
        commands.push_back(2);
        // The first control point goes forward from the start along its tangent, the second back
        // from the end. The first quarter gives (1, 0.552), (0.552, 1) and ends at (0, 1) on the
        // unit circle.
        point(c0 - s0 * kappa, s0 + c0 * kappa);
        point(c1 + s1 * kappa, s1 - c1 * kappa);
        point(c1, s1);
    }
    return commands;
}

TEST(PathTessellator, EllipsesItCannotCoverLeaveTheCacheAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The turned ellipse has perpendicular axes: 6 * -2.4 + 8 * 1.8 = 0, with lengths 10 and 3.
    // The axes (10, 0) and (20, 0) span no area, and 0.45 is just under the smallest semi-axis of
    // 0.5.
    struct Case {
        const char* name;
        float cx, cy;
        std::array<float, 4> axes;
        bool made;
    } cases[] = {
        { "a circle of radius 10", 20, 20, { 10, 0, 0, 10 }, true },
        { "a turned ellipse", 20, 20, { 6, 8, -2.4f, 1.8f }, true },
        { "a NaN centre", nan, 20, { 10, 0, 0, 10 }, false },
        { "an infinite axis", 20, 20, { inf, 0, 0, 10 }, false },
        { "a NaN axis", 20, 20, { 10, 0, 0, nan }, false },
        { "axes along one line", 20, 20, { 10, 0, 20, 0 }, false },
        { "zero axes", 20, 20, { 0, 0, 0, 0 }, false },
        { "a minor semi-axis under half a pixel", 20, 20, { 10, 0, 0, 0.45f }, false },
        { "a major semi-axis past the largest", 20, 20, { PathTessellator::maxEllipseRadius + 1, 0, 0, 10 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flattened f;
        // Puts a square in the cache first, so a refused ellipse can be seen to leave the earlier
        // path in place and an accepted one to replace it.
        f.flatten({ 0, 0, 0, 1, 8, 0, 1, 8, 8, 1, 0, 8, 3 });
        ASSERT_EQ(f.cache.paths.size(), 1u);
        const std::vector<float> commands = circleCommands(c.cx, c.cy, c.axes);
        EXPECT_EQ(
            PathTessellator(f.cache, {}).expandEllipse(c.cx, c.cy, c.axes, commands.data(), int32_t(commands.size())),
            c.made);
        ASSERT_EQ(f.cache.paths.size(), 1u);
        EXPECT_EQ(f.cache.paths[0].ellipse, c.made);
        // A refusal must come before anything in the cache is touched, so that the caller can
        // still draw the path held there.
        if (!c.made) {
            EXPECT_EQ(f.cache.paths[0].count, 4) << "the square is still the path";
            continue;
        }
        // An accepted ellipse is drawn as one four-cornered shape around it and not as a flattened
        // outline, which is why no points remain.
        EXPECT_EQ(f.cache.paths[0].fillCount, 4);
        EXPECT_TRUE(f.cache.points.empty());
        const PathBounds& b = f.cache.bounds;
        // A loose check that the bounds surround the centre on all four sides. The smaller extent
        // among the accepted cases is about 6.5, so a margin of 1 holds for both.
        EXPECT_LT(b.minX, c.cx - 1);
        EXPECT_GT(b.maxX, c.cx + 1);
        EXPECT_LT(b.minY, c.cy - 1);
        EXPECT_GT(b.maxY, c.cy + 1);
    }
}
