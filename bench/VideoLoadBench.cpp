// From load to "can play" for a 200 MB clip: the player item's probe (on a
// global queue, the outcome handed back to the run loop) against opening the
// file with libavformat directly. The probe reads the container's header and
// the first packets, never the whole file, so both stay in milliseconds.
// The clip is encoded once (noise at the finest quantiser) into the temporary
// folder and kept there for later runs.
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestVideo.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <filesystem>

using namespace vorel;

namespace {

const std::filesystem::path& bigClip()
{
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "vorel-bench-200mb.mp4";
        std::error_code error;
        if (std::filesystem::file_size(file, error) < 150'000'000 || error) {
            test::TestVideoSpec spec;
            spec.width = 1280;
            spec.height = 720;
            spec.framesPerSecond = 25;
            spec.seconds = 7; // about 200 MB at this size and quality
            spec.noise = true;
            if (!test::writeTestVideo(file, spec))
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
        }
        std::fprintf(
            stderr, "clip: %s, %ju bytes\n", file.c_str(), std::uintmax_t(std::filesystem::file_size(file, error)));
        return file;
    }();
    return path;
}

void playerItemToReady(benchmark::State& state)
{
    const std::filesystem::path& clip = bigClip(); // encoded outside the timing
    RunLoop runLoop;
    for (auto _ : state) {
        auto item = AVPlayerItem::createWithPath(clip.string(), runLoop);
        runLoop.runUntil([&] { return item->status() != AVPlayerItem::Status::Unknown; }, 60);
        if (item->status() != AVPlayerItem::Status::ReadyToPlay)
            state.SkipWithError("the clip did not load");
    }
}

void libavformatOpen(benchmark::State& state)
{
    const std::filesystem::path& clip = bigClip();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0)
            state.SkipWithError("the clip did not open");
        avformat_close_input(&format);
    }
}

} // namespace

BENCHMARK(playerItemToReady)->Unit(benchmark::kMillisecond);
BENCHMARK(libavformatOpen)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
