// SpriteNode: a container that owns one graphics node, drawn beneath its
// children; its content bounds are the graphics' bounds. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/ContainerNode.h"

#include <memory>

namespace vorel {

class SpriteNode final : public ContainerNode {
public:
    // Takes ownership of `graphics` (a graphics node), which records this
    // sprite's id as its owner and can no longer be deleted by id.
    explicit SpriteNode(std::unique_ptr<DisplayNode> graphics);
    ~SpriteNode() override;

    void measureContentBounds(DisplayRect& rect) override;

    uint32_t spriteId() const { return m_spriteId; }
    DisplayNode& graphics() const { return *m_graphics; }

private:
    const uint32_t m_spriteId;
    std::unique_ptr<DisplayNode> m_graphics;
};

} // namespace vorel
