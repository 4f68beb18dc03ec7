// GraphicsNode: the vector drawing of the engine's Graphics object, recorded
// as an ordered list of paths (fills, gradient fills, strokes) with the bounds
// of what was drawn kept as it goes. The render traversal rasterises the
// paths through the renderer's 2D context while `pathsChanged` is set and
// draws the raster over `bounds`. Made by kind 8, or owned by a SpriteNode.
// Main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLTexture.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/GraphicsOperations.h"
#include "rt2/render2d/displaylist/GraphicsPath.h"

#include <memory>
#include <vector>

namespace vorel {

class GraphicsNode final : public DisplayNode, public GraphicsOperations {
public:
    GraphicsNode();
    // Deletes every path and releases the raster.
    ~GraphicsNode() override;

    // Copies `bounds`.
    void measureContentBounds(DisplayRect& rect) override;

    // Drawing, as the command buffer sends it. Each operation records into the
    // current fill and stroke paths (nothing when there are none, but the pen
    // and the bounds still move) and, unless it only chooses a style, sets
    // `pathsChanged` and marks the node dirty.
    void setOwnerId(uint32_t ownerId) override { m_ownerId = ownerId; }
    void beginFill(uint32_t rgb, float alpha) override;
    void beginGradientFill(int32_t type, uint32_t stopCount, std::span<const uint32_t> data) override;
    void endFill() override;
    void lineStyle(int32_t thickness, uint32_t rgb, float alpha) override;
    void drawRect(float x, float y, float width, float height) override;
    void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight) override;
    void drawCircle(float x, float y, float radius) override;
    void drawEllipse(float x, float y, float width, float height) override;
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void curveTo(float controlX, float controlY, float anchorX, float anchorY) override;
    void cubicCurveTo(
        float control1X, float control1Y, float control2X, float control2Y, float anchorX, float anchorY) override;
    void drawArc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise) override;
    // Deletes the paths; the bounds and the pen stay.
    void clear() override;
    void disposeGraphicData() override;

    // lineStyle with the colour already as 0xRRGGBBAA.
    void lineStyleColor(int32_t thickness, uint32_t rgba);
    // Replaces the bounds, for a node whose box its owner decides (a text
    // field's decoration).
    void setBounds(const DisplayRect& bounds) { m_bounds = bounds; }

    // 0xRRGGBB and an alpha as a path's 0xRRGGBBAA; a colour with bits above
    // the low 24 gets a red of 0xFF.
    static uint32_t pathColor(uint32_t rgb, float alpha);

    // What the render traversal and the raster read and write.
    uint32_t ownerId() const { return m_ownerId; }
    // x, y the least corner; width and height rounded up to whole pixels.
    const DisplayRect& bounds() const { return m_bounds; }
    const std::vector<std::unique_ptr<GraphicsPath>>& paths() const { return m_paths; }
    bool pathsChanged() const { return m_pathsChanged; }
    void clearPathsChanged() { m_pathsChanged = 0; }
    bool rasterOk() const { return m_rasterOk; }
    void setRasterOk(bool ok) { m_rasterOk = ok; }
    const ObjectRef<WebGLTexture>& raster() const { return m_raster; }
    void setRaster(ObjectRef<WebGLTexture> raster) { m_raster = std::move(raster); }

    GraphicsPath* currentFill() const { return m_currentFill; }
    GraphicsPath* currentStroke() const { return m_currentStroke; }
    float lastX() const { return m_lastX; }
    float lastY() const { return m_lastY; }

private:
    template <typename Record> void record(Record&& draw);
    // Takes (x, y) into the bounds, widened by the stroke's half widths.
    void extend(float x, float y);
    // Moves the pen to (x, y), taking in the old pen position first when a
    // moveTo left it outside the bounds.
    void note(float x, float y);
    void changed();
    // Makes `path` the current fill and starts it at the pen when it is not
    // the only path.
    void startFill(std::vector<std::unique_ptr<GraphicsPath>>::iterator position, std::unique_ptr<GraphicsPath> path);

    uint32_t m_ownerId;
    DisplayRect m_bounds;
    bool m_rasterOk { true };
    ObjectRef<WebGLTexture> m_raster;
    uint32_t m_pathsChanged { 0 };
    GraphicsPath* m_currentFill { nullptr };
    GraphicsPath* m_currentStroke { nullptr };
    float m_lastX { 0 };
    float m_lastY { 0 };
    float m_minX { 4096 };
    float m_minY { 4096 };
    float m_maxX { -4096 };
    float m_maxY { -4096 };
    int32_t m_halfLo { 0 };
    int32_t m_halfHi { 0 };
    bool m_positionInBounds { true };
    std::vector<std::unique_ptr<GraphicsPath>> m_paths;
};

} // namespace vorel
