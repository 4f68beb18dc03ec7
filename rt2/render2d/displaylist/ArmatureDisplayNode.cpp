// Content bounds of an armature: bitmaps by their texture size, meshes by
// the extremes of their vertices, other children not at all.
#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"

#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/MeshOperations.h"

#include <algorithm>

namespace vorel {

// The content of one child, or an empty rectangle when it takes no part.
static DisplayRect childContent(DisplayNode& child)
{
    if (child.type() == NodeType::Bitmap) {
        auto& bitmap = static_cast<BitmapNode&>(child);
        if (!bitmap.bitmapData().record())
            return {};
        return { 0, 0, bitmap.region().textureWidth, bitmap.region().textureHeight };
    }
    if (child.type() == NodeType::Mesh) {
        auto* mesh = dynamic_cast<MeshOperations*>(&child);
        if (!mesh || !mesh->hasBitmapDataRecord())
            return {};
        const std::span<const float> vertices = mesh->meshVertices();
        if (vertices.size() < 2)
            return {};
        float minX = 999999, minY = 999999, maxX = -999999, maxY = -999999;
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
        return { minX, minY, maxX - minX, maxY - minY };
    }
    return {};
}

void ArmatureDisplayNode::measureContentBounds(DisplayRect& rect)
{
    if (m_boundsDirty) {
        m_boundsDirty = false;
        DisplayRect bounds;
        bool hasPart = false;
        for (DisplayNode* child : children()) {
            const DisplayRect content = childContent(*child);
            if (content.isEmpty())
                continue;
            const DisplayRect mapped = mapRect(content, child->getLocalMatrix());
            if (mapped.isEmpty())
                continue;
            bounds = hasPart ? unionRect(bounds, mapped) : mapped;
            hasPart = true;
        }
        m_cachedBounds = bounds;
    }
    rect = m_cachedBounds;
}

} // namespace vorel
