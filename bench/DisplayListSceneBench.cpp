// "Display-list nodes per frame", the command stage: 10,000 bitmap nodes
// under 100 containers (half of them kept in y order) move and turn every
// frame. One iteration writes the frame's setX, setY and setRotation commands
// into a command buffer the way the script-side writer does and runs them
// through the executor, so its time is the command cost of one frame.
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

using namespace vorel;

namespace {

constexpr int containerCount = 100;
constexpr int nodesPerContainer = 100;
constexpr size_t bufferWords = 800000;

struct Scene {
    Scene()
    {
        holder.setStage(stage);
        bitmapData = holder.bitmapDataTable().create(nullptr);
        for (int c = 0; c < containerCount; ++c) {
            containers.push_back(std::make_unique<ContainerNode>());
            ContainerNode& container = *containers.back();
            stage.addChildAt(container, c);
            if (c % 2)
                container.setChildrenSortMode(1);
            for (int n = 0; n < nodesPerContainer; ++n) {
                bitmaps.push_back(std::make_unique<BitmapNode>());
                BitmapNode& bitmap = *bitmaps.back();
                bitmap.setRegion({ 0, 0, 32, 32, 0, 0, 32, 32, 256, 256, 0 });
                bitmap.setTexture(bitmapData);
                container.addChildAt(bitmap, n);
            }
        }
    }

    DisplayListHolder holder;
    ContainerNode stage;
    BitmapDataRefPtr bitmapData;
    std::vector<std::unique_ptr<ContainerNode>> containers;
    std::vector<std::unique_ptr<BitmapNode>> bitmaps;
};

void BM_CommandsPerFrame(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> words(bufferWords);
    uint32_t frame = 0;
    for (auto _ : state) {
        size_t at = 2;
        const float t = float(frame++) * 0.016f;
        for (size_t i = 0; i < scene.bitmaps.size(); ++i) {
            const uint32_t id = scene.bitmaps[i]->id();
            const float phase = t + float(i) * 0.01f;
            const uint32_t commands[9] = { 101, id, std::bit_cast<uint32_t>(400 + 300 * std::cos(phase)), 102, id,
                std::bit_cast<uint32_t>(300 + 200 * std::sin(phase * 1.3f)), 103, id,
                std::bit_cast<uint32_t>(std::fmod(phase * 90, 360.0f)) };
            std::copy(std::begin(commands), std::end(commands), words.begin() + at);
            at += 9;
        }
        words[0] = uint32_t(scene.bitmaps.size() * 3);
        words[1] = uint32_t(at);
        executeDisplayListCommands(scene.holder, words.data(), uint64_t(at) * 4);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = double(scene.bitmaps.size());
    state.counters["nodes/s"]
        = benchmark::Counter(double(scene.bitmaps.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandsPerFrame)->Unit(benchmark::kMillisecond);

} // namespace
