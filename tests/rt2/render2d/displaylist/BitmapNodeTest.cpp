// Bitmap and bitmap-batch nodes: their bitmap data and its users list,
// sizes, scale-9 slices and batch entries.
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"

#include "tests/rt2/render2d/displaylist/RecordingKindNodes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vorel {
namespace {

using Slice = std::array<float, 10>;

// A slice is ten floats in a row: source x, y, width, height, then the same four for the
// destination, then the texture size. The index is not checked, so compare the table size first.
Slice sliceAt(const BitmapNode& node, int32_t index)
{
    Slice slice;
    std::copy_n(node.slices().begin() + index * 10, 10, slice.begin());
    return slice;
}

// Edge slices keep their size and the middle takes the rest. A 30-wide image with its grid at 10
// to 20, drawn 60 wide, has 10 fixed on each side, so the middle is 60 - 20 = 40. In the trimmed
// case the 5 missing pixels shorten the first source slice from 10 to 5 and move its destination
// to 5. A width of 15 is below the 20 of fixed edges, so one slice stretches the whole image.
TEST(DisplayListBitmaps, Scale9SliceTable)
{
    struct {
        const char* name;
        TextureRegion region;
        float width, height;
        DisplayRect grid;
        int32_t count;
        // Pairs of slice index and expected floats; only the listed slices are compared, the rest
        // just count towards the total.
        std::vector<std::pair<int32_t, Slice>> slices;
    } cases[] = {
        { "nine slices", { 0, 0, 30, 30, 0, 0, 30, 30, 64, 64, 0 }, 60, 90, { 10, 10, 10, 10 }, 9,
            { { 0, { 0, 0, 10, 10, 0, 0, 10, 10, 64, 64 } }, { 4, { 10, 10, 10, 10, 10, 10, 40, 70, 64, 64 } },
                { 8, { 20, 20, 10, 10, 50, 80, 10, 10, 64, 64 } } } },
        { "grid width 0 counts as 1", { 0, 0, 30, 30, 0, 0, 30, 30, 64, 64, 0 }, 60, 90, { 10, 10, 0, 10 }, 9,
            { { 1, { 10, 0, 1, 10, 10, 0, 31, 10, 64, 64 } }, { 2, { 11, 0, 19, 10, 41, 0, 19, 10, 64, 64 } } } },
        { "grid at the far edge gives up a pixel", { 0, 0, 30, 30, 0, 0, 30, 30, 64, 64, 0 }, 60, 90, { 30, 10, 0, 10 },
            6, { { 0, { 0, 0, 29, 10, 0, 0, 30, 10, 64, 64 } }, { 1, { 29, 0, 1, 10, 30, 0, 30, 10, 64, 64 } } } },
        { "smaller than the fixed edges", { 0, 0, 30, 30, 0, 0, 30, 30, 64, 64, 0 }, 15, 90, { 10, 10, 10, 10 }, 1,
            { { 0, { 0, 0, 30, 30, 0, 0, 15, 90, 64, 64 } } } },
        { "trimmed region", { 100, 50, 20, 20, 5, 5, 30, 30, 256, 128, 0 }, 40, 40, { 10, 10, 5, 5 }, 9,
            { { 0, { 100, 50, 5, 5, 5, 5, 5, 5, 256, 128 } }, { 4, { 105, 55, 5, 5, 10, 10, 15, 15, 256, 128 } },
                { 8, { 110, 60, 10, 10, 25, 25, 10, 10, 256, 128 } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapNode node;
        node.setRegion(c.region);
        node.setWidth(c.width);
        node.setHeight(c.height);
        node.setScale9Grid(c.grid);
        EXPECT_TRUE(node.hasGrid());
        EXPECT_TRUE(node.isGridDirty());
        // The setters only mark the grid dirty; the table is filled by this call, so reading
        // slices before it would miss the new grid.
        node.updateScale9Slices();
        ASSERT_EQ(c.count, node.sliceCount());
        // Stops the case here if the table is short, which keeps sliceAt within it.
        ASSERT_EQ(size_t(c.count) * 10, node.slices().size());
        for (const auto& [index, slice] : c.slices) {
            SCOPED_TRACE(testing::Message() << "slice " << index);
            // Exact comparison works because the expected numbers are small whole values that
            // floats hold precisely.
            EXPECT_EQ(slice, sliceAt(node, index));
        }
    }
}

TEST(DisplayListBitmaps, GridAndFillModeSetters)
{
    // The parent is there so the test can tell whether a setter marks the node itself or the
    // container above it.
    ContainerNode parent;
    BitmapNode node;
    parent.addChildAt(node, 0);
    node.setScale9Grid({ 1, 2, 3, 4 });
    EXPECT_TRUE(node.hasGrid());
    node.clearGridDirty();
    node.clearDirty();
    // A negative width removes the grid. Both flags must still be raised, since slices built for
    // the old grid no longer apply.
    node.setScale9Grid({ 0, 0, -1, 10 });
    EXPECT_FALSE(node.hasGrid());
    EXPECT_TRUE(node.isGridDirty());
    EXPECT_TRUE(node.isDirty());

    node.clearDirty();
    parent.clearDirty();
    // The fill mode marks the parent dirty and leaves the node's own flag alone, unlike the grid
    // setter.
    node.setBitmapFillMode(BitmapNode::Repeat);
    EXPECT_EQ(BitmapNode::Repeat, node.fillMode());
    EXPECT_FALSE(node.isDirty());
    EXPECT_TRUE(parent.isDirty());
}

// Width is looked up in order: an explicit width, then the region, and the region counts only
// while the bitmap data has a record.
TEST(DisplayListBitmaps, SizeComesFromTheRegionOnlyWithARecord)
{
    DisplayListHolder holder;
    BitmapDataRefPtr script = holder.bitmapDataTable().create(nullptr);
    BitmapNode node;
    node.setRegion({ 0, 0, 8, 8, 0, 0, 32, 16, 64, 64, 0 });
    EXPECT_EQ(0, node.getWidth());
    node.setTexture(script);
    // The size is the region's untrimmed 32 by 16, not the 8 by 8 area it covers in the texture.
    EXPECT_EQ(32, node.getWidth());
    EXPECT_EQ(16, node.getHeight());
    node.setWidth(10);
    EXPECT_EQ(10, node.getWidth());
    // Width and height are resolved separately: 10 is explicit, 16 still comes from the region.
    EXPECT_EQ((DisplayRect { 0, 0, 10, 16 }), node.getBounds(false));
    // A width of -1 cancels the explicit one, so the 0 below shows that the region stopped
    // counting once the record was disposed.
    node.setWidth(-1);
    holder.bitmapDataTable().dispose(script.record()->id());
    EXPECT_EQ(0, node.getWidth());
}

// A node is listed as a user only while on stage, but it holds its counted reference on or off
// stage.
TEST(DisplayListBitmaps, UsersListFollowsTheStage)
{
    DisplayListHolder holder;
    ContainerNode stage;
    holder.setStage(stage);
    BitmapDataRefPtr first = holder.bitmapDataTable().create(nullptr);
    BitmapDataRefPtr second = holder.bitmapDataTable().create(nullptr);
    BitmapDataRecord& one = *first.record();
    BitmapDataRecord& two = *second.record();

    BitmapNode node;
    node.setTexture(first);
    EXPECT_TRUE(one.users().empty()); // off stage: not a user yet
    stage.addChildAt(node, 0);
    EXPECT_EQ((std::vector<uint32_t> { node.id() }), one.users());

    // The same bitmap data again changes only the flags.
    node.clearDirty();
    // Both flags are cleared first so that the checks below can only see what the repeated
    // setTexture raises.
    node.clearGridDirty();
    node.setTexture(first);
    EXPECT_TRUE(node.isDirty());
    EXPECT_TRUE(node.isGridDirty());
    EXPECT_EQ(1u, one.users().size());

    // On stage, a change of bitmap data has to move the node from the old users list to the new
    // one in the same call.
    node.setTexture(second);
    EXPECT_TRUE(one.users().empty());
    EXPECT_EQ((std::vector<uint32_t> { node.id() }), two.users());
    EXPECT_EQ(3u, second.get()->count); // record, script object, node

    stage.removeChild(node);
    // Leaving the stage ends the listing but not the reference, which is dropped only by the empty
    // setTexture below.
    EXPECT_TRUE(two.users().empty());

    node.setTexture({});
    EXPECT_EQ(nullptr, node.bitmapData().get());
    // The record and the script object remain.
    EXPECT_EQ(2u, second.get()->count);
}

// Disposal reaches the nodes through the users list, so both must be on stage to be marked dirty.
TEST(DisplayListBitmaps, DisposingBitmapDataMarksItsUsers)
{
    DisplayListHolder holder;
    ContainerNode stage;
    holder.setStage(stage);
    BitmapDataRefPtr script = holder.bitmapDataTable().create(nullptr);
    const uint32_t id = script.record()->id();
    BitmapNode a, b;
    for (BitmapNode* node : { &a, &b }) {
        node->setRegion({ 0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0 });
        node->setTexture(script);
        stage.addChildAt(*node, 0);
        // Cleared last, because the setup calls above raise the flag themselves.
        node->clearDirty();
    }
    // Only b gets an explicit width, which lets the checks tell a size that goes with the record
    // from one that stays.
    b.setWidth(7);
    b.clearDirty();

    holder.bitmapDataTable().dispose(id);
    EXPECT_TRUE(a.isDirty());
    EXPECT_TRUE(b.isDirty());
    EXPECT_EQ(nullptr, holder.bitmapDataTable().find(id));
    EXPECT_EQ(nullptr, a.bitmapData().record());
    EXPECT_EQ(0, a.getWidth());
    EXPECT_EQ(7, b.getWidth());
    // The link lives on for its holders: script, a, b.
    EXPECT_EQ(3u, script.get()->count);
}

TEST(DisplayListBitmaps, DestroyedContainerTakesChildrenOffStage)
{
    // Before: children of a destroyed container stayed marked on stage, so adding
    // a bitmap to the stage again listed it twice among its bitmap data's users.
    DisplayListHolder holder;
    ContainerNode stage;
    holder.setStage(stage);
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    BitmapNode bitmap;
    bitmap.setTexture(data);
    {
        // The inner scope destroys the container while bitmap, declared outside, lives on.
        ContainerNode container;
        stage.addChildAt(container, 0);
        // The container is already on stage, so the bitmap goes on stage, and into the users list,
        // through it.
        container.addChildAt(bitmap, 0);
        EXPECT_EQ(1u, data.record()->users().size());
    }
    EXPECT_TRUE(data.record()->users().empty());
    stage.addChildAt(bitmap, 0);
    EXPECT_EQ(1u, data.record()->users().size());
}

// Ten floats make one entry, so twenty give two, and the second starts at the value 11. The bounds
// take their position from the fifth and sixth floats of the last entry, 15 and 16, not from the
// smallest position, and their size from the explicit width and height.
TEST(DisplayListBitmaps, BatchEntries)
{
    DisplayListHolder holder;
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    BitmapBatchNode batch;
    EXPECT_EQ(0, batch.explicitWidth());
    batch.setWidth(50);
    batch.setHeight(60);
    EXPECT_EQ((DisplayRect { 0, 0, 50, 60 }), batch.getBounds(false));

    const float values[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
    batch.clearDirty();
    batch.setDataToBitmapNode(data, values);
    EXPECT_TRUE(batch.isDirty());
    ASSERT_EQ(2u, batch.entries().size());
    const DrawQuad& last = batch.entries()[1];
    EXPECT_EQ(data.record()->id(), last.bitmapDataId);
    EXPECT_EQ(11, last.sourceX);
    EXPECT_EQ(20, last.textureHeight);
    EXPECT_EQ((DisplayRect { 15, 16, 50, 60 }), batch.getBounds(false));

    // Bitmap data without a record adds no entry.
    batch.setDataToBitmapNode({}, values);
    EXPECT_TRUE(batch.entries().empty());
    // With no entries left the position falls back to 0, 0 while the explicit size stays.
    EXPECT_EQ((DisplayRect { 0, 0, 50, 60 }), batch.getBounds(false));
}

// The bitmap spans x 5 to 15 and y 0 to 20. The mesh's x range of -3 to 4 is doubled by its scale
// to -6 to 8, with y from -1 to 7. Together they give -6, -1 with a size of 21 by 21.
TEST(DisplayListBitmaps, ArmatureBoundsComeFromBitmapsAndMeshes)
{
    DisplayListHolder holder;
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    ArmatureDisplayNode armature;
    BitmapNode bitmap, bare;
    test::RecordingMeshNode mesh;
    // A plain container is neither bitmap nor mesh, so its width of 1000 must not show in the
    // bounds.
    ContainerNode other;
    bitmap.setTexture(data);
    bitmap.setRegion({ 0, 0, 8, 8, 0, 0, 10, 20, 64, 64, 0 });
    bitmap.setX(5);
    bare.setRegion({ 0, 0, 8, 8, 0, 0, 500, 500, 64, 64, 0 }); // no bitmap data: no part
    bare.setWidth(900);
    mesh.setBitmapData(data);
    const float vertices[] = { -3, 2, 4, 7, 1, -1 };
    mesh.setVertices(vertices);
    mesh.setScaleX(2);
    other.setWidth(1000);
    // The casts give the list one common pointer type. Index 99 is past the end of the child list,
    // and the child is still added.
    for (DisplayNode* child : { (DisplayNode*)&bitmap, (DisplayNode*)&bare, (DisplayNode*)&mesh, (DisplayNode*)&other })
        armature.addChildAt(*child, 99);

    DisplayRect content;
    armature.measureContentBounds(content);
    EXPECT_EQ((DisplayRect { -6, -1, 21, 21 }), content);
    EXPECT_FALSE(armature.isBoundsDirty());

    // Kept until a mesh child changes.
    bitmap.setX(100);
    armature.measureContentBounds(content);
    EXPECT_EQ((DisplayRect { -6, -1, 21, 21 }), content);
    // Moving the bitmap did not invalidate the kept bounds, so they are marked by hand. The right
    // edge is then 100 + 10 = 110, and from -6 that makes a width of 116.
    armature.setBoundsDirty();
    armature.measureContentBounds(content);
    EXPECT_EQ((DisplayRect { -6, -1, 116, 21 }), content);
}

} // namespace
} // namespace vorel
