// Display-list frames with effects on an offscreen Mesa context: per frame 50
// text fields whose text changes, 50 graphics drawn again, a 256 x 256
// container with a blur and a glow, and 20 lists clipped by scroll
// rectangles (under a rotated parent, so through the stencil). One iteration
// is one frame (begin, clear, the walk, finish, then glFinish). The raster
// variant times only the text and graphics rasters through the renderer's 2D
// context; the offscreen variant only the filtered container and the lists.
// DisplayListEffectsBench.html draws the same scene in a browser (2D canvases
// uploaded as WebGL textures, the filters as WebGL passes).
#include "bench/DisplayListBenchScreen.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int fieldCount = 50;
constexpr int graphicsCount = 50;
constexpr int listCount = 20;

class Scene {
public:
    Scene()
    {
        if (screen.ready())
            build();
    }
    ~Scene()
    {
        while (!screen.stage.children().empty())
            screen.stage.removeChild(*screen.stage.children().back());
        m_nodes.clear();
        for (uint32_t id : m_filters)
            FilterTable::deleteFilter(id);
        if (screen.renderer && screen.renderer->get2dContext())
            screen.renderer->get2dContext()->makeCurrent();
        clearFontCaches();
    }
    bool ready() const { return screen.renderer && screen.renderer->gl() && screen.renderer->get2dContext(); }

    // What changes every frame: new texts and graphics drawn again.
    void change(int64_t frame)
    {
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i]->setText("score " + std::to_string(frame * 131 + int64_t(i)));
        for (size_t i = 0; i < graphics.size(); ++i) {
            GraphicsNode& g = *graphics[i];
            g.clear();
            g.beginFill(uint32_t(0x203040 + frame * 97 + int64_t(i)) & 0xFFFFFF, 1);
            g.drawRoundRect(0, 0, 40, 24, 8, 8);
            g.drawCircle(20, 12, float(4 + frame % 8));
        }
    }
    void frame() { screen.frame(); }

    bench::DisplayListBenchScreen screen { screenWidth, screenHeight };
    std::vector<TextFieldNode*> fields;
    std::vector<GraphicsNode*> graphics;
    ContainerNode* filtered { nullptr };
    ContainerNode* lists { nullptr };

private:
    template <typename Node> Node& add(ContainerNode& parent, float x, float y)
    {
        auto node = std::make_unique<Node>();
        Node& added = *node;
        added.setX(x);
        added.setY(y);
        parent.addChildAt(added, int32_t(parent.children().size()));
        m_nodes.push_back(std::move(node));
        return added;
    }
    FilterRecord& filter(int32_t type, std::string_view names, std::vector<double> values)
    {
        FilterRecord& record = FilterTable::create(nullptr);
        m_filters.push_back(record.id());
        record.setFilterType(type);
        record.setFilterData("", "", names);
        record.setUniformValues(values);
        record.setPadding(8, 8, 8, 8);
        return record;
    }
    void build()
    {
        for (int i = 0; i < fieldCount; ++i) {
            auto& field = add<TextFieldNode>(screen.stage, float(i % 10 * 100), float(i / 10 * 30));
            field.setTextFieldWidth(96);
            field.setTextFieldHeight(24);
            field.setFontSize(16);
            field.setBackground(true);
            field.setBackgroundColor(0x101828);
            fields.push_back(&field);
        }
        for (int i = 0; i < graphicsCount; ++i)
            graphics.push_back(&add<GraphicsNode>(screen.stage, float(i % 10 * 100), float(160 + i / 10 * 30)));
        change(0);

        filtered = &add<ContainerNode>(screen.stage, 300, 320);
        for (int i = 0; i < 16; ++i) {
            auto& tile = add<GraphicsNode>(*filtered, float(i % 4 * 64), float(i / 4 * 64));
            tile.beginFill(0x40A0F0 + uint32_t(i), 1);
            tile.drawRect(4, 4, 56, 56);
        }
        const uint32_t ids[] = { filter(2, "blur ", { 2, 4, 0 }).id(),
            filter(3, "dist angle color alpha blurX blurY strength inner knockout hideObject ",
                { 1, 1, 1, 0, 4, 1, 0, 0, 1, 1, 1, 1, 4, 1, 4, 1, 1, 1, 0, 1, 1, 1, 0 })
                .id() };
        filtered->setFilters(ids);

        lists = &add<ContainerNode>(screen.stage, 640, 320);
        lists->setRotation(5);
        for (int i = 0; i < listCount; ++i) {
            auto& list = add<ContainerNode>(*lists, float(i % 5 * 70), float(i / 5 * 90));
            list.setScrollRect({ 0, float(i), 60, 80 });
            for (int row = 0; row < 6; ++row) {
                auto& item = add<GraphicsNode>(list, 0, float(row * 20));
                item.beginFill(0x808080 + uint32_t(row * 16), 1);
                item.drawRect(0, 0, 60, 18);
            }
        }
    }

    std::vector<std::unique_ptr<DisplayNode>> m_nodes;
    std::vector<uint32_t> m_filters;
};

void BM_DisplayListEffectsFrame(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state) {
        scene.change(++frame);
        scene.frame();
    }
}
BENCHMARK(BM_DisplayListEffectsFrame)->Unit(benchmark::kMillisecond);

// The 50 text and 50 graphics rasters of a frame, without the frame around them.
void BM_DisplayListEffectsRasters(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state) {
        scene.change(++frame);
        for (TextFieldNode* field : scene.fields) {
            field->prepareDraw();
            benchmark::DoNotOptimize(scene.screen.renderer->rasterText(*field));
        }
        for (GraphicsNode* g : scene.graphics)
            benchmark::DoNotOptimize(scene.screen.renderer->rasterGraphics(*g));
        scene.screen.renderer->get2dContext()->flush(false);
        scene.screen.renderer->gl()->finish();
    }
    state.SetItemsProcessed(state.iterations() * (fieldCount + graphicsCount));
}
BENCHMARK(BM_DisplayListEffectsRasters)->Unit(benchmark::kMillisecond);

// The blurred and glowing container and the clipped lists alone: their
// offscreen passes, stencil masks and composites.
void BM_DisplayListEffectsOffscreen(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    for (TextFieldNode* field : scene.fields)
        field->setVisible(false);
    for (GraphicsNode* g : scene.graphics)
        g->setVisible(false);
    scene.frame(); // the tiles' rasters, made once
    for (auto _ : state)
        scene.frame();
}
BENCHMARK(BM_DisplayListEffectsOffscreen)->Unit(benchmark::kMillisecond);

} // namespace
