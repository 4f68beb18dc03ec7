// The rows of the display-list command table. Each row names its command (the
// script writer's method where there is one), gives its operands in word order
// and the handler that hands them to the node, filter or bitmap data that word
// 1 names. A target id that does not resolve, or names an object of another
// kind, skips the command and nothing else.
#include "rt2/render2d/displaylist/DisplayListCommandTable.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayListOperands.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsOperations.h"
#include "rt2/render2d/displaylist/MeshOperations.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/ParticleOperations.h"
#include "rt2/render2d/displaylist/SpriteNode.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"
#include "rt2/render2d/displaylist/TextFieldProperty.h"

#include <algorithm>
#include <iterator>

namespace vorel {

namespace {

using Ops = const DisplayListOperands&;

// The operations of a kind's node, when the node is of that kind and its class
// implements them.
template <typename Operations> Operations* operationsOf(DisplayNode* node, NodeType type)
{
    // The kind is tested before the cast, so a node of another kind is refused even if its class
    // implements Operations. The cast gives null when a node of the right kind does not implement
    // them, and callers treat both cases as a skipped command.
    return node && node->type() == type ? dynamic_cast<Operations*>(node) : nullptr;
}

// "Node with graphics": a graphics node, or the graphics node a sprite owns.
GraphicsOperations* graphicsOf(DisplayNode* node)
{
    // A sprite is not drawn into directly: the drawing commands go to the graphics node it owns,
    // so the script can name the sprite's id as their target.
    if (node && node->type() == NodeType::Sprite)
        return dynamic_cast<GraphicsOperations*>(&static_cast<SpriteNode*>(node)->graphics());
    return operationsOf<GraphicsOperations>(node, NodeType::Graphics);
}

BitmapNode* bitmapOf(DisplayNode* node)
{
    // The static_cast rests on the kind alone, so a class that is not a BitmapNode must never
    // report NodeType::Bitmap.
    return node && node->type() == NodeType::Bitmap ? static_cast<BitmapNode*>(node) : nullptr;
}

// A handler that runs `apply` on the target node when it resolves.
#define ON_NODE(apply)                                                                                                 \
    [](Ops c) {                                                                                                        \
        if (DisplayNode* node = c.node())                                                                              \
            node->apply;                                                                                               \
    }
// The same on the target's graphics.
#define ON_GRAPHICS(apply)                                                                                             \
    [](Ops c) {                                                                                                        \
        if (GraphicsOperations* graphics = graphicsOf(c.node()))                                                       \
            graphics->apply;                                                                                           \
    }

DisplayRect rectAt(Ops c, size_t first)
{
    // Indexes are word numbers within the command: word 0 is the command id and word 1 the target,
    // so a rectangle right after the target starts at word 2 and fills words 2 to 5.
    return { c.f(first), c.f(first + 1), c.f(first + 2), c.f(first + 3) };
}

// Shared by commands 901 and 904, which differ only in `start`. An id that resolves to nothing is
// skipped silently, while a node of another kind is logged as an error.
void setParticleConfig(Ops c, bool start)
{
    DisplayNode* node = c.node();
    if (node && node->type() != NodeType::ParticleSystem) {
        // Word 0 is the command's own id, so the message shows 901 or 904 and not the target.
        log(LogLevel::Error, "error: cmdbuffer mdIndex = %d error \n", c.i(0));
        return;
    }
    if (auto* particles = operationsOf<ParticleOperations>(node, NodeType::ParticleSystem)) {
        // The configuration goes in before the start, so that the system starts with the new
        // values and not with those of an earlier command.
        particles->setParticleConfig(c.tailFloats());
        if (start)
            particles->startParticles();
    }
}

// Rows must stay in ascending id order, because the lookup is a binary search. The word numbers a
// handler reads must agree with its shape, and nothing at build time ties the two together: after
// changing a shape, recount them. For "o4f" the operands are words 2 to 5 and the fixed length is
// 6. The macro arguments use `c`, the parameter of the lambda they expand into.
constexpr DisplayListCommand commands[] = {
    // Containers.
    { 2, "removeChild", "on",
        [](Ops c) {
            // Both ids have to resolve: the target to a container and word 2 to a node. If either
            // does not, the child list stays as it was.
            if (ContainerNode* container = c.container())
                if (DisplayNode* child = NodeTable::find(c.i(2)))
                    container->removeChild(*child);
        } },
    { 3, "addChildAt", "oni",
        [](Ops c) {
            // The index is passed on unchecked, since addChildAt clamps it and itself refuses
            // cycles and chains that are too deep.
            if (ContainerNode* container = c.container())
                if (DisplayNode* child = NodeTable::find(c.i(2)))
                    container->addChildAt(*child, c.i(3));
        } },
    { 4, "swapChild", "oii",
        [](Ops c) {
            if (ContainerNode* container = c.container())
                container->swapChild(c.i(2), c.i(3));
        } },
    { 5, "setChildrenSortMode", "oi",
        [](Ops c) {
            if (ContainerNode* container = c.container())
                container->setChildrenSortMode(c.i(2));
        } },

    // Every node.
    { 101, "setX", "of", ON_NODE(setX(c.f(2))) },
    { 102, "setY", "of", ON_NODE(setY(c.f(2))) },
    { 103, "setRotation", "of", ON_NODE(setRotation(c.f(2))) },
    { 104, "setScaleX", "of", ON_NODE(setScaleX(c.f(2))) },
    { 105, "setScaleY", "of", ON_NODE(setScaleY(c.f(2))) },
    { 106, "setSkewX", "of", ON_NODE(setSkewX(c.f(2))) },
    { 107, "setSkewY", "of", ON_NODE(setSkewY(c.f(2))) },
    { 108, "setAlpha", "of", ON_NODE(setAlpha(c.f(2))) },
    { 114, "setWidth", "of", ON_NODE(setWidth(c.f(2))) },
    { 115, "setHeight", "of", ON_NODE(setHeight(c.f(2))) },
    { 116, "setAnchorOffsetX", "of", ON_NODE(setAnchorOffsetX(c.f(2))) },
    { 117, "setAnchorOffsetY", "of", ON_NODE(setAnchorOffsetY(c.f(2))) },
    { 118, "setVisible", "ot", ON_NODE(setVisible(c.t(2))) },
    { 124, "setScale9Grid", "o4f",
        [](Ops c) {
            if (BitmapNode* bitmap = bitmapOf(c.node()))
                bitmap->setScale9Grid(rectAt(c, 2));
        } },
    { 125, "setMatrix", "o6f", ON_NODE(setMatrix(c.f(2), c.f(3), c.f(4), c.f(5), c.f(6), c.f(7))) },
    { 126, "setBlendMode", "oi", ON_NODE(setBlendMode(c.i(2))) },
    { 127, "setMaskRect", "o4f", ON_NODE(setMaskRect(rectAt(c, 2))) },
    { 128, "setScrollRect", "o4f", ON_NODE(setScrollRect(rectAt(c, 2))) },
    { 131, "setMask", "on", ON_NODE(setMask(c.i(2))) },
    // The node's filters by id.
    { 134, "setFilters", "oc*u", ON_NODE(setFilters(c.tail())) },
    { 135, "setCacheAsBitmap", "ot", ON_NODE(setCacheAsBitmap(c.t(2))) },
    { 136, "setFilterPadding", "o4f",
        [](Ops c) {
            // Word 1 is a filter id here, so it is looked up in FilterTable; c.node() would look
            // for a node under the same number.
            if (FilterRecord* filter = FilterTable::find(c.u(1)))
                filter->setPadding(c.f(2), c.f(3), c.f(4), c.f(5));
        } },
    { 137, "setIsTyping", "ot",
        [](Ops c) {
            if (auto* text = operationsOf<TextFieldOperations>(c.node(), NodeType::TextField))
                text->setIsTyping(c.t(2));
        } },
    // A node or filter already queued for deletion stays queued: deleting it
    // now could delete a newer object under the reused id at the next render.
    { 140, "deleteNode", "o",
        [](Ops c) {
            if (!c.holder().pendingDeletions().hasNode(c.u(1)))
                c.holder().deleteNode(c.u(1));
        } },
    { 142, "deleteFilter", "o",
        [](Ops c) {
            // Nodes and filters are asked for separately in the pending list, as the same number
            // may name one of each.
            if (!c.holder().pendingDeletions().hasFilter(c.u(1)))
                FilterTable::deleteFilter(c.u(1));
        } },

    // Meshes.
    { 144, "setVertices", "oc*f",
        [](Ops c) {
            // The count is word 2 and the floats start at word 3, so six floats make a command of
            // nine words.
            if (auto* mesh = operationsOf<MeshOperations>(c.node(), NodeType::Mesh))
                mesh->setVertices(c.tailFloats());
        } },
    { 145, "setUVs", "oc*f",
        [](Ops c) {
            if (auto* mesh = operationsOf<MeshOperations>(c.node(), NodeType::Mesh))
                mesh->setUVs(c.tailFloats());
        } },
    { 146, "setIndices", "oc*f",
        [](Ops c) {
            // Indices travel as f32 like the vertices. A float holds whole numbers exactly only up
            // to 16777216, which bounds the indexes that can arrive intact.
            if (auto* mesh = operationsOf<MeshOperations>(c.node(), NodeType::Mesh))
                mesh->setIndices(c.tailFloats());
        } },

    // Graphics, of a graphics node or a sprite.
    { 148, "disposeGraphicData", "o", ON_GRAPHICS(disposeGraphicData()) },
    { 149, "disposeTextData", "o",
        [](Ops c) {
            if (auto* text = operationsOf<TextFieldOperations>(c.node(), NodeType::TextField))
                text->disposeTextData();
        } },
    { 150, "setBitmapFillMode", "oi",
        [](Ops c) {
            if (BitmapNode* bitmap = bitmapOf(c.node()))
                bitmap->setBitmapFillMode(c.i(2));
        } },
    // The payload's word count, the property id, then the payload.
    { 151, "setTextFieldProperty", "oci*u",
        [](Ops c) {
            // The count in word 2 covers the payload alone, not the property id in word 3. A
            // payload of five words therefore starts at word 4 and makes the command nine words
            // long.
            if (auto* text = operationsOf<TextFieldOperations>(c.node(), NodeType::TextField))
                applyTextFieldProperty(*text, c.i(3), c.tail());
        } },
    { 152, "beginFill", "ouf", ON_GRAPHICS(beginFill(c.u(2), c.f(3))) },
    // The kind, the number of stops, the six matrix words, then each stop's
    // ratio and colour.
    { 153, "beginGradientFill", "oic6f*fu", ON_GRAPHICS(beginGradientFill(c.i(2), c.u(3), c.wordsFrom(4))) },
    { 154, "endFill", "o", ON_GRAPHICS(endFill()) },
    { 155, "lineStyle", "oiuf", ON_GRAPHICS(lineStyle(c.i(2), c.u(3), c.f(4))) },
    { 156, "drawRect", "o4f", ON_GRAPHICS(drawRect(c.f(2), c.f(3), c.f(4), c.f(5))) },
    { 157, "drawRoundRect", "o6f", ON_GRAPHICS(drawRoundRect(c.f(2), c.f(3), c.f(4), c.f(5), c.f(6), c.f(7))) },
    { 158, "drawCircle", "o3f", ON_GRAPHICS(drawCircle(c.f(2), c.f(3), c.f(4))) },
    { 159, "drawEllipse", "o4f", ON_GRAPHICS(drawEllipse(c.f(2), c.f(3), c.f(4), c.f(5))) },
    { 160, "moveTo", "o2f", ON_GRAPHICS(moveTo(c.f(2), c.f(3))) },
    { 161, "lineTo", "o2f", ON_GRAPHICS(lineTo(c.f(2), c.f(3))) },
    { 162, "curveTo", "o4f", ON_GRAPHICS(curveTo(c.f(2), c.f(3), c.f(4), c.f(5))) },
    { 163, "cubicCurveTo", "o6f", ON_GRAPHICS(cubicCurveTo(c.f(2), c.f(3), c.f(4), c.f(5), c.f(6), c.f(7))) },
    { 164, "drawArc", "o5ft", ON_GRAPHICS(drawArc(c.f(2), c.f(3), c.f(4), c.f(5), c.f(6), c.t(7))) },
    { 165, "clear", "o", ON_GRAPHICS(clear()) },

    // Bitmap data and textures. The source kind -1 has no source id.
    { 166, "setSourceToNativeBitmapData", "oi?i",
        [](Ops c) {
            // With kind -1 the command is three words long and has no word 3. The second test
            // keeps the handler from reading a word that belongs to whatever follows; with another
            // kind the command has four words.
            if (BitmapDataRecord* record = c.holder().bitmapDataTable().find(c.i(1)))
                record->setSource(c.i(2), c.i(2) == -1 ? -1 : c.i(3));
        } },
    { 167, "setTextureRegion", "o10fi",
        [](Ops c) {
            // Ten floats fill words 2 to 11 and the integer is word 12, in the member order of
            // TextureRegion. Reordering its members would compile and still mix up the values.
            const TextureRegion region { c.f(2), c.f(3), c.f(4), c.f(5), c.f(6), c.f(7), c.f(8), c.f(9), c.f(10),
                c.f(11), c.i(12) };
            DisplayNode* node = c.node();
            // The node is resolved once and tried as each of the three kinds that take a region; a
            // node of another kind falls through and the command does nothing.
            if (BitmapNode* bitmap = bitmapOf(node))
                bitmap->setRegion(region);
            else if (auto* mesh = operationsOf<MeshOperations>(node, NodeType::Mesh))
                mesh->setRegion(region);
            else if (auto* particles = operationsOf<ParticleOperations>(node, NodeType::ParticleSystem))
                particles->setRegion(region);
        } },
    { 168, "setTexture", "om",
        [](Ops c) {
            // Word 1 names the node and word 2 the bitmap data, each looked up in its own table.
            if (BitmapNode* bitmap = bitmapOf(c.node()))
                bitmap->setTexture(c.holder().bitmapDataTable().refOf(c.i(2)));
        } },
    { 169, "setBitmapDataToMesh", "om",
        [](Ops c) {
            if (auto* mesh = operationsOf<MeshOperations>(c.node(), NodeType::Mesh))
                mesh->setBitmapData(c.holder().bitmapDataTable().refOf(c.i(2)));
        } },
    { 170, "setBitmapDataToParticle", "om",
        [](Ops c) {
            if (auto* particles = operationsOf<ParticleOperations>(c.node(), NodeType::ParticleSystem))
                particles->setBitmapData(c.holder().bitmapDataTable().refOf(c.i(2)));
        } },
    // The bitmap data, the number of quads, then ten floats for each.
    { 171, "setDataToBitmapNode", "omc*10f",
        [](Ops c) {
            // The count is in quads, not floats: three quads bring 30 floats after the four fixed
            // words, 34 words in all.
            if (DisplayNode* node = c.node(); node && node->type() == NodeType::BitmapBatch)
                static_cast<BitmapBatchNode*>(node)->setDataToBitmapNode(
                    c.holder().bitmapDataTable().refOf(c.i(2)), c.tailFloats());
        } },
    { 172, "disposeNativeBitmapData", "o", [](Ops c) { c.holder().bitmapDataTable().dispose(c.u(1)); } },

    // Filters: one uniform by its index, the kind and shader sources, every
    // uniform's values.
    { 173, "setFilterUniform", "oic*d",
        [](Ops c) {
            // The f64 tail must start on an even word of the buffer, so the length depends on
            // where the command begins. With four fixed words, a command at an even word needs no
            // pad and one at an odd word gets one: two values take 8 or 9 words.
            if (FilterRecord* filter = FilterTable::find(c.u(1)))
                filter->setUniform(c.i(2), c.tailDoubles());
        } },
    { 174, "setDataToFilter", "oisss",
        [](Ops c) {
            if (FilterRecord* filter = FilterTable::find(c.u(1))) {
                filter->setFilterType(c.i(2));
                // Strings are fetched by number, not by word, because where the second and third
                // begin depends on the lengths before them. With its NUL, a three-letter ASCII
                // string fills one word and a four-letter one takes two.
                filter->setFilterData(c.text(0), c.text(1), c.text(2));
            }
        } },
    { 175, "setFilterUniformValues", "oc*d",
        [](Ops c) {
            // There are three fixed words here, so the pad falls the other way round from
            // setFilterUniform: it is needed when the command begins at an even word.
            if (FilterRecord* filter = FilterTable::find(c.u(1)))
                filter->setUniformValues(c.tailDoubles());
        } },

    // Sorting and the last node properties.
    { 176, "setZIndex", "of", ON_NODE(setZIndex(c.f(2))) },
    { 177, "sortChildren", "o",
        [](Ops c) {
            if (ContainerNode* container = c.container())
                container->sortChildren();
        } },
    { 178, "setSortableChildren", "ot", ON_NODE(setSortableChildren(c.t(2))) },
    { 179, "setTint", "ou", ON_NODE(setTint(c.u(2))) },
    { 180, "setSmoothing", "ot",
        [](Ops c) {
            DisplayNode* node = c.node();
            // The early return is needed because markDirty below runs outside the branches and
            // would otherwise be called on null.
            if (!node)
                return;
            if (BitmapNode* bitmap = bitmapOf(node))
                bitmap->setSmoothing(c.t(2));
            else if (node->type() == NodeType::BitmapBatch)
                static_cast<BitmapBatchNode*>(node)->setSmoothing(c.t(2));
            // This runs for a node of any kind, also one for which neither branch above applied.
            node->markDirty(false);
        } },

    // Particle systems.
    { 901, "setParticleConfig", "oc*f", [](Ops c) { setParticleConfig(c, false); } },
    { 903, "setStopToParticle", "ot",
        [](Ops c) {
            // Unlike the two configuration commands, this one skips a node of the wrong kind
            // without logging.
            if (auto* particles = operationsOf<ParticleOperations>(c.node(), NodeType::ParticleSystem))
                particles->stopParticles(c.t(2));
        } },
    { 904, "setStartToParticle", "oc*f", [](Ops c) { setParticleConfig(c, true); } },
};

#undef ON_NODE
#undef ON_GRAPHICS

constexpr bool rowsAreWellFormed()
{
    for (size_t row = 0; row < std::size(commands); ++row) {
        const DisplayListCommand& command = commands[row];
        // layoutOf reports a malformed shape as 0 fixed words, while the id word and the target
        // already make 2, so the first test catches every shape it rejected.
        if (command.layout.fixedWords < 2 || command.shape[0] != 'o' || command.layout.strings > 3 || !command.run)
            return false;
        // Using >= refuses equal ids as well as falling ones, so an id cannot have two rows. The
        // first row has no predecessor to compare with.
        if (row && commands[row - 1].id >= command.id)
            return false;
    }
    return true;
}
static_assert(rowsAreWellFormed(), "a row has a bad shape or is out of order");

// A few layouts as the writer lays them out.
constexpr const DisplayListCommand& rowOf(int32_t id)
{
    for (const DisplayListCommand& command : commands)
        if (command.id == id)
            return command;
    // An id without a row gives removeChild's row, whose layout is three fixed words and nothing
    // else. None of the assertions below accept that, so removing a row they name fails the build.
    return commands[0];
}
// The id word and target, ten floats and an integer make 13 words; the id word and target, five
// floats and a flag make 8.
static_assert(rowOf(167).layout.fixedWords == 13 && rowOf(164).layout.fixedWords == 8);
static_assert(rowOf(151).layout.countWord == 2 && rowOf(151).layout.fixedWords == 4);
// The target, kind and count are words 1 to 3 and the matrix fills words 4 to 9. Each stop adds a
// ratio and a colour, so three stops give 16 words.
static_assert(
    rowOf(153).layout.countWord == 3 && rowOf(153).layout.fixedWords == 10 && rowOf(153).layout.itemWords == 2);
static_assert(rowOf(171).layout.itemWords == 10 && rowOf(173).layout.doubleTail && rowOf(173).layout.fixedWords == 4);
// The optional operand is not part of fixedWords; optionalAfter names word 2, whose value decides
// whether it is there.
static_assert(rowOf(166).layout.optionalAfter == 2 && rowOf(174).layout.strings == 3);

} // namespace

std::span<const DisplayListCommand> displayListCommands()
{
    return commands;
}

const DisplayListCommand* findDisplayListCommand(int32_t id)
{
    // lower_bound finds the first row whose id is not below the wanted one, which need not be a
    // match: 109 lands on row 114 and the id test turns that into null. An id above 904 gives the
    // end, so that test has to come before the row is read.
    const auto* row = std::lower_bound(std::begin(commands), std::end(commands), id,
        [](const DisplayListCommand& command, int32_t wanted) { return command.id < wanted; });
    return row != std::end(commands) && row->id == id ? row : nullptr;
}

} // namespace vorel
