// Text and graphics rasters: a text field's pieces and a graphics node's paths
// replayed into the renderer's 2D context at the canvas scale, whose target is
// then taken over as the node's texture (reusing the previous one). The
// traversal asks for a raster only when the node changed, so an unchanged node
// costs one quad. Raster sizes come from script geometry: they are clamped to
// the 2D context's maximum before becoming integers, and a box without area or
// with non-finite values rasterises nothing and keeps the old raster (the
// original capped only text rasters and truncated whatever it was given).
// Pinned by RasterTest.ScriptGeometryIsClampedOrRefused.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/Renderer.h"

#include "rt2/base/Log.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/GraphicsPath.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace vorel {

namespace {

bool isFiniteBox(float x, float y, float width, float height)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

// `size` pixels clamped to the context's limit, as a whole number >= 1.
float targetPixels(float size, int32_t maxSize)
{
    return std::max(1.0f, std::trunc(std::min(size, float(std::max(maxSize, 1)))));
}

} // namespace

void updatePath(CanvasRenderingContext2D& context, const GraphicsPath& path)
{
    context.beginPath();
    const std::vector<float>& values = path.commands;
    size_t pos = 0;
    while (pos < values.size()) {
        const float type = values[pos];
        // Values per record, type included; 0 for a type that is not one.
        size_t length = 0;
        if (type >= 1 && type < 5) {
            static constexpr size_t lengths[] = { 0, 3, 3, 5, 7 };
            length = lengths[size_t(type)];
        }
        // A record is replayed only when all its values are there; one cut
        // short ends the path like a bad type. Pinned by
        // RasterTest.BadPathRecordsEndTheirPathWithAnError.
        if (!length || length > values.size() - pos) {
            log(LogLevel::Error, "%s graphic PathCommand error", "updatePath");
            return;
        }
        const float* v = values.data() + pos + 1;
        switch (length) {
        case 3:
            if (size_t(type) == 1)
                context.moveTo(v[0], v[1]);
            else
                context.lineTo(v[0], v[1]);
            break;
        case 5:
            context.quadraticCurveTo(v[0], v[1], v[2], v[3]);
            break;
        case 7:
            context.bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        pos += length;
    }
}

void Renderer::drawGraphicsPaths(GraphicsNode& graphics)
{
    VOREL_ASSERT_MAIN_THREAD();
    CanvasRenderingContext2D* context = get2dContext();
    if (!context)
        return;
    for (const std::unique_ptr<GraphicsPath>& path : graphics.paths()) {
        switch (path->kind) {
        case GraphicsPath::solidFill:
            updatePath(*context, *path);
            context->setFillColor(static_cast<const SolidFillPath&>(*path).rgba);
            context->fill();
            break;
        case GraphicsPath::stroke: {
            const auto& stroke = static_cast<const StrokePath&>(*path);
            updatePath(*context, stroke);
            context->setStrokeColor(stroke.rgba);
            context->setLineWidth(float(stroke.thickness));
            context->stroke();
            break;
        }
        case GraphicsPath::gradientFill: {
            const auto& gradient = static_cast<const GradientFillPath&>(*path);
            updatePath(*context, gradient);
            context->save();
            context->transform(gradient.matrixValue(0), gradient.matrixValue(1), gradient.matrixValue(2),
                gradient.matrixValue(3), gradient.matrixValue(4), gradient.matrixValue(5));
            // A scratch copy with the geometry in the box's own space: a line
            // from (-1, 0) to (1, 0), or circles at (0, 0) from radius 0 to 1.
            // The stored data stays as it is, so the path can be rasterised again.
            const bool linear = gradient.gradientType == 0;
            std::vector<uint32_t> scratch;
            if (linear) {
                for (float value : { -1.0f, 0.0f, 1.0f, 0.0f })
                    scratch.push_back(std::bit_cast<uint32_t>(value));
            } else {
                for (float value : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f })
                    scratch.push_back(std::bit_cast<uint32_t>(value));
            }
            scratch.insert(scratch.end(), gradient.data.begin() + 6, gradient.data.end());
            context->setFillPaint(linear ? 0 : 1, scratch.data(), scratch.size() * sizeof(uint32_t));
            context->fill();
            context->restore();
            break;
        }
        default:
            log(LogLevel::Warning, "No graphic Path type=%d", int(path->kind));
            break;
        }
    }
}

bool Renderer::rasterGraphics(GraphicsNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    const DisplayRect& bounds = node.bounds();
    const float w = bounds.width;
    const float h = bounds.height;
    if (!isFiniteBox(bounds.x, bounds.y, w, h) || !(w > 0) || !(h > 0) || node.paths().empty())
        return false;
    CanvasRenderingContext2D* context = get2dContext();
    if (!context)
        return false;

    float sx = ScreenMetrics::getCanvasScaleFactorX();
    float sy = ScreenMetrics::getCanvasScaleFactorY();
    if (w * sx < 1 || h * sy < 1) {
        sx = 1;
        sy = 1;
    }
    const float W = w * sx;
    const float H = h * sy;
    // Clamped before truncating, so that huge or non-finite sizes never reach
    // the integer conversion; the scale below fits the box into what is left.
    const float targetWidth = targetPixels(W, context->maxSize());
    const float targetHeight = targetPixels(H, context->maxSize());
    context->resize(uint32_t(targetWidth), uint32_t(targetHeight));
    context->setTransform(sx * targetWidth / W, 0, 0, sy * targetHeight / H, 0, 0);
    context->translate(-bounds.x, -bounds.y);
    drawGraphicsPaths(node);
    context->translate(bounds.x, bounds.y);

    node.setRaster(context->takeTexture(node.raster().get()));
    node.clearPathsChanged();
    return true;
}

bool Renderer::rasterText(TextFieldNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    GraphicsNode* decoration = node.decoration();
    if (!decoration && node.drawList().empty())
        return false;
    const DisplayRect& box = node.textBounds();
    const float W = box.width - box.x;
    const float H = box.height - box.y;
    if (!isFiniteBox(box.x, box.y, W, H) || !(W > 0) || !(H > 0))
        return false;
    CanvasRenderingContext2D* context = get2dContext();
    if (!context)
        return false;

    // A field wider or taller than the limit is rasterised at a smaller scale;
    // its quad keeps its size, so the text is stretched back.
    float sx = ScreenMetrics::getCanvasScaleFactorX();
    float sy = ScreenMetrics::getCanvasScaleFactorY();
    const auto maxSize = float(context->maxSize());
    if (W * sx > maxSize)
        sx = sx * maxSize / (W * sx);
    if (H * sy > maxSize)
        sy = sy * maxSize / (H * sy);
    context->setTransform(sx, 0, 0, sy, -sx * box.x, -sy * box.y);
    context->resize(
        uint32_t(targetPixels(W * sx, context->maxSize())), uint32_t(targetPixels(H * sy, context->maxSize())));

    // Background, border and underlines first, under the text.
    if (decoration)
        drawGraphicsPaths(*decoration);

    const TextStyle& defaults = node.defaultStyle();
    for (const TextDrawEntry& entry : node.drawList()) {
        const TextStyle& style = entry.piece.style ? *entry.piece.style : defaults;
        context->setFontPath(customFontPathOr(style.family));
        context->setFontInfo(style.size < 0 ? defaults.size : style.size,
            (style.bold < 0 ? defaults.bold : style.bold) != 0,
            (style.italic < 0 ? defaults.italic : style.italic) != 0);
        if (style.stroke > 0) {
            context->setStrokeColor(style.strokeColor ? style.strokeColor : defaults.strokeColor);
            context->setLineWidth(2 * style.stroke);
            context->strokeText(entry.piece.text, entry.x, entry.y);
        }
        context->setFillColor(style.textColor ? style.textColor : defaults.textColor);
        context->fillText(entry.piece.text, entry.x, entry.y);
    }

    node.setRaster(context->takeTexture(node.raster().get()));
    context->setTransform(sx, 0, 0, sy, 0, 0);
    node.clearRasterDirty();
    return true;
}

} // namespace vorel
