// The scene traversal on Mesa: node trees built from command words are
// walked by the renderer into quads and draws, executed, and read back. Each
// reference is computed by the test from the node values it sent: where each
// texel of each image must land on the screen.
#include "tests/rt2/render2d/displaylist/CommandWords.h"
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/MeshNode.h"
#include "rt2/render2d/displaylist/RenderTarget.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int W = 100; // the fixture's screen
constexpr int H = 80;
const Pixel red { 255, 0, 0, 255 };
const Pixel blue { 0, 0, 255, 255 };
const Pixel green { 0, 255, 0, 255 };
const Pixel yellow { 255, 255, 0, 255 };
const Pixel white { 255, 255, 255, 255 };
const Pixel clear { 0, 0, 0, 0 };

// Whether (x, y) lies inside [left, right) x [top, bottom), and more than
// `margin` from its edges (so that filtering at the edges is not judged).
enum class Where { Inside, Outside, Edge };
Where locate(float x, float y, float left, float top, float right, float bottom, float margin = 1.0f)
{
    if (x > left + margin && x < right - margin && y > top + margin && y < bottom - margin)
        return Where::Inside;
    if (x < left - margin || x > right + margin || y < top - margin || y > bottom + margin)
        return Where::Outside;
    return Where::Edge;
}

class SceneTraversalTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_stage = std::make_unique<ContainerNode>();
        m_holder->setStage(*m_stage);
    }
    void TearDown() override
    {
        m_nodes.clear();
        m_stage = nullptr;
        RendererFixture::TearDown();
    }

    // A w x h image coloured by `color`(x, y) for each texel.
    template <typename Color> uint32_t image(int w, int h, Color color)
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Pixel p = color(x, y);
                pixels.insert(pixels.end(), p.begin(), p.end());
            }
        return addImage(pixels, w, h);
    }
    uint32_t solid(int w, int h, Pixel color)
    {
        return image(w, h, [&](int, int) { return color; });
    }

    template <typename Node> Node& make()
    {
        m_nodes.push_back(std::make_unique<Node>());
        return static_cast<Node&>(*m_nodes.back());
    }
    // A bitmap of the whole w x h image `bitmap`, added under `parent` at (x, y).
    BitmapNode& bitmap(ContainerNode& parent, uint32_t bitmapId, float w, float h, float x, float y)
    {
        BitmapNode& node = make<BitmapNode>();
        CommandWords words;
        words.i(3).u(parent.id()).u(node.id()).i(1000);
        words.i(168).u(node.id()).u(bitmapId);
        region(words, node.id(), w, h);
        words.i(101).u(node.id()).f(x).i(102).u(node.id()).f(y);
        run(words);
        return node;
    }
    ContainerNode& container(ContainerNode& parent, float x, float y)
    {
        ContainerNode& node = make<ContainerNode>();
        CommandWords words;
        words.i(3).u(parent.id()).u(node.id()).i(1000);
        words.i(101).u(node.id()).f(x).i(102).u(node.id()).f(y);
        run(words);
        return node;
    }
    static void region(CommandWords& words, uint32_t nodeId, float w, float h)
    {
        words.i(167).u(nodeId).f(0).f(0).f(w).f(h).f(0).f(0).f(w).f(h).f(w).f(h).i(0);
    }
    void run(CommandWords& words) { executeDisplayListCommands(*m_holder, words.finish()); }

    // One frame of the stage; returns the screen's pixels, rows top down.
    std::vector<uint8_t> drawStage(int32_t* draws = nullptr)
    {
        frame([&] {
            const int32_t n = renderer->drawNode(*m_stage, *renderer->screenTarget(), 0, 0);
            if (draws)
                *draws = n;
        });
        return readBack(W, H);
    }

    // How many commands of `id` the last frame wrote.
    int commandCount(RenderCommand id) const
    {
        const RenderCommandBuffer& commands = renderer->commands();
        int count = 0;
        for (int32_t at = 1; at < commands.writePos();) {
            const uint32_t word = commands.words()[at];
            count += word == uint32_t(id);
            at += int32_t(renderCommandWords(word));
        }
        return count;
    }

    std::unique_ptr<ContainerNode> m_stage;
    std::vector<std::unique_ptr<DisplayNode>> m_nodes;
};

TEST_F(SceneTraversalTest, ScaledRotatedAnchoredAndYSortedBitmaps)
{
    // Red left half, blue right half: shows where the image's x axis went.
    const uint32_t halves = image(10, 10, [](int x, int) { return x < 5 ? red : blue; });
    const uint32_t greenId = solid(10, 10, green);
    const uint32_t yellowId = solid(10, 10, yellow);

    BitmapNode& scaled = bitmap(*m_stage, halves, 10, 10, 10, 10);
    CommandWords words;
    words.i(104).u(scaled.id()).f(2).i(105).u(scaled.id()).f(2);
    BitmapNode& turned = bitmap(*m_stage, halves, 10, 10, 70, 20);
    words.i(103).u(turned.id()).f(90).i(116).u(turned.id()).f(5).i(117).u(turned.id()).f(5);
    run(words);
    // A y-sorted container at (0, 40): the later child has the smaller y, so
    // sorting puts it first and the earlier one is drawn over it.
    ContainerNode& sorted = container(*m_stage, 0, 40);
    bitmap(sorted, greenId, 10, 10, 40, 10);
    bitmap(sorted, yellowId, 10, 10, 45, 5);
    CommandWords sortWords;
    sortWords.i(5).u(sorted.id()).i(1);
    run(sortWords);

    const std::vector<uint8_t> pixels = drawStage();
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        // Scaled 2x from (10, 10): red for image x < 5, i.e. screen x < 20.
        switch (locate(x, y, 10, 10, 30, 30)) {
        case Where::Inside:
            return std::abs(x - 20) < 1.5f ? std::nullopt : std::optional<Pixel>(x < 20 ? red : blue);
        case Where::Edge:
            return std::nullopt;
        case Where::Outside:
            break;
        }
        // Turned a quarter about its anchor (5, 5) placed at (70, 20): image
        // (u, v) lands at (75 - v, u + 15), so its x axis runs down the screen.
        switch (locate(x, y, 65, 15, 75, 25)) {
        case Where::Inside:
            return std::abs(y - 20) < 1.0f ? std::nullopt : std::optional<Pixel>(y < 20 ? red : blue);
        case Where::Edge:
            return std::nullopt;
        case Where::Outside:
            break;
        }
        // Green (y 50..60) over yellow (y 45..55) where they overlap.
        const Where greenAt = locate(x, y, 40, 50, 50, 60);
        const Where yellowAt = locate(x, y, 45, 45, 55, 55);
        if (greenAt == Where::Edge || yellowAt == Where::Edge)
            return std::nullopt;
        if (greenAt == Where::Inside)
            return green;
        if (yellowAt == Where::Inside)
            return yellow;
        return clear;
    });
}

TEST_F(SceneTraversalTest, TintIsInheritedAndReplacedNotMultiplied)
{
    const uint32_t whiteId = solid(10, 10, white);
    ContainerNode& tinted = container(*m_stage, 0, 0);
    CommandWords words;
    words.i(179).u(tinted.id()).i(0x00FF00);
    run(words);
    bitmap(tinted, whiteId, 10, 10, 5, 5); // inherits green
    BitmapNode& own = bitmap(tinted, whiteId, 10, 10, 25, 5);
    CommandWords ownWords;
    ownWords.i(179).u(own.id()).i(0xFF0000); // red replaces green: multiplied it would be black
    run(ownWords);
    ContainerNode& inner = container(tinted, 45, 5);
    bitmap(inner, whiteId, 10, 10, 0, 0); // two levels down, still green
    bitmap(*m_stage, whiteId, 10, 10, 65, 5); // outside the tinted container

    const std::vector<uint8_t> pixels = drawStage();
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        const struct {
            float left;
            Pixel color;
        } boxes[] = { { 5, green }, { 25, red }, { 45, green }, { 65, white } };
        for (const auto& box : boxes) {
            switch (locate(x, y, box.left, 5, box.left + 10, 15)) {
            case Where::Inside:
                return box.color;
            case Where::Edge:
                return std::nullopt;
            case Where::Outside:
                break;
            }
        }
        return clear;
    });
}

TEST_F(SceneTraversalTest, HiddenFadedAndMaskChildrenAddNothingAndStayDirty)
{
    const uint32_t redId = solid(10, 10, red);
    BitmapNode& faded = bitmap(*m_stage, redId, 10, 10, 5, 5);
    BitmapNode& hidden = bitmap(*m_stage, redId, 10, 10, 25, 5);
    BitmapNode& mask = bitmap(*m_stage, redId, 10, 10, 45, 5);
    BitmapNode& masked = bitmap(*m_stage, redId, 10, 10, 65, 45);
    BitmapNode& shown = bitmap(*m_stage, redId, 10, 10, 5, 45);
    CommandWords words;
    words.i(108).u(faded.id()).f(0).i(118).u(hidden.id()).i(0).i(131).u(masked.id()).i(int32_t(mask.id()));
    run(words);
    ASSERT_EQ(&masked, mask.maskedBy());

    int32_t draws = 0;
    const std::vector<uint8_t> pixels = drawStage(&draws);
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        if (x > 60 && y > 40) // the masked bitmap is drawn by the mask pass
            return std::nullopt;
        switch (locate(x, y, 5, 45, 15, 55)) {
        case Where::Inside:
            return red;
        case Where::Edge:
            return std::nullopt;
        case Where::Outside:
            return clear;
        }
        return std::nullopt;
    });
    EXPECT_TRUE(faded.isDirty());
    EXPECT_TRUE(hidden.isDirty());
    EXPECT_FALSE(mask.isDirty()) << "the mask is drawn by the masked node's pass, not by the children loop";
    EXPECT_FALSE(shown.isDirty()) << "every node the walk reaches is clean after it";
    // The shown bitmap, then the masked one: its content, its mask and the composite.
    EXPECT_EQ(4, draws);
}

TEST_F(SceneTraversalTest, RenderUnderASingularMatrixLeavesTheScreenMatrixAsItWas)
{
    // Undoing a render by its matrix's inverse would leave a zero matrix here
    // and blank every later frame.
    const uint32_t redId = solid(10, 10, red);
    bitmap(*m_stage, redId, 10, 10, 5, 5);
    frame([&] { renderer->render(*m_stage, { 0, 0, 0, 0, 0, 0 }); });
    frame([&] { renderer->render(*m_stage, {}); });
    expectPixels(readBack(W, H), W, H, [](float x, float y) -> std::optional<Pixel> {
        switch (locate(x, y, 5, 5, 15, 15)) {
        case Where::Inside:
            return red;
        case Where::Edge:
            return std::nullopt;
        case Where::Outside:
            return clear;
        }
        return std::nullopt;
    });
}

TEST_F(SceneTraversalTest, RepeatFillTilesAreCutNotScaled)
{
    // 64 x 64, red left half, blue right half.
    const uint32_t halves = image(64, 64, [](int x, int) { return x < 32 ? red : blue; });
    BitmapNode& node = bitmap(*m_stage, halves, 64, 64, 0, 0);
    CommandWords words;
    words.i(150).u(node.id()).i(1).i(114).u(node.id()).f(100).i(115).u(node.id()).f(50);
    run(words);

    const std::vector<uint8_t> pixels = drawStage();
    EXPECT_EQ(2 * 20 + 1, renderer->frameWords()) << "two tiles of one quad each";
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        if (std::abs(y - 50) < 1 || std::abs(x - 32) < 1 || std::abs(x - 64) < 1 || std::abs(x - 96) < 1)
            return std::nullopt;
        if (y > 50)
            return clear;
        // The second tile starts the image again and is 36 wide: red to 96, then blue.
        const float inTile = x < 64 ? x : x - 64;
        return inTile < 32 ? red : blue;
    });
}

TEST_F(SceneTraversalTest, RepeatFillWithoutTileSizeOrWithTooManyTilesDrawsNothing)
{
    // A region of texture size 0 would tile for ever; a 1 x 1 texture over
    // 10^6 x 10^6 pixels would stall the frame on 10^12 quads.
    const uint32_t texel = solid(1, 1, red);
    const struct {
        float texture;
        float size;
        const char* log;
    } cases[] = { { 0, 100, "" }, { 1, 1e6f, "repeat tiles are too many: not drawn" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        BitmapNode& node = bitmap(*m_stage, texel, 1, 1, 0, 0);
        CommandWords words;
        words.i(167).u(node.id()).f(0).f(0).f(1).f(1).f(0).f(0).f(c.texture).f(c.texture).f(1).f(1).i(0);
        words.i(150).u(node.id()).i(1).i(114).u(node.id()).f(c.size).i(115).u(node.id()).f(c.size);
        run(words);
        LogCapture capture;
        drawStage();
        EXPECT_EQ(1, renderer->frameWords()) << "no quad";
        EXPECT_NE(std::string::npos, capture.text().find(c.log));
        CommandWords remove;
        remove.i(2).u(m_stage->id()).u(node.id());
        run(remove);
    }
}

TEST_F(SceneTraversalTest, RenderTextureBitmapIsMirroredInsideItsQuad)
{
    // Draw red-over-blue into a 20 x 20 render target.
    const uint32_t topBottom = image(10, 10, [](int, int y) { return y < 5 ? red : blue; });
    auto* target = new RenderTarget(*renderer->gl()); // RenderTargetTable owns it
    ContainerNode& source = make<ContainerNode>();
    BitmapNode& picture = bitmap(source, topBottom, 10, 10, 0, 0);
    CommandWords scale;
    scale.i(104).u(picture.id()).f(2).i(105).u(picture.id()).f(2);
    run(scale);
    renderer->activeBuffer(int32_t(target->id()), 20, 20);
    frame([&] { renderer->render(source, {}); });
    renderer->activeBuffer(0, 0, 0);

    BitmapDataRecord& texture = addBitmapData();
    texture.setSource(1, int32_t(target->id()));
    bitmap(*m_stage, texture.id(), 20, 20, 40, 30);
    const std::vector<uint8_t> pixels = drawStage();
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        switch (locate(x, y, 40, 30, 60, 50)) {
        case Where::Inside:
            return std::abs(y - 40) < 1.5f ? std::nullopt : std::optional<Pixel>(y < 40 ? red : blue);
        case Where::Edge:
            return std::nullopt;
        case Where::Outside:
            return clear;
        }
        return std::nullopt;
    });
    deleteRenderTarget(target->id());
}

TEST_F(SceneTraversalTest, BitmapBatchDrawsEachEntry)
{
    const uint32_t halves = image(20, 10, [](int x, int) { return x < 10 ? red : blue; });
    BitmapBatchNode& batch = make<BitmapBatchNode>();
    CommandWords words;
    words.i(3).u(m_stage->id()).u(batch.id()).i(0);
    words.i(101).u(batch.id()).f(10).i(102).u(batch.id()).f(40);
    // The red half at (0, 0) as is; the blue half at (30, 0) drawn 20 x 20.
    words.i(171).u(batch.id()).u(halves).i(2);
    for (float v : { 0.f, 0.f, 10.f, 10.f, 0.f, 0.f, 10.f, 10.f, 20.f, 10.f })
        words.f(v);
    for (float v : { 10.f, 0.f, 10.f, 10.f, 30.f, 0.f, 20.f, 20.f, 20.f, 10.f })
        words.f(v);
    run(words);

    int32_t draws = 0;
    const std::vector<uint8_t> pixels = drawStage(&draws);
    EXPECT_EQ(2, draws);
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        const Where redAt = locate(x, y, 10, 40, 20, 50, 1.5f);
        const Where blueAt = locate(x, y, 40, 40, 60, 60, 2.5f);
        if (redAt == Where::Edge || blueAt == Where::Edge)
            return std::nullopt;
        return redAt == Where::Inside ? red : blueAt == Where::Inside ? blue : clear;
    });
}

TEST_F(SceneTraversalTest, MeshDrawsItsTriangles)
{
    const uint32_t greenId = solid(10, 10, green);
    MeshNode& mesh = make<MeshNode>();
    CommandWords words;
    words.i(3).u(m_stage->id()).u(mesh.id()).i(0);
    words.i(101).u(mesh.id()).f(60).i(102).u(mesh.id()).f(40);
    words.i(169).u(mesh.id()).u(greenId);
    region(words, mesh.id(), 10, 10);
    // One triangle: the lower left half of a 20 x 20 square.
    words.i(144).u(mesh.id()).i(6).f(0).f(0).f(20).f(20).f(0).f(20);
    words.i(145).u(mesh.id()).i(6).f(0).f(0).f(1).f(1).f(0).f(1);
    words.i(146).u(mesh.id()).i(3).f(0).f(1).f(2);
    run(words);

    const std::vector<uint8_t> pixels = drawStage();
    expectPixels(pixels, W, H, [](float x, float y) -> std::optional<Pixel> {
        const float u = x - 60;
        const float v = y - 40;
        if (u < -1 || v < -1 || u > 21 || v > 21)
            return clear;
        if (u < 1 || v > 19 || std::abs(u - v) < 1.5f)
            return std::nullopt;
        return v > u ? green : clear;
    });
}

TEST_F(SceneTraversalTest, CachedContainerIsReusedUntilAChildChanges)
{
    const uint32_t redId = solid(10, 10, red);
    ContainerNode& cached = container(*m_stage, 10, 10);
    BitmapNode& child = bitmap(cached, redId, 10, 10, 5, 5);
    CommandWords words;
    words.i(135).u(cached.id()).i(1);
    run(words);
    const auto expectRedAt = [&](const std::vector<uint8_t>& pixels, float left, float top) {
        expectPixels(pixels, W, H, [&](float x, float y) -> std::optional<Pixel> {
            switch (locate(x, y, left, top, left + 10, top + 10)) {
            case Where::Inside:
                return red;
            case Where::Edge:
                return std::nullopt;
            case Where::Outside:
                return clear;
            }
            return std::nullopt;
        });
    };

    int32_t draws = 0;
    std::vector<uint8_t> pixels = drawStage(&draws);
    EXPECT_EQ(2, draws) << "the child into the cache, then the cache";
    EXPECT_EQ(1, commandCount(RenderCommand::DrawBitmap));
    EXPECT_EQ(1, commandCount(RenderCommand::DrawRenderTarget));
    expectRedAt(pixels, 15, 15);

    pixels = drawStage(&draws);
    EXPECT_EQ(1, draws) << "unchanged: one quad of the cache";
    EXPECT_EQ(0, commandCount(RenderCommand::DrawBitmap));
    EXPECT_EQ(1, commandCount(RenderCommand::DrawRenderTarget));
    expectRedAt(pixels, 15, 15);

    CommandWords move;
    move.i(101).u(child.id()).f(30);
    run(move);
    EXPECT_TRUE(cached.isDirty());
    pixels = drawStage(&draws);
    EXPECT_EQ(2, draws) << "a child changed: the cache is drawn again";
    EXPECT_EQ(1, commandCount(RenderCommand::DrawBitmap));
    expectRedAt(pixels, 40, 15);
}

} // namespace
