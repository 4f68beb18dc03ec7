// The scene traversal: the display-list tree walked into quads and render
// commands. Containers pass their transform, alpha and tint down in the
// current DrawTarget; translation that needs no matrix product travels as an
// offset pair instead. Cached nodes are drawn once into an offscreen target
// and then reused as one quad until they are dirty again.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/Renderer.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DrawTargetCache.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/MeshNode.h"
#include "rt2/render2d/displaylist/ParticleSystemBase.h"
#include "rt2/render2d/displaylist/RenderTarget.h"
#include "rt2/render2d/displaylist/SpriteNode.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <algorithm>

namespace vorel {

namespace {

// Walks the tree depth first and returns the number of draws made, which the offscreen passes use
// to skip an empty composite. render enters through drawNode, which picks the cached or the direct
// way; drawNodeContent branches on the node type, and drawChildren sends each visible child
// through filters, mask, clip or plain drawNode. The current target, blend mode and offset pair
// are shared by the whole walk. Code that switches targets has to activate the former one again,
// and leaf draws put the offset pair back to zero.
bool hasLiveFilter(const DisplayNode& node)
{
    return std::any_of(
        node.filters().begin(), node.filters().end(), [](uint32_t id) { return FilterTable::find(id) != nullptr; });
}

bool hasClipRect(const DisplayNode& node)
{
    const DisplayRect& mask = node.maskRect();
    const DisplayRect& scroll = node.scrollRect();
    return mask.width > 0 || mask.height > 0 || scroll.width > 0 || scroll.height > 0;
}

// A drawable size: non-finite reads as 0, and 0 (or less) becomes 1.
float targetSize(float size)
{
    // Fractions are kept: 12.5 stays 12.5, while 0.4 becomes 1. drawCached compares sizes after
    // this step, so an empty node does not resize its cache on each redraw.
    size = finiteOrZero(size);
    return size >= 1 ? size : 1;
}

} // namespace

void Renderer::render(DisplayNode& node, const DrawMatrix& matrix)
{
    VOREL_ASSERT_MAIN_THREAD();
    DrawTarget* screen = m_screenTarget.get();
    if (!screen)
        return;
    // Only the pointer is set; no bind command is written here.
    m_currentTarget = screen;
    // Saved and put back rather than multiplied by the inverse, so that a
    // singular matrix cannot leave the screen's matrix broken for later frames.
    const DrawMatrix saved = screen->matrix;
    screen->transform(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    drawNode(node, *screen, 0, 0);
    screen->matrix = saved;
}

// Before, a node masked by its own parent drew the parent as its mask, which
// drew the node again, until the stack overflowed. Pinned by
// DisplayListScriptTest.AMaskThatLeadsBackToItsNodeIsLeftOut.
int32_t Renderer::drawNode(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Each tree level adds a drawNode call, so an ordinary tree nested this deep loses its
    // innermost nodes as well.
    if (m_drawNesting >= maxDrawNesting) {
        log(LogLevel::Error, "Renderer: node %u lies %d draws deep (a mask leading back?); left out", node.id(),
            maxDrawNesting);
        return 0;
    }
    // Lowers the counter on whichever return is taken. The refusal above comes before the counter
    // is raised, so it has nothing to undo. depth refers to m_drawNesting itself, since the prefix
    // increment yields the member and not a copy.
    struct Nesting {
        explicit Nesting(int32_t& counter)
            : depth(++counter)
        {
        }
        ~Nesting() { --depth; }
        int32_t& depth;
    } nesting(m_drawNesting);
    if (node.isCacheAsBitmap())
        return drawCached(node, target, offsetX, offsetY);
    return drawNodeContent(node, target, offsetX, offsetY);
}

int32_t Renderer::drawCached(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    // Measured even when the cache is reused, because the corner places the quad at the end.
    DisplayRect& bounds = node.lastBounds();
    bounds = {};
    node.measureContentBounds(bounds);
    node.measureChildBounds(bounds);
    node.addFilterPadding(bounds);
    // One NaN in the corner would spoil the content's offset as well as the quad's, so each value
    // is cleaned separately.
    bounds
        = { finiteOrZero(bounds.x), finiteOrZero(bounds.y), finiteOrZero(bounds.width), finiteOrZero(bounds.height) };

    auto* cache = dynamic_cast<DrawTargetCache*>(node.cache());
    // A cache whose target is gone is dropped here, which makes the test below redraw the node
    // even if it is not dirty.
    if (cache && !cache->isLive()) {
        node.setCache(nullptr);
        cache = nullptr;
    }
    int32_t draws = 1;
    // A node drawn for the first time has no cache to reuse, dirty or not.
    if (node.isDirty() || !cache) {
        // Filling the cache changes the current target; this is the one to return to before the
        // cached quad is drawn.
        DrawTarget* remembered = m_currentTarget;
        const float width = targetSize(bounds.width);
        const float height = targetSize(bounds.height);
        if (cache) {
            DrawTarget& cacheTarget = cache->target();
            m_commands.writeBindTarget(cacheTarget.targetId, cacheTarget.width, cacheTarget.height);
            if (width != cacheTarget.width || height != cacheTarget.height) {
                m_commands.writeResizeTarget(cacheTarget.targetId, width, height);
                cacheTarget.width = width;
                cacheTarget.height = height;
            }
            m_commands.writeClear();
            activateDrawTarget(cacheTarget);
        } else {
            // On failure createDrawTarget leaves the current target alone, so the content can
            // still be drawn straight away with the caller's offset.
            std::unique_ptr<DrawTarget> made = createDrawTarget(width, height);
            if (!made) // no GL context: draw the content directly
                return drawNodeContent(node, target, offsetX, offsetY);
            node.setCache(std::make_unique<DrawTargetCache>(*this, std::move(made)));
            cache = static_cast<DrawTargetCache*>(node.cache());
        }
        DrawTarget& cacheTarget = cache->target();
        // Upright in the texture: render-target textures are read bottom up.
        cacheTarget.matrix = { 1, 0, 0, -1, 0, cacheTarget.height };
        // drawNodeContent is called instead of drawNode, which would see the cache flag and come
        // back here without end. The extra 1 counts the quad that shows the cache; a reused cache
        // costs just that quad.
        draws = drawNodeContent(node, cacheTarget, -bounds.x, -bounds.y) + 1;
        activateDrawTarget(*remembered);
    }

    const DrawTarget& cacheTarget = cache->target();
    // Adds back the corner that was subtracted while filling the cache: content starting at -12
    // was stored at column 0 and is shown at offsetX - 12.
    setOffset(offsetX + bounds.x, offsetY + bounds.y);
    const float w = cacheTarget.width;
    const float h = cacheTarget.height;
    drawDrawTarget(cacheTarget, 0, 0, w, h, 0, 0, w, h, w, h);
    setOffset(0, 0);
    node.clearDirty();
    return draws;
}

int32_t Renderer::drawNodeContent(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    node.clearDirty();
    switch (node.type()) {
    case NodeType::Bitmap:
        // Leaf draws read their position from the offset pair and reset it afterwards, because
        // code such as the stencil push in drawWithMask adds its offset to the rectangle itself.
        setOffset(offsetX, offsetY);
        drawBitmapNode(static_cast<BitmapNode&>(node));
        setOffset(0, 0);
        return 1;
    case NodeType::TextField:
        return drawTextField(static_cast<TextFieldNode&>(node), offsetX, offsetY);
    case NodeType::Graphics: {
        auto& graphics = static_cast<GraphicsNode&>(node);
        return drawGraphics(graphics, graphics.ownerId(), offsetX, offsetY);
    }
    case NodeType::ParticleSystem:
        if (auto* system = dynamic_cast<ParticleSystemBase*>(&node))
            drawParticles(*system, offsetX, offsetY);
        return 1;
    case NodeType::BitmapBatch: {
        auto& batch = static_cast<BitmapBatchNode&>(node);
        const BitmapDataRecord* record = batch.bitmapData().record();
        // Without a bitmap source there is nothing to draw from, so the batch adds nothing to the
        // count; otherwise it counts one draw per entry.
        if (!record || record->sourceId() == -1)
            return 0;
        setOffset(offsetX, offsetY);
        drawBitmapBatch(batch);
        setOffset(0, 0);
        return int32_t(batch.entries().size());
    }
    case NodeType::Mesh: {
        auto* mesh = dynamic_cast<MeshNode*>(&node);
        if (!mesh)
            return 0;
        setOffset(offsetX, offsetY);
        const int32_t draws = drawMeshNode(*mesh);
        setOffset(0, 0);
        m_commands.setMeshIndexMode();
        return draws;
    }
    case NodeType::Container:
    case NodeType::ArmatureDisplay:
        return drawChildren(node, target, offsetX, offsetY);
    case NodeType::Sprite: {
        auto& sprite = static_cast<SpriteNode&>(node);
        int32_t draws = 0;
        // The sprite's own graphics come first and so lie beneath its children. They are drawn
        // under the sprite's id, where a separate Graphics node uses its ownerId.
        if (auto* graphics = dynamic_cast<GraphicsNode*>(&sprite.graphics()); graphics && !graphics->paths().empty())
            draws = drawGraphics(*graphics, sprite.id(), offsetX, offsetY);
        return draws + drawChildren(node, target, offsetX, offsetY);
    }
    }
    return 0;
}

int32_t Renderer::drawChildren(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY)
{
    const auto& children = static_cast<ContainerNode&>(node).children();
    const float alpha0 = target.alpha;
    const uint32_t tint0 = target.tint;
    int32_t draws = 0;
    // By index: nothing the walk calls changes child lists, but an index
    // never dangles the way an iterator would if one did.
    for (size_t i = 0; i < children.size(); ++i) {
        DisplayNode& child = *children[i];
        // Computed from the parent's alpha, not from the previous sibling's: a parent at 0.5 and a
        // child at 0.5 give 0.25. Tint is replaced instead of multiplied, and 0xFFFFFF means that
        // the inherited tint stays.
        target.alpha = alpha0 * child.alpha();
        if (child.tint() != 0xFFFFFF)
            target.tint = child.tint();

        const bool transformed = child.hasTransform();
        DrawMatrix saved;
        float childX;
        float childY;
        if (transformed) {
            saved = target.matrix;
            const DisplayMatrix& local = child.getLocalMatrix();
            // With a matrix the incoming offset goes into the translation, and the anchor stays in
            // the child's own space, so scaling and rotation turn about it. At x 100, offset 10
            // and anchor 8, the child's point 8 lands on 110 at whatever scale.
            target.transform(local.a, local.b, local.c, local.d, child.x() + offsetX, child.y() + offsetY);
            childX = -child.anchorOffsetX();
            childY = -child.anchorOffsetY();
        } else {
            childX = child.x() + offsetX - child.anchorOffsetX();
            childY = child.y() + offsetY - child.anchorOffsetY();
        }

        // A node serving as a mask is skipped here; drawWithMask draws it into the mask target
        // instead.
        if (child.isVisible() && child.alpha() > 0 && !child.maskedBy()) {
            // The order matters. drawWithFilters deals with mask, blend and clip itself, and
            // drawWithMask with blend and clip, so testing for the clip rectangle first would lose
            // the other effects. A child whose filter ids are all unknown is treated as
            // unfiltered.
            if (hasLiveFilter(child))
                draws += drawWithFilters(child, target, childX, childY);
            else if (child.blendMode() != 0)
                draws += drawWithMask(child, target, childX, childY);
            else if (child.mask() && child.mask()->isOnStage())
                draws += drawWithMask(child, target, childX, childY);
            else {
                // An earlier sibling may have left its own mode set, and plain children need mode
                // 0.
                if (m_blendMode != 0) {
                    m_commands.writeSetBlend(0);
                    m_blendMode = 0;
                }
                if (hasClipRect(child))
                    draws += drawWithRect(child, target, childX, childY);
                else
                    draws += drawNode(child, target, childX, childY);
            }
        }

        // Undone for each child, so that neither its alpha, tint nor matrix reaches the next
        // sibling.
        target.alpha = alpha0;
        target.tint = tint0;
        if (transformed)
            target.matrix = saved;
    }
    return draws;
}

std::unique_ptr<DrawTarget> Renderer::createDrawTarget(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Returning here leaves the current target and the command stream as they were, which callers
    // rely on when they give up or draw directly.
    RenderTarget* renderTarget = newRenderTarget();
    if (!renderTarget)
        return nullptr;
    auto target = std::make_unique<DrawTarget>();
    target->target = renderTarget;
    target->targetId = renderTarget->id();
    // The former target's stencil and scissor state is replaced before the clear, since in GL a
    // scissor left on would confine the clear to its rectangle.
    if (target->stencilOn)
        m_commands.writeStencilOn();
    else
        m_commands.writeStencilOff();
    writeScissorState(*target);
    target->width = targetSize(width);
    target->height = targetSize(height);
    m_commands.writeResizeTarget(target->targetId, target->width, target->height);
    m_commands.writeBindTarget(target->targetId, target->width, target->height);
    m_commands.writeClear();
    target->scissorInUse = false;
    // A plain pointer to an object the caller now owns. Another target has to be activated before
    // that object is destroyed and anything else is drawn.
    m_currentTarget = target.get();
    return target;
}

void Renderer::activateDrawTarget(DrawTarget& target)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_currentTarget = &target;
    // Nothing is cleared, so earlier drawing stays. The target's own stencil and scissor settings
    // are written again because work on another target may have changed them.
    m_commands.writeBindTarget(target.targetId, target.width, target.height);
    if (target.stencilOn)
        m_commands.writeStencilOn();
    else
        m_commands.writeStencilOff();
    writeScissorState(target);
}

void Renderer::drawDrawTarget(const DrawTarget& source, float sourceX, float sourceY, float sourceWidth,
    float sourceHeight, float destX, float destY, float destWidth, float destHeight, float textureWidth,
    float textureHeight)
{
    VOREL_ASSERT_MAIN_THREAD();
    pushQuad(false, sourceX, sourceY, sourceWidth, sourceHeight, destX, destY, destWidth, destHeight, textureWidth,
        textureHeight);
    // The filter comes from the target being drawn into, not from the source, which is how a
    // filter set by drawWithFilters reaches a cached quad.
    if (const FilterRecord* filter = m_currentTarget->filter)
        m_commands.writeDrawRenderTargetFiltered(source.targetId, 2, filter->id());
    else
        m_commands.writeDrawRenderTarget(source.targetId, 2);
}

void Renderer::writeScissorState(const DrawTarget& target)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Switching off is written out too, or the rectangle of the target bound before would go on
    // clipping this one.
    if (target.scissorOn && target.scissorRect) {
        const auto& [x, y, width, height] = *target.scissorRect;
        m_commands.writeScissorOn(x, y, width, height);
    } else {
        m_commands.writeScissorOff();
    }
}

CanvasRenderingContext2D* Renderer::get2dContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    // With no context, rasterGraphics and rasterText return false before they touch the node, so
    // its old raster stays.
    return nullptr;
}

RenderTarget* Renderer::newRenderTarget()
{
    // With null here createDrawTarget fails: drawCached draws its content directly, while the
    // offscreen paths of drawWithFilters and drawWithMask draw nothing.
    return nullptr;
}

void Renderer::retireRenderTarget(uint32_t id)
{
    deleteRenderTarget(id);
}

} // namespace vorel
