// The traversal's drawers for nodes with content: bitmaps (scaled, tiled,
// clipped or cut by a scale-9 grid), bitmap batches, meshes, particles, and
// the quads of text and graphics rasters.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/Renderer.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/FilterRecord.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/MeshNode.h"
#include "rt2/render2d/displaylist/ParticleSystemBase.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <algorithm>

namespace vorel {

namespace {

// Tiles of one repeat-filled bitmap: a frame holds about 16,000 quads, and a
// script-sized fill of a tiny texture must not stall the frame.
constexpr int64_t maxRepeatTiles = 65536;

// Sets the texture's smoothing to `smoothing` when it differs, with the command that applies it.
void syncSmoothing(RenderCommandBuffer& commands, const BitmapDataRecord& record, bool smoothing)
{
    // The flag changes here, while the frame is still being built, so it follows the commands
    // written so far. Two draws with the same smoothing need one command, and a draw that differs
    // from the one before writes another.
    WebGLTexture* texture = record.texture().get();
    if (texture && texture->isSmoothing() != smoothing) {
        texture->setSmoothing(smoothing);
        commands.writeSetSmoothing(record.id(), smoothing);
    }
}

} // namespace

void Renderer::writeBitmapDraw(uint32_t bitmapDataId, int32_t kind, uint32_t triangles)
{
    // The two writers take their arguments in a different order: the filtered one has the triangle
    // count second and the kind last.
    if (const FilterRecord* filter = m_currentTarget->filter)
        m_commands.writeDrawBitmapFiltered(bitmapDataId, triangles, filter->id(), kind);
    else
        m_commands.writeDraw(bitmapDataId, kind, triangles);
}

// A scale-9 grid takes precedence over the fill mode. The record check here also covers
// drawScale9, which reads the record without testing it.
void Renderer::drawBitmapNode(BitmapNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    const BitmapDataRecord* record = node.bitmapData().record();
    if (!record)
        return;
    if (node.hasGrid()) {
        if (node.isGridDirty()) {
            node.updateScale9Slices();
            node.clearGridDirty();
        }
        drawScale9(node);
        return;
    }
    const TextureRegion& region = node.region();
    const float w = node.getWidth();
    const float h = node.getHeight();
    const float textureWidth = region.textureWidth;
    const float textureHeight = region.textureHeight;
    switch (node.fillMode()) {
    case BitmapNode::Repeat: {
        // The negated comparisons reject NaN as well as zero and negative sizes before the
        // divisions. A height of zero or less needs no test, since it gives no rows.
        if (!(w > 0) || !(textureWidth > 0) || !(textureHeight > 0))
            return;
        // Rounding up adds a partial tile at the far edge. With w = 250 and a texture width of 100
        // there are 3 columns, and the last one, at x = 200, is cut to min(100, 50) = 50.
        const int64_t columns = int64_t(std::ceil(double(w) / textureWidth));
        const int64_t rows = int64_t(std::ceil(double(h) / textureHeight));
        // Counted before the first quad is pushed, so a fill over the limit draws nothing at all
        // instead of stopping part-way. 256 x 256 tiles are exactly the limit and still drawn.
        if (columns * rows > maxRepeatTiles) {
            log(LogLevel::Warning, "bitmap %u: %lld x %lld repeat tiles are too many: not drawn", node.id(),
                static_cast<long long>(columns), static_cast<long long>(rows));
            return;
        }
        for (int64_t row = 0; row < rows; ++row) {
            const float y = float(row) * textureHeight;
            for (int64_t column = 0; column < columns; ++column) {
                const float x = float(column) * textureWidth;
                drawRegionPart(node, std::min(textureWidth, w - x), std::min(textureHeight, h - y), x, y);
            }
        }
        return;
    }
    case BitmapNode::Clip:
        drawRegionPart(node, std::min(w, textureWidth), std::min(h, textureHeight), 0, 0);
        return;
    default: {
        // The node's size is measured against the whole texture size, so the region's offset
        // scales along with its bitmap. With w = 200, texture width 100, offsetX 10 and bitmap
        // width 80, sx is 2 and the quad starts at 20 and is 160 wide.
        const float sx = w / textureWidth;
        const float sy = h / textureHeight;
        drawRegion(node.bitmapData(), region, node.isSmoothing(),
            { region.bitmapX, region.bitmapY, region.bitmapWidth, region.bitmapHeight },
            { region.offsetX * sx, region.offsetY * sy, region.bitmapWidth * sx, region.bitmapHeight * sy });
        return;
    }
    }
}

void Renderer::drawScale9(BitmapNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    const BitmapDataRecord* record = node.bitmapData().record();
    const std::vector<float>& slices = node.slices();
    // A slice is 10 floats: source rectangle, destination rectangle, texture size. The count is
    // limited to the whole slices in the list, so a count of 9 with 85 floats draws 8, and a
    // negative count draws none.
    const size_t count = std::min(size_t(std::max(node.sliceCount(), 0)), slices.size() / 10);
    for (size_t i = 0; i < count; ++i) {
        const float* s = &slices[i * 10];
        pushQuad(false, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]);
        writeBitmapDraw(record->id(), record->kind(), 2);
    }
}

void Renderer::drawRegionPart(BitmapNode& node, float partWidth, float partHeight, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    const TextureRegion& region = node.region();
    // overX is how far the bitmap, placed at its offset, reaches past the part. With offset 10,
    // bitmap width 80 and part width 50 it is 40, so 40 source pixels remain and end exactly at
    // 50. Source and destination shrink together, which keeps the scale at 1.
    const float overX = region.offsetX + region.bitmapWidth - partWidth;
    const float sourceWidth = overX > 0 ? region.bitmapWidth - overX : region.bitmapWidth;
    const float overY = region.offsetY + region.bitmapHeight - partHeight;
    const float sourceHeight = overY > 0 ? region.bitmapHeight - overY : region.bitmapHeight;
    drawRegion(node.bitmapData(), region, node.isSmoothing(),
        { region.bitmapX, region.bitmapY, sourceWidth, sourceHeight },
        { region.offsetX + x, region.offsetY + y, sourceWidth, sourceHeight });
}

void Renderer::drawRegion(const BitmapDataRefPtr& bitmapData, const TextureRegion& region, bool smoothing,
    const DisplayRect& source, const DisplayRect& destination)
{
    VOREL_ASSERT_MAIN_THREAD();
    const BitmapDataRecord* record = bitmapData.record();
    if (!record)
        return;
    DrawTarget& target = *m_currentTarget;
    const bool mirrored = record->kind() == BitmapDataRecord::RenderTarget;
    const DrawMatrix savedMatrix = target.matrix;
    const float savedOffsetX = m_offsetX;
    const float savedOffsetY = m_offsetY;
    if (mirrored) {
        // Render-target textures are stored upside down: mirror about the
        // quad's middle line.
        target.pendingOffsetX = m_offsetX;
        target.pendingOffsetY = m_offsetY;
        target.applyPendingOffset();
        // Maps y to 2 * destination.y + height - y. For a quad at y = 10 with height 30 that is 50
        // - y, so 10 and 40 change places and the quad still covers the same area.
        target.transform(1, 0, 0, -1, 0, 2 * destination.y + destination.height);
        setOffset(0, 0);
    }
    // Texture coordinates are divided by the region's sourceWidth and sourceHeight, not by the
    // textureWidth and textureHeight that drawBitmapNode lays out with.
    pushQuad(region.rotated > 0, source.x, source.y, source.width, source.height, destination.x, destination.y,
        destination.width, destination.height, region.sourceWidth, region.sourceHeight);
    if (mirrored) {
        target.matrix = savedMatrix;
        setOffset(savedOffsetX, savedOffsetY);
    }
    // Must follow pushQuad, which may split the frame and reset the command buffer, and must
    // precede the draw that needs the smoothing.
    syncSmoothing(m_commands, *record, smoothing);
    writeBitmapDraw(record->id(), record->kind(), 2);
}

void Renderer::drawBitmapBatch(BitmapBatchNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const DrawQuad& quad : node.entries()) {
        pushQuad(false, quad.sourceX, quad.sourceY, quad.sourceWidth, quad.sourceHeight, quad.destinationX,
            quad.destinationY, quad.destinationWidth, quad.destinationHeight, quad.textureWidth, quad.textureHeight);
        // Smoothing comes from the node's own bitmap data, while each draw names the entry's
        // bitmapDataId. Without a record only the smoothing step is skipped.
        if (const BitmapDataRecord* record = node.bitmapData().record())
            syncSmoothing(m_commands, *record, node.isSmoothing());
        writeBitmapDraw(quad.bitmapDataId, 0, 2);
    }
}

int32_t Renderer::drawMeshNode(MeshNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (node.isMeshDirty())
        node.prepareQuads();
    const uint32_t triangles = uint32_t(node.indices().size() / 3);
    for (const DrawQuad& quad : node.quads()) {
        // On false no vertices or indices were written, so a draw command would count triangles
        // that are not in the arrays.
        if (!pushMesh(node.uvs(), node.vertices(), node.indices(), false, quad.sourceX, quad.sourceY, quad.sourceWidth,
                quad.sourceHeight, quad.destinationX, quad.destinationY, quad.destinationWidth, quad.destinationHeight,
                quad.textureWidth, quad.textureHeight))
            continue;
        writeBitmapDraw(quad.bitmapDataId, 0, triangles);
    }
    return int32_t(node.quads().size());
}

void Renderer::drawParticles(ParticleSystemBase& node, float offsetX, float offsetY)
{
    VOREL_ASSERT_MAIN_THREAD();
    // drawParticleQuad receives only a transform, an alpha and two rectangles, so it finds the
    // bitmap data and region through this pointer, which is valid only during the call.
    m_particleSystem = &node;
    vorel::drawParticles(node, offsetX, offsetY, *this);
    m_particleSystem = nullptr;
}

void Renderer::drawParticleQuad(
    const DisplayMatrix& transform, float alpha, const DisplayRect& source, const DisplayRect& destination)
{
    DrawTarget& target = *m_currentTarget;
    const DrawMatrix savedMatrix = target.matrix;
    const float savedAlpha = target.alpha;
    target.transform(transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    // Replaces the target's alpha instead of multiplying it, so the value passed in has to be the
    // final one.
    target.alpha = alpha;
    drawRegion(m_particleSystem->bitmapData(), m_particleSystem->region(), true, source, destination);
    target.alpha = savedAlpha;
    target.matrix = savedMatrix;
}

int32_t Renderer::drawTextField(TextFieldNode& node, float offsetX, float offsetY)
{
    // Only state 1 prepares the draw list again, whereas any state other than 0 redraws the raster
    // further down. The bounds are read after this step.
    if (node.rasterDirty() == 1)
        node.prepareDraw();
    const DisplayRect& bounds = node.textBounds();
    if (!(bounds.width > 0) || !(bounds.height > 0) || node.drawList().empty())
        return 0;
    setOffset(offsetX, offsetY);
    DrawMatrix& m = m_currentTarget->matrix;
    const float x = bounds.x;
    const float y = bounds.y;
    // Moves the origin to the raster's corner so that the quad can be drawn at (0, 0). The same
    // sum is subtracted after pushQuad, which works because a, b, c and d stay unchanged in
    // between.
    m.tx += m.a * x + m.c * y;
    m.ty += m.b * x + m.d * y;
    // textBounds ends at its far corner: the raster spans from (x, y) to it.
    const float w = bounds.width - x;
    const float h = bounds.height - y;
    pushQuad(false, 0, 0, w, h, 0, 0, w, h, w, h);
    m.tx -= m.a * x + m.c * y;
    m.ty -= m.b * x + m.d * y;
    if (const FilterRecord* filter = m_currentTarget->filter)
        m_commands.writeDrawTextFiltered(node.id(), 2, filter->id());
    else
        m_commands.writeDrawText(node.id(), 2);
    // The draw command names the node by id, so the raster can be made after it, as long as that
    // happens before the pass runs. No split can come between, since only the push functions
    // split.
    if (node.rasterDirty() != 0)
        node.setRasterOk(rasterText(node));
    setOffset(0, 0);
    return 1;
}

// Unlike textBounds, the width and height here are real extents and are used as they are. Source,
// destination and texture sizes are equal, so the raster is drawn unscaled with coordinates from 0
// to 1.
int32_t Renderer::drawGraphics(GraphicsNode& graphics, uint32_t ownerId, float offsetX, float offsetY)
{
    const DisplayRect& bounds = graphics.bounds();
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return 0;
    setOffset(offsetX, offsetY);
    pushQuad(false, 0, 0, bounds.width, bounds.height, bounds.x, bounds.y, bounds.width, bounds.height, bounds.width,
        bounds.height);
    if (const FilterRecord* filter = m_currentTarget->filter)
        m_commands.writeDrawGraphicsFiltered(ownerId, 2, filter->id());
    else
        m_commands.writeDrawGraphics(ownerId, 2);
    if (graphics.pathsChanged())
        graphics.setRasterOk(rasterGraphics(graphics));
    // The offset is reset to zero, not to its earlier value; callers hand theirs in as parameters.
    setOffset(0, 0);
    return 1;
}

} // namespace vorel
