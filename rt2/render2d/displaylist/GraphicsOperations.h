// GraphicsOperations: the vector drawing calls the command buffer makes on a
// graphics node (its own for a GraphicsNode, the owned one for a SpriteNode).
// The graphics node class implements them; the executor finds them with a
// dynamic_cast, so commands decode in full even before that class exists.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class GraphicsOperations {
public:
    // The node that shows the graphics: itself, or the sprite that owns it.
    virtual void setOwnerId(uint32_t ownerId) = 0;
    virtual void beginFill(uint32_t rgb, float alpha) = 0;
    // `data`: six f32 words (a·819.2, b·819.2, c·819.2, d·819.2, tx, ty) then per
    // stop an f32 ratio word and a u32 0xRRGGBBAA word, exactly as sent.
    virtual void beginGradientFill(int32_t type, uint32_t stopCount, std::span<const uint32_t> data) = 0;
    virtual void endFill() = 0;
    virtual void lineStyle(int32_t thickness, uint32_t rgb, float alpha) = 0;
    virtual void drawRect(float x, float y, float width, float height) = 0;
    virtual void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight)
        = 0;
    virtual void drawCircle(float x, float y, float radius) = 0;
    virtual void drawEllipse(float x, float y, float width, float height) = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void curveTo(float controlX, float controlY, float anchorX, float anchorY) = 0;
    virtual void cubicCurveTo(
        float control1X, float control1Y, float control2X, float control2Y, float anchorX, float anchorY)
        = 0;
    virtual void drawArc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise) = 0;
    virtual void clear() = 0;
    // Drops the raster and marks the paths for drawing again.
    virtual void disposeGraphicData() = 0;

protected:
    ~GraphicsOperations() = default;
};

} // namespace vorel
