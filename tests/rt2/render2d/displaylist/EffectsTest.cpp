// Filters, blend modes, mask nodes and clip rectangles: the render commands
// the traversal writes for them, and on Mesa what the blend modes leave over
// a known destination.
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vorel::test {
namespace {

// One command taken out of the word buffer, with its operands copied so that it stays valid after
// the buffer is reused.
struct Command {
    RenderCommand id;
    std::vector<uint32_t> operands;
    // Operands are raw 32-bit words. Those that hold floats are reinterpreted bit for bit, since a
    // numeric conversion would give a different value.
    float floatAt(size_t i) const { return std::bit_cast<float>(operands[i]); }
};

// The commands written since word `from`, upload ranges and index mode left out.
std::vector<Command> decode(const RenderCommandBuffer& buffer, int32_t from = 1)
{
    std::vector<Command> out;
    const uint32_t* words = buffer.words();
    for (int32_t pos = from; pos < buffer.writePos();) {
        const uint32_t id = words[pos];
        // The length counts the id word too, so the operands run from pos + 1 up to pos + length.
        // A start position has to fall on an id, otherwise operands would be read as commands.
        const uint32_t length = renderCommandWords(id);
        if (id != uint32_t(RenderCommand::UploadVertices) && id != uint32_t(RenderCommand::UploadIndices)
            && id != uint32_t(RenderCommand::IndexMode))
            out.push_back({ RenderCommand(id), std::vector<uint32_t>(words + pos + 1, words + pos + length) });
        // Skipped commands advance the position as well. Without that the loop would stay on them
        // for good.
        pos += int32_t(length);
    }
    return out;
}

size_t count(const std::vector<Command>& commands, RenderCommand id)
{
    size_t n = 0;
    for (const Command& command : commands)
        n += command.id == id;
    return n;
}

// Keeps the order and drops the operands. Positions match those in the input, so an index found
// here can be used on the commands.
std::vector<RenderCommand> ids(const std::vector<Command>& commands)
{
    std::vector<RenderCommand> out;
    for (const Command& command : commands)
        out.push_back(command.id);
    return out;
}

class EffectsTest : public RendererFixture {
protected:
    // The base class goes first because it provides the holder that the stage is then attached to.
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_holder->setStage(stage);
    }
    // The filters and nodes go before the base class takes down what it set up. Nodes may outlive
    // their filters for a moment, as they hold ids that then no longer resolve.
    void TearDown() override
    {
        for (uint32_t id : m_filters)
            FilterTable::deleteFilter(id);
        m_nodes.clear();
        RendererFixture::TearDown();
    }

    // The filter has no owner to notify, so the fixture notes its id and deletes it in TearDown().
    // The returned reference is valid until then. With a padding of 0 the record keeps the padding
    // it was created with.
    FilterRecord& makeFilter(int32_t type, float padding = 0)
    {
        FilterRecord& filter = FilterTable::create(nullptr);
        m_filters.push_back(filter.id());
        filter.setFilterType(type);
        if (padding > 0)
            filter.setPadding(padding, padding, padding, padding);
        return filter;
    }
    // A 16 x 16 bitmap node of `colour` (straight RGBA) added to `parent`.
    BitmapNode& addBitmap(ContainerNode& parent, std::array<uint8_t, 4> colour, float x = 0, float y = 0)
    {
        // Four bytes for each of the 16 * 16 pixels, 1024 in all.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; ++i)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        addImage(pixels, 16, 16);
        auto node = std::make_unique<BitmapNode>();
        node->setRegion({ 0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0 });
        // The last reference belongs to the image added just above, so the two steps must stay
        // together.
        node->setTexture(m_refs.back());
        node->setX(x);
        node->setY(y);
        // Taken before the pointer moves into m_nodes. The node itself does not move, so the
        // reference holds even when the vector grows.
        BitmapNode& added = *node;
        // Appended as the last child, and so drawn over its earlier siblings. The blend test needs
        // this to have its source on top of its destination.
        parent.addChildAt(added, int32_t(parent.children().size()));
        m_nodes.push_back(std::move(node));
        return added;
    }
    ContainerNode& addContainer(ContainerNode& parent)
    {
        auto node = std::make_unique<ContainerNode>();
        ContainerNode& added = *node;
        parent.addChildAt(added, int32_t(parent.children().size()));
        m_nodes.push_back(std::move(node));
        return added;
    }
    // One frame of `stage`; the commands it wrote.
    std::vector<Command> render()
    {
        // The order is fixed: begin, clear, traverse, then finish. The commands are copied out
        // before finish(), and tests that compare pixels read them back after it.
        renderer->begin();
        renderer->clear();
        renderer->render(stage, {});
        std::vector<Command> commands = decode(renderer->commands());
        renderer->finish();
        return commands;
    }

    // Declared before m_nodes, so the nodes would be destroyed first and can still unlink
    // themselves from the stage.
    ContainerNode stage;
    std::vector<std::unique_ptr<DisplayNode>> m_nodes;
    std::vector<uint32_t> m_filters;
};

TEST_F(EffectsTest, OneColourMatrixIsCarriedByTheBitmapDraw)
{
    BitmapNode& bitmap = addBitmap(stage, { 255, 0, 0, 255 });
    const uint32_t filter = makeFilter(1).id();
    bitmap.setFilters(std::span(&filter, 1));
    const std::vector<Command> commands = render();
    // An assertion that ends the test, because without such a draw the loop below would check
    // nothing and still pass.
    ASSERT_EQ(count(commands, RenderCommand::DrawBitmapFiltered), 1u);
    EXPECT_EQ(count(commands, RenderCommand::DrawBitmap), 0u);
    EXPECT_EQ(count(commands, RenderCommand::ResizeTarget), 0u) << "no offscreen pass";
    EXPECT_EQ(count(commands, RenderCommand::BindTarget), 0u);
    for (const Command& command : commands) {
        if (command.id == RenderCommand::DrawBitmapFiltered) {
            // The third operand names the filter to apply by its id.
            EXPECT_EQ(command.operands[2], filter);
        }
    }
}

// The content is drawn into a target first, and each filter then reads one target and writes to
// the next. Only the last one writes to the screen, so n filters need n targets: the content's own
// and n - 1 between the passes.
TEST_F(EffectsTest, FilterChainsUseOneTargetPerPassBeforeTheLast)
{
    struct Case {
        // Type 1 gets a pass of its own when it is part of a chain, although a bitmap with that
        // filter alone carries it in its own draw.
        std::vector<int32_t> types;
        float padding;
        size_t targets;
    } cases[] = {
        { { 2 }, 4, 1 }, // a blur: one padded target
        { { 2, 3, 1 }, 2, 3 }, // content and two intermediates
        { { 3 }, 3, 1 }, // a glow: one padded target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.types.size() << " filters");
        ContainerNode& parent = addContainer(stage);
        BitmapNode& bitmap = addBitmap(parent, { 0, 0, 255, 255 }, 5, 7);
        std::vector<uint32_t> filters;
        for (int32_t type : c.types)
            filters.push_back(makeFilter(type, c.padding).id());
        bitmap.setFilters(filters);

        renderer->begin();
        // drawWithFilters() is called directly here, without the traversal, so the test itself has
        // to open the frame and set the current target.
        renderer->setCurrentTarget(renderer->screenTarget());
        const int32_t draws = renderer->drawWithFilters(bitmap, *renderer->screenTarget(), 5, 7);
        const std::vector<Command> commands = decode(renderer->commands());
        renderer->finish();

        // The chain of three gives 1 + 3 = 4 draws, a single filter gives 2.
        EXPECT_EQ(draws, 1 + int32_t(c.types.size())) << "content draws + one per filter";
        EXPECT_EQ(count(commands, RenderCommand::ResizeTarget), c.targets);
        EXPECT_EQ(count(commands, RenderCommand::DrawRenderTargetFiltered), c.types.size());
        // Each filter's padding adds to the bounds.
        const float padded = 16 + 2 * c.padding * float(c.types.size());
        for (const Command& command : commands) {
            if (command.id == RenderCommand::ResizeTarget) {
                // With these cases both sides are 16 + 2 * 4 = 24, 16 + 2 * 2 * 3 = 28 and 16 + 2
                // * 3 = 22. Every target of a chain has the full padded size, not one that grows
                // from pass to pass.
                EXPECT_EQ(command.floatAt(1), padded);
                EXPECT_EQ(command.floatAt(2), padded);
            }
        }
        // The last pass lands on the screen: BindTarget 0 before it.
        const Command* lastBind = nullptr;
        for (const Command& command : commands)
            if (command.id == RenderCommand::BindTarget)
                lastBind = &command;
        ASSERT_TRUE(lastBind);
        EXPECT_EQ(lastBind->operands[0], 0u);
        // Takes the case's nodes off the stage so that the next one starts empty. They stay alive
        // in m_nodes until TearDown().
        stage.removeChild(parent);
    }
}

TEST_F(EffectsTest, OffscreenPassesFromEmptyOrNonFiniteBoundsDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const DisplayRect boxes[] = { { 0, 0, 0, 10 }, { 0, 0, inf, 10 }, { nan, 0, 10, 10 }, { 0, 0, 10, -inf } };
    // Without padding, so that the padding cannot give the box an area.
    const uint32_t blur = makeFilter(2).id();
    for (const DisplayRect& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.x << " " << box.y << " " << box.width << " " << box.height);
        GraphicsNode graphics;
        // Sets the bounds directly, which lets each box reach the offscreen code without any
        // drawing that would produce such a shape.
        graphics.setBounds(box);
        graphics.setFilters(std::span(&blur, 1));
        renderer->begin();
        renderer->setCurrentTarget(renderer->screenTarget());
        // Taken after the target is set, so the count below covers just the two offscreen calls.
        const int32_t before = renderer->commands().writePos();
        EXPECT_EQ(renderer->drawWithFilters(graphics, *renderer->screenTarget(), 0, 0), 0);
        graphics.setBlendMode(1);
        auto& container = addContainer(stage);
        // The same graphics node now serves as the mask, so its bounds also have to stop the mask
        // pass. Both calls report 0 draws, and no target may be resized for them.
        container.setMask(int32_t(graphics.id()));
        EXPECT_EQ(renderer->drawWithMask(container, *renderer->screenTarget(), 0, 0), 0);
        EXPECT_EQ(count(decode(renderer->commands(), before), RenderCommand::ResizeTarget), 0u);
        renderer->finish();
        // The graphics node ends with this loop pass while the container lives on in m_nodes, so
        // the link is cut first.
        container.setMask(-1);
    }
}

// A mask with zero scale on one axis covers no area. The content must then vanish completely: it
// is neither drawn into a target nor put on the screen. Each axis is tried, since a check on one
// alone would miss the other.
TEST_F(EffectsTest, MaskScaledFlatHidesTheNode)
{
    for (bool flatX : { true, false }) {
        SCOPED_TRACE(flatX ? "scale x 0" : "scale y 0");
        ContainerNode& parent = addContainer(stage);
        addBitmap(parent, { 255, 255, 255, 255 });
        BitmapNode& mask = addBitmap(stage, { 255, 255, 255, 255 });
        if (flatX)
            mask.setScaleX(0);
        else
            mask.setScaleY(0);
        parent.setMask(int32_t(mask.id()));
        const std::vector<Command> commands = render();
        EXPECT_EQ(count(commands, RenderCommand::DrawBitmap), 0u);
        EXPECT_EQ(count(commands, RenderCommand::DrawRenderTarget), 0u);
        // The mask link is separate from the tree, so it is cleared as well before both nodes
        // leave the stage.
        parent.setMask(-1);
        stage.removeChild(parent);
        stage.removeChild(mask);
    }
}

TEST_F(EffectsTest, MaskNodeKeepsTheContentWhereItIsOpaque)
{
    // A 16 x 16 red bitmap masked by an 8 x 16 bitmap at its left half.
    ContainerNode& parent = addContainer(stage);
    addBitmap(parent, { 255, 0, 0, 255 });
    BitmapNode& mask = addBitmap(stage, { 255, 255, 255, 255 });
    // 16 * 0.5 = 8, so the mask covers x from 0 to 8 at full height.
    mask.setScaleX(0.5f);
    parent.setMask(int32_t(mask.id()));
    render();
    const std::vector<uint8_t> pixels = readBack(screenWidth, screenHeight);
    // Pixels at the edges get no expected value, because filtering and rounding may touch them. At
    // y = 5, x = 7 must be red, x = 8.5 is not compared and x = 9 must be empty.
    expectPixels(pixels, screenWidth, screenHeight, [](float x, float y) -> std::optional<Pixel> {
        if (y < 16 && x < 8)
            return Pixel { 255, 0, 0, 255 };
        if (x > 17 || y > 17 || (x > 8.5f && y < 15))
            return Pixel { 0, 0, 0, 0 };
        return std::nullopt;
    });
}

TEST_F(EffectsTest, BlendModesOverAKnownDestination)
{
    // Destination: opaque (64, 128, 32); source: half-transparent (200, 100, 0, 128) straight.
    struct Case {
        // The source is multiplied by its alpha first: 200 * 128 / 255 is 100 and 100 * 128 / 255
        // is 50. Mode 0 scales the destination by 127 / 255 and adds that, so red is 31 + 100 =
        // 131. Mode 1 adds without scaling, 64 + 100 = 164, with alpha capped at 255. Mode 2 keeps
        // the destination where the source is not, and mode 3 where it is.
        int32_t mode;
        Pixel expected;
    } cases[] = {
        { 0, { 64 * 127 / 255 + 100, 128 * 127 / 255 + 50, 32 * 127 / 255, 255 } },
        { 1, { 164, 178, 32, 255 } },
        { 2, { 64 * 127 / 255, 128 * 127 / 255, 32 * 127 / 255, 127 } },
        { 3, { 64 * 128 / 255, 128 * 128 / 255, 32 * 128 / 255, 128 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend mode " << c.mode);
        ContainerNode& scene = addContainer(stage);
        addBitmap(scene, { 64, 128, 32, 255 });
        BitmapNode& source = addBitmap(scene, { 200, 100, 0, 128 });
        source.setBlendMode(c.mode);
        render();
        const std::vector<uint8_t> pixels = readBack(screenWidth, screenHeight);
        // The last row and column are left out, and a difference of 3 per channel is allowed for
        // rounding.
        expectPixels(
            pixels, screenWidth, screenHeight,
            [&](float x, float y) -> std::optional<Pixel> {
                if (x < 15 && y < 15)
                    return c.expected;
                return std::nullopt;
            },
            3);
        // Without this the next mode would be drawn over the scene of this one.
        stage.removeChild(scene);
    }
}

TEST_F(EffectsTest, ScrollRectUsesTheScissorOnlyWhileAxisAligned)
{
    ContainerNode& parent = addContainer(stage);
    ContainerNode& list = addContainer(parent);
    addBitmap(list, { 255, 255, 255, 255 });
    list.setScrollRect({ 4, 4, 8, 8 });

    std::vector<Command> commands = render();
    std::vector<RenderCommand> order = ids(commands);
    auto on = std::find(order.begin(), order.end(), RenderCommand::ScissorOn);
    ASSERT_NE(on, order.end());
    // The search starts at the scissor command, so the draw has to come after it and not merely
    // somewhere in the frame.
    EXPECT_NE(std::find(on, order.end(), RenderCommand::DrawBitmap), order.end());
    EXPECT_NE(std::find(on, order.end(), RenderCommand::ScissorOff), order.end());
    EXPECT_EQ(count(commands, RenderCommand::StencilOn), 0u);
    const Command& scissor = commands[size_t(on - order.begin())];
    // The rectangle sits at the list's origin; y is negative (the executor adds the height).
    EXPECT_EQ(scissor.floatAt(0), 0);
    EXPECT_EQ(scissor.floatAt(1), -8);
    EXPECT_EQ(scissor.floatAt(2), 8);
    EXPECT_EQ(scissor.floatAt(3), 8);

    // The rotation sits on the parent, not on the clipped node itself: what counts is the whole
    // chain of transforms. A scissor is an upright rectangle and cannot follow it, so the stencil
    // takes over.
    parent.setRotation(30);
    // From here on the iterator and the scissor reference above are stale, as both vectors are
    // filled anew.
    commands = render();
    order = ids(commands);
    const std::vector<RenderCommand> expected { RenderCommand::StencilOn, RenderCommand::ClearBuffers,
        RenderCommand::PushMask, RenderCommand::DrawBitmap, RenderCommand::StencilOff };
    // The five commands must follow each other without a gap. Uploads and index modes cannot break
    // the run, because decode() leaves them out.
    auto at = std::search(order.begin(), order.end(), expected.begin(), expected.end());
    ASSERT_NE(at, order.end());
    const size_t first = size_t(at - order.begin());
    EXPECT_EQ(commands[first + 1].operands, (std::vector<uint32_t> { 0, 0, 1 }));
    // The first clip is pushed at level 0; the next test shows the level rising with the nesting.
    EXPECT_EQ(commands[first + 2].operands, (std::vector<uint32_t> { 0 }));
    EXPECT_EQ(count(commands, RenderCommand::ScissorOn), 0u);
}

// Under a rotation both clips go to the stencil, and the inner one is tested against the outer
// one's level.
TEST_F(EffectsTest, NestedClipsUnderARotationUseTwoStencilLevels)
{
    ContainerNode& parent = addContainer(stage);
    parent.setRotation(45);
    ContainerNode& outer = addContainer(parent);
    outer.setMaskRect({ 0, 0, 12, 12 });
    ContainerNode& inner = addContainer(outer);
    inner.setMaskRect({ 2, 2, 6, 6 });
    addBitmap(inner, { 255, 255, 255, 255 });

    const std::vector<Command> commands = render();
    std::vector<std::pair<RenderCommand, uint32_t>> masks;
    for (const Command& command : commands)
        if (command.id == RenderCommand::PushMask || command.id == RenderCommand::PopMask)
            masks.push_back({ command.id, command.operands[0] });
    // The inner clip is popped back to level 0. The outer one has no pop of its own, because
    // switching the stencil off ends it.
    const std::vector<std::pair<RenderCommand, uint32_t>> expected { { RenderCommand::PushMask, 0 },
        { RenderCommand::PushMask, 1 }, { RenderCommand::PopMask, 1 } };
    EXPECT_EQ(masks, expected);
    // The stencil is switched on once for the outer clip and stays on for the inner one.
    EXPECT_EQ(count(commands, RenderCommand::StencilOn), 1u);
    EXPECT_EQ(ids(commands).back(), RenderCommand::StencilOff);
}

// An empty clip can show nothing, so the node is skipped before any draw, scissor or stencil
// command is written. A height of 10 does not help when the width is 0.
TEST_F(EffectsTest, AMaskRectWithoutWidthHidesTheNode)
{
    BitmapNode& bitmap = addBitmap(stage, { 255, 255, 255, 255 });
    bitmap.setMaskRect({ 0, 0, 0, 10 });
    const std::vector<Command> commands = render();
    EXPECT_EQ(count(commands, RenderCommand::DrawBitmap), 0u);
    EXPECT_EQ(count(commands, RenderCommand::ScissorOn), 0u);
    EXPECT_EQ(count(commands, RenderCommand::PushMask), 0u);
}

} // namespace
} // namespace vorel::test
