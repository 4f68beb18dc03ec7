// ArmatureDisplayNode: a container for skeletal animations whose content
// bounds come from its bitmap and mesh children and are kept until a mesh
// child changes. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/ContainerNode.h"

namespace vorel {

class ArmatureDisplayNode final : public ContainerNode {
public:
    ArmatureDisplayNode()
        : ContainerNode(NodeType::ArmatureDisplay)
    {
    }

    // The cached union of the bitmap and mesh children's content, each mapped
    // through that child's local matrix; measured again only when marked.
    void measureContentBounds(DisplayRect& rect) override;

    // A mesh child got new vertices, indices, UVs or a new matrix.
    void setBoundsDirty() { m_boundsDirty = true; }
    bool isBoundsDirty() const { return m_boundsDirty; }

private:
    bool m_boundsDirty { true };
    DisplayRect m_cachedBounds;
};

} // namespace vorel
