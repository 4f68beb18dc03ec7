// A sprite and the graphics node it owns.
#include "rt2/render2d/displaylist/SpriteNode.h"

#include "rt2/base/Assert.h"
#include "rt2/render2d/displaylist/GraphicsOperations.h"

namespace vorel {

// Binds a graphics node to its sprite: the constructor takes it over, marks it as owned and passes
// on the sprite's id, and bounds queries go to it.
SpriteNode::SpriteNode(std::unique_ptr<DisplayNode> graphics)
    : ContainerNode(NodeType::Sprite)
    , m_spriteId(id())
    , m_graphics(std::move(graphics))
{
    VOREL_ASSERT(m_graphics && m_graphics->type() == NodeType::Graphics && "a sprite needs a graphics node");
    markOwnedByNode(*m_graphics);
    // A node that does not implement GraphicsOperations gets no owner id.
    if (auto* operations = dynamic_cast<GraphicsOperations*>(m_graphics.get()))
        operations->setOwnerId(m_spriteId);
}

SpriteNode::~SpriteNode() = default;

void SpriteNode::measureContentBounds(DisplayRect& rect)
{
    m_graphics->measureContentBounds(rect);
}

} // namespace vorel
