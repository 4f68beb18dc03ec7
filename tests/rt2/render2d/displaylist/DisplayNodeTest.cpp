// Node transforms and their matrices, masks, dirty marking, bounds and the
// unlinking that destruction does.
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorel {
namespace {

// Pi / 180, so 90 * degree is about 1.5708, the radians a node reports for a quarter turn.
constexpr float degree = 0.017453292f;

// A plain node whose content has a size, as bitmap-like kinds report it.
class SizedNode final : public DisplayNode {
public:
    SizedNode(float width, float height)
        : DisplayNode(NodeType::Bitmap)
    {
        setExplicitSize(width, height);
    }
    // The size is read back through getWidth() and getHeight(), so a size the node has turned into
    // 0 gives empty content too. NonFiniteSizesCountAsZero depends on that.
    void measureContentBounds(DisplayRect& rect) override { rect = { 0, 0, getWidth(), getHeight() }; }
};

// Matrices built with sine and cosine miss their exact values slightly: the cosine of 90 degrees
// comes out in float as a tiny number instead of 0. The translation gets ten times the tolerance
// of the linear part.
void expectMatrixNear(const DisplayMatrix& expected, const DisplayMatrix& actual)
{
    EXPECT_NEAR(expected.a, actual.a, 1e-5);
    EXPECT_NEAR(expected.b, actual.b, 1e-5);
    EXPECT_NEAR(expected.c, actual.c, 1e-5);
    EXPECT_NEAR(expected.d, actual.d, 1e-5);
    EXPECT_NEAR(expected.tx, actual.tx, 1e-4);
    EXPECT_NEAR(expected.ty, actual.ty, 1e-4);
}

TEST(DisplayListNodes, NodeTableResolvesLiveNodesOnly)
{
    // Kept outside the block below, because the id has to outlive the node it names.
    uint32_t id = 0;
    {
        ContainerNode node;
        id = node.id();
        EXPECT_EQ(&node, NodeTable::find(id));
    }
    // The node died at the end of the block, so the same id that resolved a moment ago must now
    // give null.
    EXPECT_EQ(nullptr, NodeTable::find(id));
    // Neither 0 nor a negative number resolves to a node. Negative ids matter because setMask()
    // takes a signed id and uses -1 for no mask.
    EXPECT_EQ(nullptr, NodeTable::find(0u));
    EXPECT_EQ(nullptr, NodeTable::find(-3));
}

TEST(DisplayListNodes, RotationAndSkewSetters)
{
    ContainerNode parent;
    ContainerNode node;
    parent.addChildAt(node, 0);
    // Adding the child may leave the parent dirty, so the flag is reset here. Otherwise the checks
    // below could not tell what the setters did.
    parent.clearDirty();

    // The current value changes nothing, not even the matrix flag or the parent.
    node.setRotation(0);
    EXPECT_FALSE(node.isMatrixDirty());
    EXPECT_FALSE(parent.isDirty());
    node.setSkewX(0);
    EXPECT_FALSE(node.isMatrixDirty());
    EXPECT_FALSE(node.hasTransform());

    // A real change sets the node's matrix flag and marks the parent dirty, but not the node
    // itself: its content is the same, it is only placed differently.
    node.setRotation(90);
    EXPECT_TRUE(node.isMatrixDirty());
    EXPECT_TRUE(node.hasTransform());
    EXPECT_TRUE(parent.isDirty());
    EXPECT_FALSE(node.isDirty());
    EXPECT_NEAR(90 * degree, node.skewXRadians(), 1e-6);
    EXPECT_NEAR(90 * degree, node.skewYRadians(), 1e-6);
    // Reading the matrix rebuilds it and clears the matrix flag. For 90 degrees a and d are the
    // cosine, 0, while b is the sine, 1, and c its negative, -1.
    expectMatrixNear({ 0, 1, -1, 0, 0, 0 }, node.getLocalMatrix());
    EXPECT_FALSE(node.isMatrixDirty());

    // The skew overwrites the rotation folded into its radians; the other keeps it.
    node.setSkewX(10);
    EXPECT_NEAR(10 * degree, node.skewXRadians(), 1e-6);
    EXPECT_NEAR(90 * degree, node.skewYRadians(), 1e-6);
    // The getters return the degrees as they were set, so rotation() still says 90 although the x
    // skew in radians no longer contains it.
    EXPECT_EQ(10, node.skewX());
    EXPECT_EQ(90, node.rotation());

    // Skews are reduced into −180..180 before they become radians.
    struct {
        // 190 - 360 gives -170 and -190 + 360 gives 170. 540 loses one turn and stays at 180, the
        // upper end, instead of becoming -180. The rotation of 90 set earlier does not show up in
        // any of these results.
        float degrees, radians;
    } skews[] = { { 190, -170 * degree }, { -190, 170 * degree }, { 540, 180 * degree }, { 45, 45 * degree } };
    for (const auto& c : skews) {
        SCOPED_TRACE(testing::Message() << "skewY " << c.degrees);
        node.setSkewY(c.degrees);
        EXPECT_NEAR(c.radians, node.skewYRadians(), 1e-5);
    }
}

TEST(DisplayListNodes, ScaleOnlyMatrixSkipsTrigonometry)
{
    ContainerNode node;
    node.setScaleX(2);
    node.setScaleY(-3);
    node.setX(5);
    node.setY(6);
    EXPECT_TRUE(node.hasTransform());
    // Exact equality works here because the scales go straight into a and d and the position into
    // tx and ty, with no sine or cosine to round them.
    EXPECT_EQ((DisplayMatrix { 2, 0, 0, -3, 5, 6 }), node.getLocalMatrix());
    node.setScaleX(1);
    node.setScaleY(1);
    // The position is still (5, 6), so an offset alone does not count as a transform.
    EXPECT_FALSE(node.hasTransform());
}

// Each case sends a matrix in and reads back the scale, skew, rotation and position the node
// derived from it, then checks that the matrix itself survived the split.
TEST(DisplayListNodes, SetMatrixDecomposes)
{
    const float pi = 3.14159265f;
    struct {
        // The scales are the lengths of the two axes: { 0, 2, -3, 0 } has axes (0, 2) and (-3, 0),
        // so 2 and 3, with both skews at a quarter turn. The mirrored case { -1, 0, 0, 1 } must
        // come back as a scale of -1 and no skew, not as a half turn.
        DisplayMatrix m;
        float scaleX, scaleY, skewXRadians, skewYRadians, rotation;
    } cases[] = {
        { { 1, 0, 0, 1, 3, 4 }, 1, 1, 0, 0, 0 },
        { { -1, 0, 0, 1, 0, 0 }, -1, 1, 0, 0, 0 },
        { { 0, 1, -1, 0, 0, 0 }, 1, 1, pi / 2, pi / 2, 90 },
        { { 0, 2, -3, 0, 0, 0 }, 2, 3, pi / 2, pi / 2, 90 },
        { { 2, 0, 0, 3, 0, 0 }, 2, 3, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.a << "," << c.m.b << "," << c.m.c << "," << c.m.d);
        // A new node for each case, so no scale, skew or flag carries over from the one before.
        ContainerNode node;
        node.setMatrix(c.m.a, c.m.b, c.m.c, c.m.d, c.m.tx, c.m.ty);
        EXPECT_FLOAT_EQ(c.scaleX, node.scaleX());
        EXPECT_FLOAT_EQ(c.scaleY, node.scaleY());
        EXPECT_NEAR(c.skewXRadians, node.skewXRadians(), 1e-5);
        EXPECT_NEAR(c.skewYRadians, node.skewYRadians(), 1e-5);
        EXPECT_NEAR(c.rotation, node.rotation(), 1e-4);
        EXPECT_EQ(c.m.tx, node.x());
        EXPECT_EQ(c.m.ty, node.y());
        // The first case moves the node by (3, 4) but has an identity linear part, so it expects
        // no transform.
        EXPECT_EQ(!c.m.hasIdentityLinearPart(), node.hasTransform());
        EXPECT_FALSE(node.isDirty());
        // The stored matrix is the one sent, until a setter changes scale or skew.
        expectMatrixNear(c.m, node.getLocalMatrix());
    }
}

TEST(DisplayListNodes, WorldMatrixWithAnchorAndScrollRect)
{
    ContainerNode parent;
    ContainerNode child;
    parent.addChildAt(child, 0);
    parent.setX(100);
    parent.setScaleX(2);
    child.setX(10);
    child.setAnchorOffsetX(4);
    child.setAnchorOffsetY(6);
    // The anchor is taken off before the parent's scale applies: x is 100 + 2 * (10 - 4) = 112 and
    // y is 0 - 6 = -6.
    expectMatrixNear({ 2, 0, 0, 1, 112, -6 }, child.getWorldMatrix());

    // A scroll rect adds its origin to the anchor shift.
    child.setScrollRect({ 1, 2, 50, 0 });
    expectMatrixNear({ 2, 0, 0, 1, 110, -8 }, child.getWorldMatrix());

    float x, y;
    // The point goes through the matrix just checked: 2 * 5 + 110 = 120 and 5 - 8 = -3. The way
    // back undoes it, (120 - 110) / 2 = 5, and so needs a matrix that can be inverted.
    child.localToGlobal(5, 5, x, y);
    EXPECT_FLOAT_EQ(120, x);
    EXPECT_FLOAT_EQ(-3, y);
    child.globalToLocal(120, -3, x, y);
    EXPECT_FLOAT_EQ(5, x);
    EXPECT_FLOAT_EQ(5, y);
}

// Matrices without an inverse still give a defined result, and it depends on their shape. With b
// and c at 0, a zero scale gives all zeros. With skew, as in { 1, 2, 2, 4 } where 1 * 4 - 2 * 2 =
// 0, the result is the identity and the translation is dropped.
TEST(DisplayListNodes, MatrixInverse)
{
    struct {
        DisplayMatrix m, inverse;
    } cases[] = {
        { { 2, 0, 0, 4, 6, 8 }, { 0.5f, 0, 0, 0.25f, -3, -2 } },
        { { 0, 0, 0, 4, 6, 8 }, { 0, 0, 0, 0, 0, 0 } },
        { { 1, 2, 2, 4, 6, 8 }, { 1, 0, 0, 1, 0, 0 } },
        { { 0, 1, -1, 0, 3, 0 }, { 0, -1, 1, 0, 0, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.a << "," << c.m.b << "," << c.m.c << "," << c.m.d);
        expectMatrixNear(c.inverse, c.m.inverse());
    }
}

TEST(DisplayListNodes, RelativeMatrixFallsBackToLocalWalk)
{
    ContainerNode root;
    ContainerNode middle;
    ContainerNode leaf;
    root.addChildAt(middle, 0);
    middle.addChildAt(leaf, 0);
    middle.setX(10);
    middle.setScrollRect({ 3, 0, 5, 5 });
    leaf.setY(7);

    DisplayMatrix m { 1, 0, 0, 1, 50, 50 };
    // The matrix passed in is an input as well: with the root at identity it comes back unchanged,
    // and the offsets of middle and leaf are not added to it.
    leaf.getRelativeMatrix(root, m);
    expectMatrixNear({ 1, 0, 0, 1, 50, 50 }, m);

    // A root with a zero scale has no usable inverse: the local chain is used.
    root.setScaleX(0);
    DisplayMatrix walked;
    leaf.getRelativeMatrix(root, walked);
    // The walk gives x = 10 - 3 = 7, since the scroll origin of middle is subtracted, and y = 7
    // from the leaf. The root's own zero scale takes no part.
    expectMatrixNear({ 1, 0, 0, 1, 7, 7 }, walked);
}

TEST(DisplayListNodes, MarkDirtyStopsAtFirstDirtyAncestor)
{
    ContainerNode top, middle, bottom;
    SizedNode leaf(1, 1);
    top.addChildAt(middle, 0);
    middle.addChildAt(bottom, 0);
    bottom.addChildAt(leaf, 0);
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (DisplayNode* node : { (DisplayNode*)&top, (DisplayNode*)&middle, (DisplayNode*)&bottom, (DisplayNode*)&leaf })
        node->clearDirty();

    // `middle` dirty and `top` clean: the climb stops at `middle`.
    middle.markDirty(true);
    // Cleared by hand to build a state that marking alone does not leave, a dirty node under a
    // clean parent. If the climb went past middle, top would turn dirty again and the check below
    // would show it.
    top.clearDirty();
    leaf.markDirty(false);
    // With false the node itself stays clean and only its ancestors are marked; with true, as
    // further down, it is marked too.
    EXPECT_FALSE(leaf.isDirty());
    EXPECT_TRUE(bottom.isDirty());
    EXPECT_TRUE(middle.isDirty());
    EXPECT_FALSE(top.isDirty());

    leaf.markDirty(true);
    EXPECT_TRUE(leaf.isDirty());
}

TEST(DisplayListNodes, MaskLinksAreOneToOne)
{
    ContainerNode stage;
    ContainerNode a, b;
    // The masks are deliberately not children of the stage, so whatever reaches the stage from
    // them must have come through the mask link.
    SizedNode mask1(1, 1), mask2(1, 1);
    stage.addChildAt(a, 0);
    stage.addChildAt(b, 1);

    a.setMask(-1); // nothing to clear: only the flags change
    EXPECT_EQ(nullptr, a.mask());
    EXPECT_TRUE(a.isDirty());

    // The link is kept on both sides, mask() and maskedBy(), and the two must change together.
    // Setting another mask therefore has to release the old one's back link.
    a.setMask(int32_t(mask1.id()));
    EXPECT_EQ(&mask1, a.mask());
    EXPECT_EQ(&a, mask1.maskedBy());

    a.setMask(int32_t(mask2.id()));
    EXPECT_EQ(nullptr, mask1.maskedBy());
    EXPECT_EQ(&a, mask2.maskedBy());

    // b takes mask2 away from a.
    b.setMask(int32_t(mask2.id()));
    EXPECT_EQ(nullptr, a.mask());
    EXPECT_EQ(&b, mask2.maskedBy());

    // Changing the mask marks the masked node and its ancestors dirty.
    stage.clearDirty();
    b.clearDirty();
    // mask2 has no parent and is not marked itself, so the dirt travels from the mask to b and
    // from there up to the stage.
    mask2.markDirty(false);
    EXPECT_TRUE(b.isDirty());
    EXPECT_TRUE(stage.isDirty());

    // An id that does not resolve keeps the mask.
    b.setMask(999999);
    EXPECT_EQ(&mask2, b.mask());
    b.setMask(-1);
    EXPECT_EQ(nullptr, b.mask());
    EXPECT_EQ(nullptr, mask2.maskedBy());
}

TEST(DisplayListNodes, DestructionUnlinksEverything)
{
    ContainerNode parent;
    SizedNode masked(1, 1);
    // Held by pointer so that the test picks the moment of destruction while parent and masked are
    // still alive. The id is copied first, as it cannot be read afterwards.
    auto node = std::make_unique<SizedNode>(2, 2);
    const uint32_t id = node->id();
    parent.addChildAt(*node, 0);
    masked.setMask(int32_t(id));
    parent.clearDirty();

    // The destructor must remove the node from the table, from its parent's children and from the
    // node it masks. Any pointer left in one of these would dangle.
    node.reset();
    EXPECT_EQ(nullptr, NodeTable::find(id));
    EXPECT_TRUE(parent.children().empty());
    EXPECT_TRUE(parent.isDirty());
    EXPECT_EQ(nullptr, masked.mask());
}

TEST(DisplayListNodes, TintSwapsRedAndBlue)
{
    ContainerNode node;
    EXPECT_EQ(0xFFFFFFu, node.tint());
    // The top byte AA is dropped and the rest, 11 22 33, is stored as 33 22 11. The default white
    // reads the same either way round.
    node.setTint(0xAA112233);
    EXPECT_EQ(0x332211u, node.tint());
}

TEST(DisplayListNodes, CacheAsBitmapTogglesDirtyAndDropsCache)
{
    // Counts its own destruction, which shows when the node lets go of the cache it owns.
    struct CountingCache final : NodeBitmapCache {
        explicit CountingCache(int& released)
            : released(released)
        {
        }
        ~CountingCache() override { ++released; }
        int& released;
    };
    // Declared before the node, so the counter is still there if the node's destructor is what
    // releases the cache.
    int released = 0;
    ContainerNode node;
    node.setCacheAsBitmap(true);
    EXPECT_TRUE(node.isDirty());
    node.setCache(std::make_unique<CountingCache>(released));
    node.clearDirty();
    node.setCacheAsBitmap(true); // unchanged: nothing happens
    EXPECT_FALSE(node.isDirty());
    node.setCacheAsBitmap(false);
    EXPECT_EQ(1, released);
    EXPECT_EQ(nullptr, node.cache());
}

TEST(DisplayListNodes, ContainerBounds)
{
    ContainerNode container;
    DisplayRect incoming { 1, 2, 3, 4 };
    // Without children there is nothing to unite, and the caller's rectangle must come back
    // untouched.
    container.measureChildBounds(incoming);
    EXPECT_EQ((DisplayRect { 1, 2, 3, 4 }), incoming);

    SizedNode empty(0, 10);
    container.addChildAt(empty, 0);
    DisplayRect none { 0, 0, 0, 0 };
    // A child of zero width is skipped as a whole; if it took part, its height of 10 would show in
    // the result.
    container.measureChildBounds(none);
    EXPECT_EQ((DisplayRect {}), none);

    SizedNode a(10, 10), b(5, 5);
    a.setX(-4.5f);
    b.setX(20);
    b.setY(30);
    b.setAnchorOffsetX(1);
    container.addChildAt(a, 1);
    container.addChildAt(b, 2);
    // a spans x from -4.5 to 5.5, and b from 20 - 1 = 19 to 24 and y from 30 to 35. The left edge
    // rounds outward to -5, so the width is 24 + 5 = 29.
    EXPECT_EQ((DisplayRect { -5, 0, 29, 35 }), container.getBounds(false));

    container.setAnchorOffsetX(2);
    // With true the container's own anchor is subtracted as well: -5 - 2 = -7, while the size
    // stays the same.
    EXPECT_EQ((DisplayRect { -7, 0, 29, 35 }), container.getBounds(true));
}

TEST(DisplayListNodes, NonFiniteSizesCountAsZero)
{
    // Before: a NaN or infinite explicit size reached the integer conversions
    // of bounds and render targets. Now it reads as 0.
    SizedNode node(NAN, INFINITY);
    EXPECT_EQ(0, node.getWidth());
    EXPECT_EQ(0, node.getHeight());
    EXPECT_EQ((DisplayRect {}), node.getBounds(false));

    ContainerNode container;
    SizedNode huge(1, 1);
    // The node's size is finite here but its scale is not, so the infinity first appears when the
    // child's bounds are transformed for the container.
    huge.setScaleX(INFINITY);
    container.addChildAt(huge, 0);
    const DisplayRect bounds = container.getBounds(false);
    EXPECT_TRUE(std::isfinite(bounds.x) && std::isfinite(bounds.width));
}

// Records that the table told it its filter is gone.
struct NoOwner final : FilterOwner {
    void forgetFilter() override { forgotten = true; }
    bool forgotten { false };
};

TEST(DisplayListNodes, FilterPaddingResolvesIdsWhenMeasured)
{
    NoOwner owner1, owner2;
    FilterRecord& blur = FilterTable::create(&owner1);
    FilterRecord& glow = FilterTable::create(&owner2);
    blur.setPadding(2, 3, 4, 5);
    glow.setPadding(1, 1, 1, 1);

    SizedNode node(10, 10);
    const uint32_t ids[] = { blur.id(), glow.id(), 999999 };
    node.setFilters(ids);
    // The padding order is top, bottom, left, right. Left is 4 + 1 = 5, top 2 + 1 = 3, width 10 +
    // 9 + 2 = 21 and height 10 + 5 + 2 = 17. The id that resolves to nothing adds nothing.
    EXPECT_EQ((DisplayRect { -5, -3, 21, 17 }), node.getBounds(false));

    // Deleting a filter the node names leaves no dangling record behind.
    const uint32_t glowId = glow.id();
    // After this call the reference glow is dead, which is why its id was copied before. The node
    // still lists the id, but it no longer resolves and its padding drops out.
    FilterTable::deleteFilter(glowId);
    EXPECT_TRUE(owner2.forgotten);
    EXPECT_EQ((DisplayRect { -4, -2, 19, 15 }), node.getBounds(false));
    FilterTable::deleteFilter(blur.id());
    EXPECT_EQ((DisplayRect { 0, 0, 10, 10 }), node.getBounds(false));
}

TEST(DisplayListNodes, PaddedScreenBounds)
{
    // An empty rectangle keeps an area of 0: the padding must not turn it into something worth
    // drawing.
    EXPECT_EQ(0, paddedScreenBounds({ 0, 0, 0, 5 }, {}).area);
    // x runs from 5 to 2 * 10 + 5 = 25 and y from 5 to 20 + 5 = 25. One pixel more on each side
    // gives 4 to 26.
    const PaddedBounds bounds = paddedScreenBounds({ 0, 0, 10, 20 }, { 2, 0, 0, 1, 5, 5 });
    EXPECT_EQ(4, bounds.left);
    EXPECT_EQ(4, bounds.top);
    EXPECT_EQ(26, bounds.right);
    EXPECT_EQ(26, bounds.bottom);
    EXPECT_EQ(22 * 22, bounds.area);
}

} // namespace
} // namespace vorel
