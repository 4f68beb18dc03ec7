// Frame building and the command tables: the words pushQuad and the writers
// produce, draw merging, upload ranges, the split of a full frame, meshes and
// their index checks; the GL passes are run and read back on Mesa.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/graphics/GLStateCache.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "tests/support/LogCapture.h"

#include <bit>
#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace {

// Checks the renderer at two levels: tests on a bare buffer or base renderer compare the exact
// words recorded, while those on the fixture run frames through GL and mostly compare the pixels
// read back. A frame goes through begin, the recording of quads, meshes and commands, and finish;
// the header counts and the pixels are read only after finish. decode cuts the recorded words into
// one vector per command, and summarize reduces these to upload ranges and triangle counts. The
// last test takes the same path without a GL context.
constexpr int W = 100;
// One-pixel quads laid out row by row cover this canvas once with 8,000 of them; 5,000 fill
// exactly the rows 0 to 49, which is where the y < 50 checks come from.
constexpr int H = 80;

// Vertex data is kept as 32-bit words; the coordinates in it are float bits, so they are
// reinterpreted and not converted.
float floatAt(const uint32_t* words, int32_t pos)
{
    return std::bit_cast<float>(words[pos]);
}

// The commands of the buffer as (id, operands) in order.
std::vector<std::vector<uint32_t>> decode(const RenderCommandBuffer& buffer)
{
    std::vector<std::vector<uint32_t>> out;
    const uint32_t* words = buffer.words();
    // Word 0 is the buffer's header, so the first command starts at 1.
    for (int32_t pos = 1; pos < buffer.writePos();) {
        // The length counts the id word as well as the operands, so adding it to pos lands on the
        // next id. An id with a wrong length would shift the reading of each command after it.
        const uint32_t length = renderCommandWords(words[pos]);
        out.emplace_back(words + pos, words + pos + length);
        pos += int32_t(length);
    }
    return out;
}

// Frame building alone, on the base renderer (no GL).
TEST(RendererFrame, QuadVerticesIndicesAndColour)
{
    Renderer renderer;
    renderer.init();
    renderer.begin();
    // Matrix, tint and alpha are set through this reference before the push, because pushQuad
    // bakes them into the vertices it writes.
    DrawTarget& target = *renderer.currentTarget();
    target.matrix = { 2, 0, 0, 2, 10, 20 };
    target.tint = 0x0080FF; // red FF, green 80, blue 00
    target.alpha = 0.5f;
    renderer.setOffset(1, 1);
    // Source rectangle (8, 4) of 16 x 8 in a 64 x 32 texture: u runs from 8/64 = 0.125 to 24/64 =
    // 0.375, v from 4/32 = 0.125 to 12/32 = 0.375.
    renderer.pushQuad(false, 8, 4, 16, 8, 0, 0, 16, 8, 64, 32);
    const uint32_t* v = renderer.vertices();
    // (10, 20) + 2 * offset; then +16 * (2, 0) and +8 * (0, 2).
    const float expected[4][4] = { { 12, 22, 0.125f, 0.125f }, { 44, 22, 0.375f, 0.125f }, { 44, 38, 0.375f, 0.375f },
        { 12, 38, 0.125f, 0.375f } };
    // A = 128; each byte c * 128 + 128 rounded as (t + (t >> 8)) >> 8.
    const uint32_t color = 0x80000000u | (0x00u << 16) | (0x40u << 8) | 0x80u;
    // A vertex takes five words, x, y, u, v and colour, after the one header word, so vertex i
    // starts at 1 + 5 * i.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(floatAt(v, 1 + 5 * i + k), expected[i][k]);
        EXPECT_EQ(v[1 + 5 * i + 4], color);
    }
    const uint16_t* indices = renderer.indices();
    EXPECT_EQ(std::vector<uint16_t>(indices + 1, indices + 7), (std::vector<uint16_t> { 0, 1, 2, 0, 2, 3 }));
    // The second quad starts at vertex word 21 = 1 + 4 * 5 and its indices count on from 4. The
    // checks still read through v and indices fetched earlier, so the arrays must not move between
    // the two pushes.
    renderer.pushQuad(true, 0, 0, 16, 8, 0, 0, 16, 8, 64, 32);
    EXPECT_EQ(std::vector<uint16_t>(indices + 7, indices + 13), (std::vector<uint16_t> { 4, 5, 6, 4, 6, 7 }));
    // Turned region: u spans the source height, v the width; P0 takes (uMax, vMin).
    EXPECT_FLOAT_EQ(floatAt(v, 21 + 2), 8.0f / 64);
    EXPECT_FLOAT_EQ(floatAt(v, 21 + 3), 0);
    EXPECT_FLOAT_EQ(floatAt(v, 26 + 3), 16.0f / 32);
    // The two header words are checked only now, after the frame is closed: two quads make 8
    // vertices, stored as a float, and 4 triangles.
    renderer.finish();
    EXPECT_FLOAT_EQ(floatAt(v, 0), 8) << "header: the vertex count";
    EXPECT_EQ(indices[0], 4) << "header: the triangle count";
}

TEST(RendererFrame, DrawsMergeOnlyWhenNothingCameBetween)
{
    RenderCommandBuffer buffer;
    buffer.writeDraw(5, 0, 2);
    buffer.writeDraw(5, 0, 2); // merged
    buffer.writeDraw(6, 0, 2); // another bitmap
    buffer.writeSetBlend(1);
    buffer.writeDraw(6, 0, 2); // a command came between
    buffer.writeDraw(6, 0, 3); // merged
    // Each draw reads as id 1, bitmap, triangle count and the second argument of writeDraw. The
    // merged ones add up, 2 + 2 = 4 and 2 + 3 = 5; the last pair stays apart from the earlier draw
    // of bitmap 6 because the blend command { 2, 1 } lies between them.
    const std::vector<std::vector<uint32_t>> expected = { { 1, 5, 4, 0 }, { 1, 6, 2, 0 }, { 2, 1 }, { 1, 6, 5, 0 } };
    EXPECT_EQ(decode(buffer), expected);
}

TEST(RendererFrame, BufferGrowsByHalvesAndKeepsItsWords)
{
    RenderCommandBuffer buffer;
    // Each blend command takes two words after the header, so 994 of them end at position 1 + 2 *
    // 994 = 1989.
    for (int i = 0; i < 994; ++i)
        buffer.writeSetBlend(i % 4);
    EXPECT_EQ(buffer.capacity(), 2000) << "write position 1,989: not past the limit yet";
    // Six more move the position from 1989 to 2001, beyond the old 2,000 words, so the buffer has
    // to grow by half to 3,000. The limit then lies ten words below the capacity.
    for (int i = 994; i < 1000; ++i)
        buffer.writeSetBlend(i % 4);
    EXPECT_EQ(buffer.capacity(), 3000);
    EXPECT_EQ(buffer.limit(), 2990);
    EXPECT_EQ(buffer.writePos(), 2001);
    const auto commands = decode(buffer);
    ASSERT_EQ(commands.size(), 1000u);
    // The first and last commands show that growing kept the old words and went on in the right
    // place: 999 % 4 = 3.
    EXPECT_EQ(commands[0], (std::vector<uint32_t> { 2, 0 }));
    EXPECT_EQ(commands[999], (std::vector<uint32_t> { 2, 3 }));
}

class RenderCommandTest : public RendererFixture {
protected:
    // The upload ranges (vertex words, index entries) and draws of the frame
    // being recorded.
    void summarize(std::vector<std::pair<uint32_t, uint32_t>>& ranges, std::vector<uint32_t>& drawTriangles)
    {
        // The last range is still open while recording; without closing it the decoded words would
        // not hold its end. This has to run after the last quad and before finish.
        renderer->commands().closeUploadRange(renderer->vertexPos(), renderer->indexPos());
        for (const auto& command : decode(renderer->commands())) {
            // Ids 14 and 26 carry the start and end of a vertex range and of its index range. The
            // index command fills in the pair its vertex command added, so it must come after one;
            // otherwise back() would be called on an empty vector.
            if (command[0] == 14)
                ranges.emplace_back(command[2] - command[1], 0);
            if (command[0] == 26)
                ranges.back().second = command[2] - command[1];
            if (command[0] == 1)
                drawTriangles.push_back(command[2]);
        }
    }
};

TEST_F(RenderCommandTest, FiveThousandQuadsTakeTwoRangesAndTwoDraws)
{
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    renderer->begin();
    renderer->clear();
    for (int i = 0; i < 5000; ++i)
        quad(red, float(i % W), float(i / W), 1, 1, 1, 1);
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<uint32_t> draws;
    summarize(ranges, draws);
    // 5,000 quads split into 4,096 and 904, at 20 vertex words (4 vertices of 5) and 6 indices
    // each. Draws do not merge across the two ranges, so the triangles come as 8,192 and 1,808.
    EXPECT_EQ(ranges, (std::vector<std::pair<uint32_t, uint32_t>> { { 4096 * 20, 4096 * 6 }, { 904 * 20, 904 * 6 } }));
    EXPECT_EQ(draws, (std::vector<uint32_t> { 8192, 1808 }));
    const uint32_t drawsBefore = GLStateCache::drawCallCount();
    renderer->finish();
    EXPECT_EQ(GLStateCache::drawCallCount() - drawsBefore, 2u);
    // Every quad lands: the second range's draw starts again at index 0.
    expectPixels(readBack(W, H), W, H, [](float, float y) -> std::optional<Pixel> {
        return y < 50 ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 0, 0 };
    });
}

// 20,000 quads in a 100 x 80 grid, red up to quad 16,382 (a full frame) and
// blue after: pixel p shows its last quad, p + 16,000 when that exists.
TEST_F(RenderCommandTest, FullFrameRunsInPartsAndDeletesOnlyAfterTheLast)
{
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    const uint32_t blue = addImage({ 0, 0, 255, 255 }, 1, 1);
    FilterRecord& queued = FilterTable::create(nullptr);
    // The id is copied first, because the record itself is gone once the deletions have run.
    const uint32_t queuedId = queued.id();
    m_holder->pendingDeletions().queueFilter(queuedId);
    // Taken before the recording starts: the full first part is drawn in the middle of the loop,
    // and its calls have to count too.
    const uint32_t drawsBefore = GLStateCache::drawCallCount();
    renderer->begin();
    renderer->clear();
    bool sawSplit = false;
    for (int i = 0; i < 20000; ++i) {
        quad(i < 16382 ? red : blue, float(i % W), float(i / W % H), 1, 1, 1, 1);
        if (i == 16382) {
            // The new part then holds just the header word and the 20 words of this one quad.
            sawSplit = renderer->frameWords() == 1 + 20;
            EXPECT_TRUE(FilterTable::find(queuedId)) << "a part leaves the deletions to the frame's end";
        }
    }
    renderer->finish();
    EXPECT_TRUE(sawSplit) << "quad 16,383 began a new part";
    EXPECT_FALSE(FilterTable::find(queuedId)) << "the last pass ran the deletions";
    // Part one: ranges of 4,096, 4,096, 4,096 and 4,094 quads; part two: one.
    EXPECT_EQ(GLStateCache::drawCallCount() - drawsBefore, 5u);
    expectPixels(readBack(W, H), W, H, [](float x, float y) -> std::optional<Pixel> {
        const int p = int(y) * W + int(x);
        // Pixel 382 is last covered by quad 16,382, the first blue one, and pixel 3,999 by quad
        // 19,999. From pixel 4,000 on, the last quad is p + 8,000, at most 15,999, so still red.
        // The second part must therefore leave the first part's pixels standing.
        const bool blueWins = p >= 382 && p < 4000;
        return blueWins ? Pixel { 0, 0, 255, 255 } : Pixel { 255, 0, 0, 255 };
    });
}

TEST_F(RenderCommandTest, MeshFrameUploadsItsIndicesAndTheNextQuadFrameTheStaticList)
{
    const uint32_t green = addImage({ 0, 255, 0, 255 }, 1, 1);
    // Reads the usage hint and the size in bytes of the index buffer now bound. The queries go to
    // the current context, so that is set first.
    auto elementUsage = [&] {
        renderer->gl()->makeCurrent();
        GLint usage = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        GLint size = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return std::pair<GLint, GLint>(usage, size);
    };
    // A quad, then a mesh of two triangles making a 20 x 20 square at (40, 40).
    const std::vector<float> uvs { 0, 0, 1, 0, 1, 1, 0, 1 };
    const std::vector<float> vertices { 0, 0, 20, 0, 20, 20, 0, 20 };
    const std::vector<float> indices { 0, 1, 2, 0, 2, 3 };
    frame([&] {
        quad(green, 0, 0, 10, 10, 1, 1);
        // pushMesh only adds geometry; the draw and the switch to mesh indices are recorded
        // separately below. A failing ASSERT_TRUE leaves just this lambda, not the test.
        ASSERT_TRUE(renderer->pushMesh(uvs, vertices, indices, false, 0, 0, 1, 1, 40, 40, 1, 1, 1, 1));
        renderer->commands().writeDraw(green, 0, 2);
        renderer->commands().setMeshIndexMode();
    });
    EXPECT_FALSE(renderer->quadIndicesLoaded());
    // 6 indices of the quad and 6 of the mesh, two bytes each, uploaded for this frame only.
    EXPECT_EQ(elementUsage(), std::make_pair(GLint(GL_DYNAMIC_DRAW), GLint(12 * 2)));
    expectPixels(readBack(W, H), W, H, [](float x, float y) -> std::optional<Pixel> {
        const bool inQuad = x < 10 && y < 10;
        const bool inMesh = x > 40 && x < 60 && y > 40 && y < 60;
        return inQuad || inMesh ? Pixel { 0, 255, 0, 255 } : Pixel { 0, 0, 0, 0 };
    });

    // This has to follow the mesh frame: the index buffer then holds that frame's own list, and a
    // frame of quads alone must put the static one back.
    frame([&] {
        for (int i = 0; i < 5000; ++i) // two ranges: the static list is uploaded once
            quad(green, float(i % W), float(i / W), 1, 1, 1, 1);
    });
    EXPECT_TRUE(renderer->quadIndicesLoaded());
    // The size is that of the full static list, not of the 5,000 quads drawn.
    EXPECT_EQ(elementUsage(), std::make_pair(GLint(GL_STATIC_DRAW), GLint(OpenGLRenderer::quadIndexCount * 2)));
    expectPixels(readBack(W, H), W, H, [](float, float y) -> std::optional<Pixel> {
        return y < 50 ? Pixel { 0, 255, 0, 255 } : Pixel { 0, 0, 0, 0 };
    });
}

TEST_F(RenderCommandTest, MeshIndicesAreChecked)
{
    LogCapture capture;
    const std::vector<float> uvs { 0, 0, 1, 0, 1, 1 };
    const std::vector<float> vertices { 0, 0, 20, 0, 20, 20 };
    const float nan = std::nanf("");
    const float infinity = INFINITY;
    struct Case {
        const char* name;
        std::vector<float> indices;
    };
    // The mesh has three vertices, so only the whole numbers 0, 1 and 2 are allowed. Indices are
    // stored in 16 bits, where 70000 would wrap to 4464, so the check has to look at the float
    // itself. NaN needs care as well, since its comparisons with < and > are false.
    const Case cases[] = {
        { "negative", { 0, 1, -1 } },
        { "fraction", { 0, 1, 1.5f } },
        { "NaN", { 0, nan, 2 } },
        { "infinite", { 0, 1, infinity } },
        { "the vertex count", { 0, 1, 3 } },
        { "a vertex of another mesh", { 0, 1, 70000 } },
    };
    renderer->begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Noted before each push, so that a mesh refused at its last index can be seen to leave no
        // vertices or indices behind.
        const int32_t vertexPos = renderer->vertexPos();
        const int32_t indexPos = renderer->indexPos();
        EXPECT_FALSE(renderer->pushMesh(uvs, vertices, c.indices, false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1));
        EXPECT_EQ(renderer->vertexPos(), vertexPos) << "nothing written";
        EXPECT_EQ(renderer->indexPos(), indexPos);
        EXPECT_NE(capture.take().find("is not a vertex of the mesh"), std::string::npos);
    }
    // More vertices than an empty frame holds: skipped with a warning.
    const std::vector<float> huge(2 * 65530, 0.0f);
    EXPECT_FALSE(renderer->pushMesh(huge, huge, std::vector<float> { 0, 1, 2 }, false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1));
    EXPECT_NE(capture.take().find("does not fit into a frame"), std::string::npos);
    // The pairs of both lists make the mesh: a third uv is missing, so index 2 is refused.
    EXPECT_FALSE(renderer->pushMesh(std::vector<float> { 0, 0, 1, 0 }, vertices, std::vector<float> { 0, 1, 2 }, false,
        0, 0, 1, 1, 0, 0, 1, 1, 1, 1));
    // The same frame still accepts a valid mesh after all the refusals.
    EXPECT_TRUE(renderer->pushMesh(uvs, vertices, std::vector<float> { 0, 1, 2 }, false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1));
    renderer->finish();
}

TEST_F(RenderCommandTest, BindTargetZeroRecordsTheActiveTarget)
{
    RenderTarget active(*renderer->gl());
    RenderTarget other(*renderer->gl());
    other.resize(8, 8);
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    // The active target is set before the frame, so that the zero bind inside it has something to
    // resolve to.
    renderer->activeBuffer(int32_t(active.id()), 32, 32);
    frame([&] {
        RenderCommandBuffer& commands = renderer->commands();
        // Binding the 8 x 8 target first makes the zero bind do real work: were it ignored, the
        // red would land in the wrong target.
        commands.writeBindTarget(other.id(), 8, 8);
        commands.writeBindTarget(0, 0, 0); // the active target
        // The top half of the 32-pixel target: bottom edge at 16.
        commands.writeScissorOn(0, -16, 32, 16);
        // The quad covers all 32 rows, so the edge at y = 16 in the pixels comes from the scissor
        // alone.
        quad(red, 0, 0, 32, 32, 1, 1);
        commands.writeScissorOff();
    });
    EXPECT_EQ(renderer->boundTarget(), &active);
    expectPixels(readBack(32, 32), 32, 32, [](float, float y) -> std::optional<Pixel> {
        return y < 16 ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 0, 0 };
    });
    // Both targets are locals that end with the test, so the renderer is moved off the active one
    // while it still exists.
    renderer->activeBuffer(0, 0, 0);
    EXPECT_EQ(renderer->boundTarget(), nullptr);
}

TEST_F(RenderCommandTest, EmptyFrameClearsToTransparentBlack)
{
    const uint32_t red = addImage({ 255, 0, 0, 255 }, 1, 1);
    // Fills the canvas with red first; transparent pixels afterwards can then only come from the
    // empty frame having cleared them.
    frame([&] { quad(red, 0, 0, W, H, 1, 1); });
    frame([] {});
    expectPixels(readBack(W, H), W, H, [](float, float) -> std::optional<Pixel> { return Pixel { 0, 0, 0, 0 }; });
    EXPECT_EQ(renderer->commands().words()[0], 12u) << "the header, IndexMode, the empty range pair and Clear";
}

TEST_F(RenderCommandTest, ImageDrawsOnceItIsLoaded)
{
    const std::vector<uint8_t> red { 255, 0, 0, 255 };
    size_t length = 0;
    ImagePixelBlock png = encodePngToMemory(false, red.data(), 1, 1, length);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setEncodedData(png.get(), length));
    BitmapDataRecord& record = addBitmapData();
    record.setSource(0, int32_t(image->imageId()));
    // The record names its image by id while that image is still loading, so this frame must pass
    // over the quad without failing.
    frame([&] { quad(record.id(), 0, 0, 10, 10, 1, 1); });
    EXPECT_FALSE(record.texture()) << "no texture of an image still loading";
    EXPECT_EQ(RendererFixture::at(readBack(W, H), W, 5, 5), (Pixel { 0, 0, 0, 0 }));
    // No new source is set after this: the load event alone has to make the same quad draw in the
    // next frame.
    image->fireLoadEvent(true);
    frame([&] { quad(record.id(), 0, 0, 10, 10, 1, 1); });
    EXPECT_TRUE(record.texture());
    EXPECT_EQ(RendererFixture::at(readBack(W, H), W, 5, 5), (Pixel { 255, 0, 0, 255 }));
}

TEST(RendererWithoutGL, RecordsFramesAndRunsTheDeletions)
{
    // Declared before the renderer, because the first message checked is logged by its
    // constructor.
    LogCapture capture;
    DisplayListHolder holder;
    // The empty runtime gives no GL context. The holder is declared earlier and so outlives the
    // renderer that was given its address.
    OpenGLRenderer renderer(&holder, RenderingRuntime {});
    EXPECT_FALSE(renderer.gl());
    EXPECT_NE(capture.text().find("OpenGLRenderer::init: the GL context could not be made"), std::string::npos);
    FilterRecord& filter = FilterTable::create(nullptr);
    const uint32_t filterId = filter.id();
    holder.pendingDeletions().queueFilter(filterId);
    renderer.begin();
    renderer.pushQuad(false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
    renderer.commands().writeDraw(1, 0, 2);
    // With nothing to draw on, finish still has to run the queued deletions; otherwise records
    // would pile up for as long as there is no context.
    renderer.finish();
    EXPECT_FALSE(FilterTable::find(filterId));
    renderer.resize(10, 10);
    EXPECT_NE(capture.text().find("OpenGLRenderer::resize: gl context is null"), std::string::npos);
}

} // namespace
