// Filters, blend modes, mask nodes and clip rectangles: the children the
// traversal cannot draw straight into the current target. A single colour
// filter is carried by the node's own draws; everything else is drawn into
// offscreen DrawTargets that live only for the call and are then composited
// back as one quad. Clipping uses the scissor while the target is axis-aligned
// and no scissor is active, and the stencil otherwise, so scissors never nest.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/Renderer.h"

#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/DrawTargetCache.h"
#include "rt2/render2d/displaylist/FilterRecord.h"
#include "rt2/render2d/displaylist/FilterTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace vorel {

namespace {

// Combines a node's filters, mask, blend mode and clip, and reports how many draws that took.
// drawWithFilters hands the content to drawWithMask, drawWithRect or drawNode; drawWithMask joins
// content and mask offscreen, while drawWithRect narrows the target around a drawNode call.
// createDrawTarget makes the new target current, so the caller's target has to be activated again
// before anything more is drawn into it. pushStencil and popStencil work on the current target and
// have to be paired with the same rectangle, offset and matrix.
bool isContainer(const DisplayNode& node)
{
    return node.type() == NodeType::Container || node.type() == NodeType::ArmatureDisplay;
}

// The scroll rectangle when it has an area, else the mask rectangle.
const DisplayRect& clipRect(const DisplayNode& node)
{
    const DisplayRect& scroll = node.scrollRect();
    return scroll.width > 0 && scroll.height > 0 ? scroll : node.maskRect();
}

// One positive side is enough here, while clipRect wants both for the scroll rectangle. The test
// of the same name in RendererTraversal.cpp has to agree, as both decide whether drawWithRect is
// called.
bool hasClipRect(const DisplayNode& node)
{
    const DisplayRect& mask = node.maskRect();
    const DisplayRect& scroll = node.scrollRect();
    return mask.width > 0 || mask.height > 0 || scroll.width > 0 || scroll.height > 0;
}

// Ids that FilterTable no longer knows are dropped and the order of the rest is kept, since each
// filter works on the result of the one before.
std::vector<FilterRecord*> liveFilters(const DisplayNode& node)
{
    std::vector<FilterRecord*> filters;
    filters.reserve(node.filters().size());
    for (uint32_t id : node.filters()) {
        if (FilterRecord* filter = FilterTable::find(id))
            filters.push_back(filter);
    }
    return filters;
}

// The node's content, children and filter padding, stored in lastBounds.
const DisplayRect& measureBounds(DisplayNode& node)
{
    // This is the node's own storage, and drawCached and drawWithMask measure into it again. A
    // caller that draws the node before it has finished with the bounds needs a copy.
    DisplayRect& bounds = node.lastBounds();
    bounds = {};
    node.measureContentBounds(bounds);
    node.measureChildBounds(bounds);
    node.addFilterPadding(bounds);
    return bounds;
}

// Offscreen targets are made from bounds that scripts control: a box without
// area or with a non-finite corner or size draws nothing instead of a
// one-pixel or clamped target. Pinned by
// EffectsTest.OffscreenPassesFromEmptyOrNonFiniteBoundsDrawNothing.
bool isDrawableBox(const DisplayRect& bounds)
{
    // The corner is tested as well as the size because it becomes the content's draw offset.
    // Infinity would pass the comparisons with 0, so those alone are not enough.
    return std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width)
        && std::isfinite(bounds.height) && bounds.width > 0 && bounds.height > 0;
}

void useBlend(Renderer& renderer, int32_t mode)
{
    // The mode belongs to the command stream, not to a target, so it survives a change of target.
    // Command and remembered mode have to change together, or a later call would skip a switch
    // that is needed.
    if (renderer.blendMode() == mode)
        return;
    renderer.commands().writeSetBlend(mode);
    renderer.setBlendMode(mode);
}

} // namespace

int32_t Renderer::drawWithFilters(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::vector<FilterRecord*> filters = liveFilters(node);
    if (filters.empty())
        return hasClipRect(node) ? drawWithRect(node, target, offsetX, offsetY)
                                 : drawNode(node, target, offsetX, offsetY);

    // A colour transform (or a custom filter that needs no room around the
    // content) is applied by the node's own draws: no offscreen pass.
    const FilterRecord& first = *filters.front();
    const bool direct = !node.mask() && !isContainer(node) && filters.size() == 1
        && (first.filterType() == 1 || (first.filterType() == 4 && !first.hasPadding()));
    if (direct) {
        useBlend(*this, node.blendMode());
        // The filter rides on this target alone. A cached node fills its cache target without it,
        // and drawDrawTarget then applies it once to the cached quad. It is taken off after the
        // draw so that siblings are not filtered too.
        target.filter = filters.front();
        const int32_t draws = hasClipRect(node) ? drawWithRect(node, target, offsetX, offsetY)
                                                : drawNode(node, target, offsetX, offsetY);
        target.filter = nullptr;
        return draws;
    }

    const float savedOffsetX = m_offsetX;
    const float savedOffsetY = m_offsetY;
    // A copy, because drawing the content may measure the node again, and the same corner is
    // needed afterwards to place the result.
    const DisplayRect bounds = measureBounds(node);
    if (!isDrawableBox(bounds))
        return 0;
    std::unique_ptr<DrawTarget> made = createDrawTarget(bounds.width, bounds.height);
    if (!made)
        return 0;
    DrawTargetCache content(*this, std::move(made));
    DrawTarget& contentTarget = content.target();

    // Shifting by the negated corner brings the content to the target's origin: with bounds.x at
    // -20, a point at -20 lands in column 0.
    int32_t draws;
    if (node.mask())
        draws = drawWithMask(node, contentTarget, -bounds.x, -bounds.y);
    else if (hasClipRect(node))
        draws = drawWithRect(node, contentTarget, -bounds.x, -bounds.y);
    else
        draws = drawNode(node, contentTarget, -bounds.x, -bounds.y);

    if (draws < 1) {
        // Even with nothing to composite, the offscreen target is still the current one, and later
        // siblings would be drawn into it.
        activateDrawTarget(target);
    } else {
        // Set only now, because drawing the content can change the mode: drawChildren puts it back
        // to 0 for plain children.
        useBlend(*this, node.blendMode());
        setOffset(0, 0);
        // Every filter but the last draws into an intermediate target of the
        // same size; each pass flips rows, so each is drawn upside down again.
        std::unique_ptr<DrawTargetCache> intermediate;
        const DrawTarget* source = &contentTarget;
        for (size_t i = 0; i + 1 < filters.size(); ++i) {
            // Creating dest also binds it, so the filter call below draws from source into dest
            // without a separate activation.
            std::unique_ptr<DrawTarget> dest = createDrawTarget(source->width, source->height);
            if (!dest)
                break;
            dest->matrix = { 1, 0, 0, -1, 0, source->height };
            dest->alpha = 1;
            drawTargetWithFilter(*filters[i], *source);
            // The earlier intermediate is released by this assignment, after the quad that reads
            // it has been written. source is moved to the new target straight away, so it does not
            // keep pointing at the old one.
            intermediate = std::make_unique<DrawTargetCache>(*this, std::move(dest));
            source = &intermediate->target();
        }
        draws += int32_t(filters.size()) - 1;

        activateDrawTarget(target);
        const DrawMatrix saved = target.matrix;
        setOffset(bounds.x + offsetX, bounds.y + offsetY);
        // drawTargetWithFilter zeroes the offset pair for its own quad, so the position has to go
        // into the target itself. The flip that follows maps y to height - y: in a box 50 high, 0
        // goes to 50 and 50 to 0, covering the same area.
        target.pendingOffsetX = bounds.x + offsetX;
        target.pendingOffsetY = bounds.y + offsetY;
        target.applyPendingOffset();
        target.transform(1, 0, 0, -1, 0, source->height);
        drawTargetWithFilter(*filters.back(), *source);
        target.matrix = saved;
        draws += 1;
    }
    setOffset(savedOffsetX, savedOffsetY);
    return draws;
}

void Renderer::drawTargetWithFilter(const FilterRecord& filter, const DrawTarget& source)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float savedOffsetX = m_offsetX;
    const float savedOffsetY = m_offsetY;
    setOffset(0, 0);
    const float w = source.width;
    const float h = source.height;
    pushQuad(false, 0, 0, w, h, 0, 0, w, h, w, h);
    m_commands.writeDrawRenderTargetFiltered(source.targetId, 2, filter.id());
    setOffset(savedOffsetX, savedOffsetY);
}

int32_t Renderer::drawWithMask(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    VOREL_ASSERT_MAIN_THREAD();
    DisplayNode* mask = node.mask();
    if (mask) {
        const DisplayMatrix& local = mask->getLocalMatrix();
        // A zero matrix column flattens the mask to a line or a point. It then covers no area, so
        // the whole node is hidden.
        if ((local.a == 0 && local.b == 0) || (local.c == 0 && local.d == 0))
            return 0;
    }

    const DisplayRect& clip = clipRect(node);
    const bool clipped = clip.width > 0 && clip.height > 0;
    // Without a mask, a leaf or an empty container can blend straight into the target. A container
    // with children cannot, because drawChildren resets the mode to 0 for its plain children; it
    // is flattened first and blended as one quad.
    if (!mask && !(isContainer(node) && !static_cast<ContainerNode&>(node).children().empty())) {
        const DisplayRect rect { clip.x + offsetX, clip.y + offsetY, clip.width, clip.height };
        if (clipped)
            pushStencil(rect.x, rect.y, rect.width, rect.height);
        useBlend(*this, node.blendMode());
        const int32_t draws = drawNode(node, target, offsetX, offsetY);
        if (clipped)
            popStencil(rect.x, rect.y, rect.width, rect.height);
        return draws;
    }

    const DisplayRect bounds = measureBounds(node);
    if (!isDrawableBox(bounds))
        return 0;
    std::unique_ptr<DrawTarget> made = createDrawTarget(bounds.width, bounds.height);
    if (!made)
        return 0;
    DrawTargetCache content(*this, std::move(made));
    DrawTarget& contentTarget = content.target();
    int32_t draws = drawNode(node, contentTarget, -bounds.x, -bounds.y);

    if (mask) {
        std::unique_ptr<DrawTarget> madeMask = createDrawTarget(bounds.width, bounds.height);
        if (madeMask) {
            DrawTargetCache maskCache(*this, std::move(madeMask));
            DrawTarget& maskTarget = maskCache.target();
            DisplayMatrix m = mask->getWorldMatrix();
            mask->getRelativeMatrix(node, m);
            // Subtracting the content's corner gives mask and content the same origin, so that
            // their pixels line up when one is drawn over the other.
            maskTarget.matrix = { m.a, m.b, m.c, m.d, m.tx - bounds.x, m.ty - bounds.y };
            draws += drawNode(*mask, maskTarget, 0, 0);
            // The content keeps its colour only where the mask is opaque.
            contentTarget.matrix = { 1, 0, 0, -1, 0, maskTarget.height };
            activateDrawTarget(contentTarget);
            useBlend(*this, 3);
            drawDrawTarget(maskTarget, 0, 0, bounds.width, bounds.height, 0, 0, bounds.width, bounds.height,
                bounds.width, bounds.height);
        }
    }

    const DrawMatrix savedMatrix = target.matrix;
    const float savedAlpha = target.alpha;
    activateDrawTarget(target);
    if (draws >= 1) {
        useBlend(*this, node.blendMode());
        draws += 1;
        // The rectangle is in the target's own space, so it is pushed before the flip and popped
        // once the matrix is back; both stencil quads then cover the same area.
        const DisplayRect rect { clip.x + offsetX, clip.y + offsetY, clip.width, clip.height };
        if (clipped)
            pushStencil(rect.x, rect.y, rect.width, rect.height);
        // The content was drawn at alpha 1; the composite carries the node's.
        target.transform(1, 0, 0, -1, bounds.x + offsetX, bounds.y + offsetY + bounds.height);
        drawDrawTarget(contentTarget, 0, 0, bounds.width, bounds.height, 0, 0, bounds.width, bounds.height,
            bounds.width, bounds.height);
        target.alpha = savedAlpha;
        target.matrix = savedMatrix;
        if (clipped)
            popStencil(rect.x, rect.y, rect.width, rect.height);
    }
    return draws;
}

int32_t Renderer::drawWithRect(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    VOREL_ASSERT_MAIN_THREAD();
    const DisplayRect rect = clipRect(node);
    // Written as negated comparisons so that NaN is refused too. A clip of 100 by 0 hides the node
    // instead of leaving it unclipped.
    if (!(rect.width > 0) || !(rect.height > 0))
        return 0;
    // A scroll rectangle moves the content by its corner.
    if (node.scrollRect().width > 0 && node.scrollRect().height > 0) {
        // The window stays put while the content slides under it: with rect.x 30 and offsetX 10
        // the content is drawn at -20, and x0 below is 30 - 20 = 10 again.
        offsetX -= rect.x;
        offsetY -= rect.y;
    }

    const DrawMatrix& m = target.matrix;
    if (target.scissorInUse || m.b != 0 || m.c != 0) {
        setOffset(offsetX, offsetY);
        pushStencil(rect.x, rect.y, rect.width, rect.height);
        const int32_t draws = drawNode(node, target, offsetX, offsetY);
        // Drawing the node leaves the offset pair at zero or elsewhere, so it is set again for the
        // pop to cover the pushed area.
        setOffset(offsetX, offsetY);
        popStencil(rect.x, rect.y, rect.width, rect.height);
        setOffset(0, 0);
        return draws;
    }

    const float x0 = rect.x + offsetX;
    const float y0 = rect.y + offsetY;
    const float x1 = x0 + rect.width;
    const float y1 = y0 + rect.height;
    float left;
    float right;
    float top;
    float bottom;
    if (m.a == 1 && m.d == 1) {
        left = x0 + m.tx;
        right = x1 + m.tx;
        top = y0 + m.ty;
        bottom = y1 + m.ty;
    } else {
        // A negative scale swaps the edges: edges 10 and 30 with a = -2 and tx = 100 give 80 and
        // 40, sorted to 40 and 80. minmax returns references to its temporary arguments, so tie
        // has to copy them within this statement.
        std::tie(left, right) = std::minmax(x0 * m.a + m.tx, x1 * m.a + m.tx);
        std::tie(top, bottom) = std::minmax(y0 * m.d + m.ty, y1 * m.d + m.ty);
    }
    // y is negative: the executor adds the bound target's height.
    target.enableScissor(left, -bottom, right - left, bottom - top);
    m_commands.writeScissorOn(left, -bottom, right - left, bottom - top);
    // Clips nested in this target now take the stencil branch. An offscreen target made meanwhile
    // has its own flag and may use a scissor.
    target.scissorInUse = true;
    const int32_t draws = drawNode(node, target, offsetX, offsetY);
    // activateDrawTarget replays these fields, so a stale rectangle would come back the next time
    // this target is bound.
    target.scissorOn = false;
    target.scissorRect = std::array<float, 4> { 0, 0, 0, 0 };
    m_commands.writeScissorOff();
    target.scissorInUse = false;
    return draws;
}

void Renderer::pushStencil(float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    DrawTarget& target = *m_currentTarget;
    // Only the outermost push clears the stencil. Nested ones build on it: the first writes level
    // 0, the second level 1.
    if (target.stencilDepth == 0) {
        target.stencilOn = true;
        m_commands.writeStencilOn();
        m_commands.writeClearBuffers(false, false, true);
    }
    const int32_t level = target.stencilDepth;
    target.stencilDepth = level + 1;
    pushQuad(false, 0, 0, width, height, x, y, width, height, width, height);
    m_commands.writePushMask(uint32_t(level));
}

void Renderer::popStencil(float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    DrawTarget& target = *m_currentTarget;
    if (target.stencilDepth <= 0)
        return;
    target.stencilDepth -= 1;
    // The last pop needs no quad, because the next first push clears the whole stencil buffer.
    // Going from depth 2 to 1 does need one, to undo the inner level.
    if (target.stencilDepth == 0) {
        target.stencilOn = false;
        m_commands.writeStencilOff();
        return;
    }
    pushQuad(false, 0, 0, width, height, x, y, width, height, width, height);
    m_commands.writePopMask(uint32_t(target.stencilDepth));
}

} // namespace vorel
