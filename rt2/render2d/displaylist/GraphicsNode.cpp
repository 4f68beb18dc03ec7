// A graphics node records drawing calls as float records and keeps its bounds
// incrementally, so that measuring is a copy and the expensive part (the
// raster) happens once per change in the render traversal.
//
// The bounds follow the pen: every drawn point is taken in, widened by half
// the stroke on each side, and the pen's own position is taken in when a line
// or shape continues from a moveTo. Points that are not finite are left out,
// so that the bounds (and the raster sized from them) stay finite whatever a
// script sends (pinned by GraphicsNode.ScriptValuesKeepBoundsFinite).
#include "rt2/render2d/displaylist/GraphicsNode.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/ArcBounds.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel {

namespace {

constexpr float twoPi = 2 * std::numbers::pi_v<float>;
constexpr float fullTurn = 6.2831855f;

// trunc(alpha × 255) & 0xFF, defined for every float (NaN and infinities give 0).
uint32_t alphaByte(float alpha)
{
    double value = std::fmod(std::trunc(double(alpha) * 255), 256.0);
    if (!std::isfinite(value))
        return 0;
    if (value < 0)
        value += 256;
    return uint32_t(value) & 0xFF;
}

} // namespace

GraphicsNode::GraphicsNode()
    : DisplayNode(NodeType::Graphics)
    , m_ownerId(id())
{
}

GraphicsNode::~GraphicsNode()
{
    m_currentFill = nullptr;
    m_currentStroke = nullptr;
}

void GraphicsNode::measureContentBounds(DisplayRect& rect)
{
    rect = m_bounds;
}

uint32_t GraphicsNode::pathColor(uint32_t rgb, float alpha)
{
    uint32_t rgba = rgb << 8;
    if (rgb & 0xFF000000u)
        rgba |= 0xFF000000u;
    return rgba | alphaByte(alpha);
}

template <typename Record> void GraphicsNode::record(Record&& draw)
{
    if (m_currentFill)
        draw(*m_currentFill);
    if (m_currentStroke)
        draw(*m_currentStroke);
}

void GraphicsNode::extend(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_minX = std::min(m_minX, x - float(m_halfLo));
    m_maxX = std::max(m_maxX, x + float(m_halfHi));
    m_minY = std::min(m_minY, y - float(m_halfLo));
    m_maxY = std::max(m_maxY, y + float(m_halfHi));
    // Extremes near the float range can span more than it holds: such a box
    // has no size rather than an infinite one.
    m_bounds = { m_minX, m_minY, finiteOrZero(std::ceil(m_maxX - m_minX)), finiteOrZero(std::ceil(m_maxY - m_minY)) };
}

void GraphicsNode::note(float x, float y)
{
    if (!m_positionInBounds) {
        extend(m_lastX, m_lastY);
        m_positionInBounds = true;
    }
    m_lastX = x;
    m_lastY = y;
    extend(x, y);
}

void GraphicsNode::changed()
{
    m_pathsChanged = 1;
    markDirty(true);
    // A sprite's graphics hang from no parent: the sprite that shows them is
    // what its ancestors (and their bitmap caches) see change. Pinned by
    // GraphicsNode.CommandsDrawIntoGraphicsAndSprites.
    if (m_ownerId != id()) {
        if (DisplayNode* owner = NodeTable::find(m_ownerId); owner && owner->type() == NodeType::Sprite)
            owner->markDirty(true);
    }
}

void GraphicsNode::startFill(
    std::vector<std::unique_ptr<GraphicsPath>>::iterator position, std::unique_ptr<GraphicsPath> path)
{
    m_currentFill = m_paths.insert(position, std::move(path))->get();
    if (m_paths.size() >= 2)
        m_currentFill->moveTo(m_lastX, m_lastY);
}

void GraphicsNode::beginFill(uint32_t rgb, float alpha)
{
    // Before the current stroke, so that the stroke is drawn over the fill.
    auto position = std::find_if(
        m_paths.begin(), m_paths.end(), [this](const auto& path) { return path.get() == m_currentStroke; });
    startFill(position, std::make_unique<SolidFillPath>(pathColor(rgb, alpha)));
}

void GraphicsNode::beginGradientFill(int32_t type, uint32_t stopCount, std::span<const uint32_t> data)
{
    if (data.size() < 6 || (data.size() - 6) / 2 != stopCount || data.size() % 2) {
        log(LogLevel::Error, "beginGradientFill: %zu data words do not hold %u stops", data.size(), stopCount);
        return;
    }
    startFill(m_paths.end(), std::make_unique<GradientFillPath>(type == 0 ? 0 : 1, data));
}

void GraphicsNode::endFill()
{
    m_currentFill = nullptr;
}

void GraphicsNode::lineStyle(int32_t thickness, uint32_t rgb, float alpha)
{
    lineStyleColor(thickness, pathColor(rgb, alpha));
}

void GraphicsNode::lineStyleColor(int32_t thickness, uint32_t rgba)
{
    if (thickness < 1) {
        m_currentStroke = nullptr;
        m_halfLo = m_halfHi = 0;
        return;
    }
    if (thickness == 1) {
        m_halfLo = 0;
        m_halfHi = 1;
    } else if (thickness == 3) {
        m_halfLo = 1;
        m_halfHi = 2;
    } else {
        m_halfLo = m_halfHi = thickness / 2 + thickness % 2;
    }
    m_paths.push_back(std::make_unique<StrokePath>(thickness, rgba));
    m_currentStroke = m_paths.back().get();
    m_currentStroke->moveTo(m_lastX, m_lastY);
}

void GraphicsNode::drawRect(float x, float y, float width, float height)
{
    record([&](GraphicsPath& path) { path.appendRect(x, y, width, height); });
    extend(x + width, y + height);
    note(x, y);
    changed();
}

void GraphicsNode::drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight)
{
    record([&](GraphicsPath& path) { path.appendRoundRect(x, y, width, height, ellipseWidth, ellipseHeight); });
    extend(x, y);
    extend(x + width, y + height);
    const float radius = ellipseHeight == 0 ? ellipseWidth / 2 : ellipseHeight / 2;
    note(x + width, y + height - radius);
    changed();
}

void GraphicsNode::drawCircle(float x, float y, float radius)
{
    record([&](GraphicsPath& path) { path.appendArc(x, y, radius, radius, 0, fullTurn, false); });
    extend(x - radius - 1, y - radius - 1);
    extend(x + radius + 2, y + radius + 2);
    note(x + radius, y);
    changed();
}

void GraphicsNode::drawEllipse(float x, float y, float width, float height)
{
    record([&](GraphicsPath& path) {
        path.appendArc(x + width / 2, y + height / 2, width / 2, height / 2, 0, fullTurn, false);
    });
    extend(x - 1, y - 1);
    extend(x + width + 2, y + height + 2);
    note(x + width, y + height / 2);
    changed();
}

void GraphicsNode::moveTo(float x, float y)
{
    record([&](GraphicsPath& path) { path.moveTo(x, y); });
    m_positionInBounds = false;
    m_lastX = x;
    m_lastY = y;
    changed();
}

void GraphicsNode::lineTo(float x, float y)
{
    record([&](GraphicsPath& path) { path.lineTo(x, y); });
    note(x, y);
    changed();
}

void GraphicsNode::curveTo(float controlX, float controlY, float anchorX, float anchorY)
{
    record([&](GraphicsPath& path) { path.curveTo(controlX, controlY, anchorX, anchorY); });
    extend(controlX, controlY);
    extend(anchorX, anchorY);
    note(anchorX, anchorY);
    changed();
}

void GraphicsNode::cubicCurveTo(
    float control1X, float control1Y, float control2X, float control2Y, float anchorX, float anchorY)
{
    record(
        [&](GraphicsPath& path) { path.cubicCurveTo(control1X, control1Y, control2X, control2Y, anchorX, anchorY); });
    extend(control1X, control1Y);
    extend(control2X, control2Y);
    extend(anchorX, anchorY);
    note(anchorX, anchorY);
    changed();
}

void GraphicsNode::drawArc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise)
{
    float end = endAngle;
    if (anticlockwise && end >= startAngle)
        end -= twoPi;
    else if (!anticlockwise && end <= startAngle)
        end += twoPi;
    record([&](GraphicsPath& path) {
        path.penX = m_lastX;
        path.penY = m_lastY;
        path.appendArc(x, y, radius, radius, startAngle, end, anticlockwise);
    });
    const ArcBox box = arcBounds(x, y, radius, startAngle, endAngle, anticlockwise);
    extend(box.left, box.top);
    extend(box.right, box.bottom);
    note(x + std::cos(endAngle) * radius, y + std::sin(endAngle) * radius);
    changed();
}

void GraphicsNode::clear()
{
    m_currentFill = nullptr;
    m_currentStroke = nullptr;
    m_paths.clear();
    changed();
}

void GraphicsNode::disposeGraphicData()
{
    m_pathsChanged = 1;
    m_raster.reset();
}

} // namespace vorel
