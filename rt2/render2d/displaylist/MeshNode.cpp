// A mesh node keeps its triangles as sent and turns its bitmap data's region
// into the one quad the renderer samples, scaled to the node's size.
#include "rt2/render2d/displaylist/MeshNode.h"

#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"

namespace vorel {

// List, size and bitmap data setters store their input and raise m_meshDirty, and prepareQuads
// later reads it all to build the quad and lowers the flag. Matrix and list changes also reach an
// armature parent, whose bounds depend on its children. The constructor's size of -1 stands for no
// explicit size on that axis.
MeshNode::MeshNode()
    : DisplayNode(NodeType::Mesh)
{
    setExplicitSize(-1, -1);
}

MeshNode::~MeshNode() = default;

void MeshNode::markArmatureParent()
{
    // The type check is what makes the static_cast valid; without a parent, or under another
    // container, nothing happens.
    if (ContainerNode* container = parent(); container && container->type() == NodeType::ArmatureDisplay)
        static_cast<ArmatureDisplayNode*>(container)->setBoundsDirty();
}

void MeshNode::setMatrix(float a, float b, float c, float d, float tx, float ty)
{
    DisplayNode::setMatrix(a, b, c, d, tx, ty);
    markArmatureParent();
}

void MeshNode::setWidth(float width)
{
    DisplayNode::setWidth(width);
    m_meshDirty = true;
}

void MeshNode::setHeight(float height)
{
    DisplayNode::setHeight(height);
    m_meshDirty = true;
}

float MeshNode::getWidth() const
{
    // Only exactly -1 selects the fallback: -5 is returned as it is, and NaN, which differs from
    // -1, becomes 0 here.
    if (explicitWidth() != -1)
        return finiteOrZero(explicitWidth());
    return m_bitmapData.record() ? finiteOrZero(m_region.bitmapWidth) : 0;
}

float MeshNode::getHeight() const
{
    if (explicitHeight() != -1)
        return finiteOrZero(explicitHeight());
    return m_bitmapData.record() ? finiteOrZero(m_region.bitmapHeight) : 0;
}

void MeshNode::measureContentBounds(DisplayRect& rect)
{
    rect = { 0, 0, getWidth(), getHeight() };
}

void MeshNode::setList(std::vector<float>& list, std::span<const float> values)
{
    // Copies the values, so the caller's span need not outlive the call.
    list.assign(values.begin(), values.end());
    markDirty(true);
    m_meshDirty = true;
    markArmatureParent();
}

void MeshNode::setVertices(std::span<const float> values)
{
    setList(m_vertices, values);
}

void MeshNode::setUVs(std::span<const float> values)
{
    setList(m_uvs, values);
}

void MeshNode::setIndices(std::span<const float> values)
{
    setList(m_indices, values);
}

void MeshNode::setBitmapData(BitmapDataRefPtr bitmapData)
{
    m_bitmapData = std::move(bitmapData);
    markDirty(true);
    m_meshDirty = true;
}

void MeshNode::prepareQuads()
{
    // Cleared before the record check, so that losing the bitmap data leaves no stale quad behind.
    m_quads.clear();
    markDirty(true);
    const BitmapDataRecord* record = m_bitmapData.record();
    if (!record)
        return;
    const TextureRegion& r = m_region;
    // A region of zero texture size scales by 0, not by infinity.
    const float sx = finiteOrZero(getWidth() / r.textureWidth);
    const float sy = finiteOrZero(getHeight() / r.textureHeight);
    // With an explicit width of 200 and a textureWidth of 100, sx is 2: an offsetX of 5 lands at
    // 10 and a bitmapWidth of 80 spans 160.
    m_quads.push_back({ record->id(), r.bitmapX, r.bitmapY, r.bitmapWidth, r.bitmapHeight, sx * r.offsetX,
        sy * r.offsetY, sx * r.bitmapWidth, sy * r.bitmapHeight, r.sourceWidth, r.sourceHeight });
    markDirty(true);
    m_meshDirty = false;
}

} // namespace vorel
