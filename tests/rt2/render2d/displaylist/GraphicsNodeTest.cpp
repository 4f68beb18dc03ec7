// Graphics nodes: bounds, path order, flags, colours and the sprite's
// graphics, driven through the node and through the command buffer.
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "ShapeCommands.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/SpriteNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

namespace vorel {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Walks the flat float list record by record: a type, then its coordinates. Types 1 and 2 take one
// point, 3 takes two, and the others are read as three. The list must start on a record, and a
// wrong length would make coordinates read as types.
std::vector<int> recordTypes(const std::vector<float>& commands)
{
    std::vector<int> types;
    for (size_t i = 0; i < commands.size();) {
        const int type = int(commands[i]);
        types.push_back(type);
        i += type == 1 || type == 2 ? 3 : type == 3 ? 5 : 7;
    }
    return types;
}

TEST(GraphicsNode, BoundsFollowTheDrawing)
{
    struct {
        const char* name;
        std::function<void(GraphicsNode&)> draw;
        DisplayRect bounds;
    } cases[] = {
        { "stroke 3 from the origin",
            [](GraphicsNode& g) {
                // The line spans 0 to 10; thickness 3 adds 1 on the low side and 2 on the high
                // side, so -1 to 12 is 13 wide. An even thickness adds the same on both sides.
                g.lineStyle(3, 0, 1);
                g.moveTo(0, 0);
                g.lineTo(10, 10);
            },
            { -1, -1, 13, 13 } },
        { "stroke 1 reaches one pixel on the high side",
            [](GraphicsNode& g) {
                g.lineStyle(1, 0, 1);
                g.moveTo(0, 0);
                g.lineTo(10, 10);
            },
            { 0, 0, 11, 11 } },
        { "stroke 4 reaches two pixels each side",
            [](GraphicsNode& g) {
                g.lineStyle(4, 0, 1);
                g.moveTo(0, 0);
                g.lineTo(10, 10);
            },
            { -2, -2, 14, 14 } },
        { "a rectangle", [](GraphicsNode& g) { g.drawRect(10, 20, 30, 40); }, { 10, 20, 30, 40 } },
        { "a circle with its margin", [](GraphicsNode& g) { g.drawCircle(50, 50, 10); }, { 39, 39, 23, 23 } },
        { "an ellipse", [](GraphicsNode& g) { g.drawEllipse(0, 0, 20, 10); }, { -1, -1, 23, 13 } },
        { "a rounded rectangle", [](GraphicsNode& g) { g.drawRoundRect(0, 0, 10, 10, 4, 4); }, { 0, 0, 10, 10 } },
        { "a quarter arc", [](GraphicsNode& g) { g.drawArc(100, 200, 10, 0, pi / 2, false); }, { 99, 200, 11, 10 } },
        { "an arc of 1e30 radians is the circle", [](GraphicsNode& g) { g.drawArc(100, 200, 10, 0, 1e30f, false); },
            { 90, 190, 20, 20 } },
        { "a curve takes in its control point and the pen it starts from",
            [](GraphicsNode& g) {
                // The box holds the control point, not just the curve: the curve itself only rises
                // to y = -5, while the bounds reach -10.
                g.moveTo(0, 0);
                g.curveTo(20, -10, 10, 0);
            },
            { 0, -10, 20, 10 } },
        { "points that are not finite are left out",
            [](GraphicsNode& g) {
                // A point with one bad coordinate is dropped whole, so the bounds stay those of
                // the first two points.
                g.moveTo(0, 0);
                g.lineTo(5, 5);
                g.lineTo(inf, 5);
                g.lineTo(nan, 1);
                g.drawRect(0, 0, -inf, nan);
            },
            { 0, 0, 5, 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bounds only grow as drawing goes on, so each case needs a node of its own.
        GraphicsNode graphics;
        EXPECT_EQ(DisplayRect {}, graphics.bounds());
        c.draw(graphics);
        EXPECT_EQ(c.bounds, graphics.bounds());
        // Starts with other values to show that the call replaces the rectangle instead of joining
        // it to what was there.
        DisplayRect measured { 1, 2, 3, 4 };
        graphics.measureContentBounds(measured);
        EXPECT_EQ(c.bounds, measured);
    }
}

// The order of `paths()` is the drawing order. A solid fill is put before an existing stroke even
// when it is begun later, while a gradient fill goes to the end.
TEST(GraphicsNode, FillsGoBeforeTheStrokeGradientsAfter)
{
    GraphicsNode graphics;
    graphics.moveTo(3, 4);
    graphics.lineStyle(2, 0x00FF00, 1);
    graphics.beginFill(0xFF0000, 1);
    ASSERT_EQ(2u, graphics.paths().size());
    EXPECT_EQ(GraphicsPath::solidFill, graphics.paths()[0]->kind);
    EXPECT_EQ(GraphicsPath::stroke, graphics.paths()[1]->kind);
    EXPECT_EQ(graphics.paths()[0].get(), graphics.currentFill());
    // With another path present the fill starts at the pen.
    EXPECT_EQ((std::vector<float> { 1, 3, 4 }), graphics.paths()[0]->commands);

    // The array holds raw words, so the float goes in by its bits; an ordinary conversion would
    // turn 0.5 into 0.
    const uint32_t gradient[] = { 0, 0, 0, 0, 0, 0, std::bit_cast<uint32_t>(0.5f), 0xFFFFFFFF };
    graphics.beginGradientFill(0, 1, gradient);
    ASSERT_EQ(3u, graphics.paths().size());
    EXPECT_EQ(GraphicsPath::gradientFill, graphics.paths()[2]->kind);
    EXPECT_EQ(graphics.paths()[2].get(), graphics.currentFill());

    // The gradient is now the current fill, so the rectangle goes to it and to the stroke, and the
    // earlier solid fill keeps just its starting point.
    graphics.drawRect(0, 0, 5, 5);
    EXPECT_EQ((std::vector<int> { 1 }), recordTypes(graphics.paths()[0]->commands));
    // The first 1 is the pen position recorded when the path began; the second is the rectangle's
    // own start.
    EXPECT_EQ((std::vector<int> { 1, 1, 2, 2, 2, 2 }), recordTypes(graphics.paths()[1]->commands));
    EXPECT_EQ((std::vector<int> { 1, 1, 2, 2, 2, 2 }), recordTypes(graphics.paths()[2]->commands));

    // A fill on its own starts empty; lineStyle(0) leaves no stroke.
    GraphicsNode alone;
    alone.lineStyle(0, 0, 1);
    alone.beginFill(0x123456, 1);
    // With no other path present the pen position is not recorded, unlike the fill above that
    // joined a stroke.
    EXPECT_TRUE(alone.paths()[0]->commands.empty());
    EXPECT_EQ(nullptr, alone.currentStroke());
    alone.drawCircle(0, 0, 5);
    EXPECT_EQ(1u, alone.paths().size());
}

// Corners of 10 are full widths, so on a 10 x 10 rectangle they meet and no straight side is left:
// one move and four curves, starting at the circle's rightmost point (10, 5).
TEST(GraphicsNode, RoundRectWithHalfCornersIsOneArc)
{
    GraphicsNode graphics;
    graphics.beginFill(0xFFFFFF, 1);
    graphics.drawRoundRect(0, 0, 10, 10, 10, 10);
    const auto& commands = graphics.paths()[0]->commands;
    ASSERT_EQ((std::vector<int> { 1, 4, 4, 4, 4 }), recordTypes(commands));
    EXPECT_EQ(10, commands[1]);
    EXPECT_EQ(5, commands[2]);
}

// The end point shows that the start angle is dropped for a full turn: from 0.1 the arc would end
// near (9.95, 1.0), but (10, 0) is expected.
TEST(GraphicsNode, ArcBeyondAFullTurnStopsAtFourSegments)
{
    GraphicsNode graphics;
    graphics.lineStyle(2, 0, 1);
    graphics.drawArc(0, 0, 10, 0.1f, 0.1f + 2 * pi, false);
    const auto& commands = graphics.paths()[0]->commands;
    ASSERT_EQ((std::vector<int> { 1, 1, 4, 4, 4, 4 }), recordTypes(commands));
    // A curve record ends with its end point, so the last two floats are where the arc stops.
    EXPECT_NEAR(10, commands[commands.size() - 2], 1e-4);
    EXPECT_NEAR(0, commands.back(), 1e-4);
    EXPECT_EQ(0, graphics.paths()[0]->penX); // the pen the arc continued from
}

TEST(GraphicsNode, ClearKeepsBoundsAndPen)
{
    GraphicsNode graphics;
    graphics.beginFill(0xFF, 1);
    graphics.drawRect(100, 100, 10, 10);
    // Cleared first, so the flag checked below can only come from clear().
    graphics.clearPathsChanged();
    graphics.clear();
    EXPECT_TRUE(graphics.paths().empty());
    EXPECT_EQ(nullptr, graphics.currentFill());
    EXPECT_EQ((DisplayRect { 100, 100, 10, 10 }), graphics.bounds());
    EXPECT_EQ(100, graphics.lastX());
    EXPECT_TRUE(graphics.pathsChanged());
    // Without current paths drawing records nothing but still moves the bounds.
    graphics.lineTo(120, 100);
    EXPECT_TRUE(graphics.paths().empty());
    // The kept box spans x 100 to 110; the line stretches it to 120. No stroke is current, so
    // nothing is added for thickness.
    EXPECT_EQ((DisplayRect { 100, 100, 20, 10 }), graphics.bounds());
}

// Changing a style shows nothing by itself, so only a drawing call marks the paths, the node and
// its parent.
TEST(GraphicsNode, StyleCallsLeaveTheFlags)
{
    ContainerNode parent;
    GraphicsNode graphics;
    parent.addChildAt(graphics, 0);
    // Building the tree may leave marks, so the flags are cleared to start from a known state.
    parent.clearDirty();
    graphics.clearDirty();
    graphics.clearPathsChanged();
    graphics.beginFill(0xFF, 1);
    graphics.lineStyle(2, 0xFF, 1);
    graphics.endFill();
    EXPECT_FALSE(graphics.pathsChanged());
    EXPECT_FALSE(graphics.isDirty());
    graphics.moveTo(1, 1);
    EXPECT_TRUE(graphics.pathsChanged());
    EXPECT_TRUE(graphics.isDirty());
    EXPECT_TRUE(parent.isDirty());

    graphics.clearPathsChanged();
    graphics.clearDirty();
    // Disposing the graphic data asks for the paths to be processed again, but it neither marks
    // the node dirty nor turns raster back on.
    graphics.setRasterOk(false);
    graphics.disposeGraphicData();
    EXPECT_TRUE(graphics.pathsChanged());
    EXPECT_FALSE(graphics.raster());
    EXPECT_FALSE(graphics.isDirty());
    // Unlinks the nodes while both still exist; `graphics` is destroyed first, as it was declared
    // last.
    parent.removeChild(graphics);
}

TEST(GraphicsNode, PathColours)
{
    struct {
        uint32_t rgb;
        float alpha;
        uint32_t rgba;
    } cases[] = {
        { 0xFF0000, 1, 0xFF0000FF },
        { 0x123456, 0.5f, 0x1234567F },
        { 0x01123456, 1, 0xFF3456FF }, // bits above the colour force a red of 0xFF
        { 0x00FF00, 2, 0x00FF00FE }, // 510 & 0xFF
        { 0x00FF00, -0.004f, 0x00FF00FF }, // trunc(-1.02) = -1, & 0xFF
        { 0x00FF00, nan, 0x00FF0000 },
        { 0x00FF00, inf, 0x00FF0000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb << " alpha " << c.alpha);
        EXPECT_EQ(c.rgba, GraphicsNode::pathColor(c.rgb, c.alpha));
    }
}

TEST(GraphicsNode, CommandsDrawIntoGraphicsAndSprites)
{
    DisplayListHolder holder;
    ContainerNode root;
    GraphicsNode graphics;
    // The sprite owns its graphics through the pointer; `spriteGraphics` below is only a reference
    // and must not outlive the sprite.
    SpriteNode sprite(std::make_unique<GraphicsNode>());
    root.addChildAt(sprite, 0);
    auto& spriteGraphics = static_cast<GraphicsNode&>(sprite.graphics());
    EXPECT_EQ(sprite.id(), spriteGraphics.ownerId());
    EXPECT_EQ(graphics.id(), graphics.ownerId());
    root.clearDirty();
    sprite.clearDirty();

    test::ShapeCommands commands;
    // The same commands go to both ids. A sprite's id leads to the graphics inside it, so both
    // nodes must end up with equal paths and bounds.
    for (int32_t target : { int32_t(graphics.id()), int32_t(sprite.id()) }) {
        commands.command(155, target).add(3).add(0xFF0000).add(1.0f);
        commands.command(160, target).add(0.0f).add(0.0f);
        commands.command(161, target).add(10.0f).add(10.0f);
        commands.command(152, target).add(0x00FF00).add(0.5f);
        commands.command(156, target).add(2.0f).add(2.0f).add(4.0f).add(4.0f);
    }
    // The nodes are not passed in: they are found by the ids in the commands, so both must be
    // alive here.
    executeDisplayListCommands(holder, commands.words());

    for (GraphicsNode* g : { &graphics, &spriteGraphics }) {
        SCOPED_TRACE(g == &graphics ? "graphics" : "sprite");
        EXPECT_EQ((DisplayRect { -1, -1, 13, 13 }), g->bounds());
        ASSERT_EQ(2u, g->paths().size());
        // The casts are unchecked and rely on the path order: the fill comes first although its
        // command was sent after the stroke's.
        EXPECT_EQ(0x00FF007Fu, static_cast<SolidFillPath&>(*g->paths()[0]).rgba);
        EXPECT_EQ(3, static_cast<StrokePath&>(*g->paths()[1]).thickness);
    }
    DisplayRect spriteContent;
    sprite.measureContentBounds(spriteContent);
    EXPECT_EQ((DisplayRect { -1, -1, 13, 13 }), spriteContent);
    // The sprite shows the drawing, so it and its parent are marked.
    EXPECT_TRUE(sprite.isDirty());
    EXPECT_TRUE(root.isDirty());
    root.removeChild(sprite);
}

// Scripts send any float: every drawing call with values from the extremes
// leaves finite bounds and a bounded number of records per call.
TEST(GraphicsNode, ScriptValuesKeepBoundsFinite)
{
    // The large values are near the float limit of about 3.4e38, so sums and differences of two of
    // them can overflow.
    const float values[] = { 0, 1, -5, 3.5f, 1e30f, -1e30f, 3e38f, -3e38f, nan, inf, -inf };
    // A fixed seed repeats the same number sequence in each run. C++ leaves the order of argument
    // evaluation open, so another compiler may hand the values to different parameters.
    std::mt19937 random(109);
    auto any = [&] { return values[random() % std::size(values)]; };
    GraphicsNode graphics;
    graphics.beginFill(0xFF, 1);
    // The thickness is 0 to 8, and 0 would leave the node without a stroke.
    graphics.lineStyle(int32_t(random() % 9), 0xFF, any());
    // One node takes all the calls, so bounds and pen left by earlier extreme values feed into
    // later ones.
    for (int call = 0; call < 3000; ++call) {
        size_t before = 0;
        for (const auto& path : graphics.paths())
            before += path->commands.size();
        switch (random() % 9) {
        case 0:
            graphics.moveTo(any(), any());
            break;
        case 1:
            graphics.lineTo(any(), any());
            break;
        case 2:
            graphics.curveTo(any(), any(), any(), any());
            break;
        case 3:
            graphics.cubicCurveTo(any(), any(), any(), any(), any(), any());
            break;
        case 4:
            graphics.drawRect(any(), any(), any(), any());
            break;
        case 5:
            graphics.drawRoundRect(any(), any(), any(), any(), any(), any());
            break;
        case 6:
            graphics.drawCircle(any(), any(), any());
            break;
        case 7:
            graphics.drawEllipse(any(), any(), any(), any());
            break;
        default:
            graphics.drawArc(any(), any(), any(), any(), any(), random() % 2);
            break;
        }
        size_t after = 0;
        for (const auto& path : graphics.paths())
            after += path->commands.size();
        // Nothing clears the paths here, so the difference cannot wrap below zero. The limit
        // allows each of two paths one move of 3 floats and nine records of 7, 132 floats in all.
        ASSERT_LE(after - before, 2u * (3 + 9 * 7)) << "call " << call;
        // Finite corners are not enough: from -3e38 to 3e38 the width would be 6e38, which is
        // infinite as a float.
        const DisplayRect& b = graphics.bounds();
        ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))
            << "call " << call;
    }
}

} // namespace
} // namespace vorel
