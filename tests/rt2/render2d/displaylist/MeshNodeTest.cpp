// Mesh nodes: their lists, bitmap data, size and quads, through the command
// buffer and the node.
#include "rt2/render2d/displaylist/MeshNode.h"
#include "ShapeCommands.h"
#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(MeshNode, WithoutBitmapDataStaysDirtyAndHasNoQuads)
{
    MeshNode mesh;
    EXPECT_TRUE(mesh.isMeshDirty());
    // -1 stands for no width set, so getWidth falls back on the bitmap data and gives 0 while
    // there is none.
    EXPECT_EQ(-1, mesh.explicitWidth());
    EXPECT_EQ(0, mesh.getWidth());
    mesh.setRegion({ 0, 0, 32, 16, 0, 0, 32, 16, 64, 64, 0 });
    // Without bitmap data the call builds nothing and leaves the mesh dirty, so a later call tries
    // again.
    mesh.prepareQuads();
    EXPECT_TRUE(mesh.quads().empty());
    EXPECT_TRUE(mesh.isMeshDirty());
    mesh.setWidth(50);
    EXPECT_EQ(50, mesh.getWidth());
}

TEST(MeshNode, CommandsFillListsAndBitmapData)
{
    DisplayListHolder holder;
    BitmapDataRefPtr bitmapData = holder.bitmapDataTable().create(nullptr);
    const uint32_t bitmapDataId = bitmapData.record()->id();
    ArmatureDisplayNode armature;
    MeshNode mesh;
    armature.addChildAt(mesh, 0);
    DisplayRect ignored;
    // Measuring clears the armature's dirty flag, so the flag seen after the commands can come
    // only from them.
    armature.measureContentBounds(ignored);
    ASSERT_FALSE(armature.isBoundsDirty());

    const int32_t id = int32_t(mesh.id());
    test::ShapeCommands commands;
    // Each list is sent as a count followed by that many floats; the indices of command 146 travel
    // as floats too.
    commands.command(144, id).add(6).add(0.0f).add(0.0f).add(40.0f).add(0.0f).add(0.0f).add(20.0f);
    commands.command(145, id).add(6).add(0.0f).add(0.0f).add(1.0f).add(0.0f).add(0.0f).add(1.0f);
    commands.command(146, id).add(3).add(0.0f).add(1.0f).add(2.0f);
    commands.command(169, id).add(int32_t(bitmapDataId));
    // bitmap x, y, width, height, offset x, y, texture width, height, source width, height, rotated
    commands.command(167, id).add(8.0f).add(4.0f).add(32.0f).add(16.0f).add(2.0f).add(1.0f).add(40.0f).add(20.0f);
    commands.add(128.0f).add(64.0f).add(0);
    executeDisplayListCommands(holder, commands.words());

    EXPECT_EQ((std::vector<float> { 0, 0, 40, 0, 0, 20 }), mesh.vertices());
    EXPECT_EQ(6u, mesh.uvs().size());
    EXPECT_EQ(3u, mesh.indices().size());
    EXPECT_TRUE(armature.isBoundsDirty());
    EXPECT_TRUE(mesh.isDirty());
    EXPECT_EQ(3u, bitmapData.get()->count); // record, this handle, the mesh

    // With no width set the mesh is as wide as the region's bitmap width, 32, not its texture
    // width of 40.
    EXPECT_EQ(32, mesh.getWidth());
    mesh.prepareQuads();
    ASSERT_EQ(1u, mesh.quads().size());
    EXPECT_FALSE(mesh.isMeshDirty());
    const DrawQuad& quad = mesh.quads()[0];
    EXPECT_EQ(bitmapDataId, quad.bitmapDataId);
    EXPECT_EQ(8, quad.sourceX);
    EXPECT_EQ(32, quad.sourceWidth);
    // Scale = size / texture size = 32 / 40 and 16 / 20.
    EXPECT_FLOAT_EQ(0.8f * 2, quad.destinationX);
    // This is 25.6, less than the 32 of the whole mesh: the bitmap covers only 32 of the texture's
    // 40 units and is scaled along with it.
    EXPECT_FLOAT_EQ(0.8f * 32, quad.destinationWidth);
    EXPECT_FLOAT_EQ(0.8f * 16, quad.destinationHeight);
    EXPECT_EQ(128, quad.textureWidth);
    EXPECT_EQ(64, quad.textureHeight);

    // A new matrix marks the armature; a size marks the mesh for new quads.
    armature.measureContentBounds(ignored);
    mesh.setMatrix(1, 0, 0, 1, 5, 5);
    EXPECT_TRUE(armature.isBoundsDirty());
    mesh.setWidth(80);
    EXPECT_TRUE(mesh.isMeshDirty());
    mesh.prepareQuads();
    // 80 / 40 gives a scale of 2. The quad is read from the mesh again because the reference taken
    // above belongs to the list before this rebuild.
    EXPECT_FLOAT_EQ(2 * 32, mesh.quads()[0].destinationWidth);

    // Bitmap data 0 lets go of the old one.
    test::ShapeCommands none;
    none.command(169, id).add(0);
    executeDisplayListCommands(holder, none.words());
    EXPECT_FALSE(mesh.bitmapData());
    // The count falls from 3 to 2: the mesh's reference is gone, while the record and this handle
    // remain.
    EXPECT_EQ(2u, bitmapData.get()->count);
    mesh.prepareQuads();
    EXPECT_TRUE(mesh.quads().empty());
    EXPECT_TRUE(mesh.isMeshDirty());
    armature.removeChild(mesh);
}

TEST(MeshNode, DisposedBitmapDataLeavesNoQuad)
{
    DisplayListHolder holder;
    BitmapDataRefPtr bitmapData = holder.bitmapDataTable().create(nullptr);
    MeshNode mesh;
    mesh.setBitmapData(bitmapData);
    mesh.setRegion({ 0, 0, 10, 10, 0, 0, 0, 0, 10, 10, 0 });
    mesh.prepareQuads();
    ASSERT_EQ(1u, mesh.quads().size());
    EXPECT_EQ(0, mesh.quads()[0].destinationWidth); // a texture size of 0 scales by 0
    // The mesh still holds its reference and no setter is called on it, so getWidth and
    // prepareQuads have to notice the disposal themselves.
    holder.bitmapDataTable().dispose(bitmapData.record()->id());
    EXPECT_EQ(0, mesh.getWidth());
    mesh.prepareQuads();
    EXPECT_TRUE(mesh.quads().empty());
}

} // namespace
} // namespace vorel
