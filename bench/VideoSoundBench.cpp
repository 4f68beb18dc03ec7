// CPU for each second of a 720p video played with its sound track against the
// same video without one: frames drawn at 25 a second into a 1280 x 720
// buffer, the sound decoded, resampled and mixed on an OpenAL loopback device
// (as fast as the machine goes, so the time is the work, not the waiting).
// The two clips are encoded once into a temporary folder.
#include "platform/audio/AudioDevice.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/AVPlayerViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace vorel;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int framesPerSecond = 25;
constexpr int32_t mixRate = 44100;

const std::filesystem::path& clip(bool withSound)
{
    static const test::TempDir folder;
    static const std::filesystem::path paths[2] = { folder.path() / "silent.mp4", folder.path() / "sound.mp4" };
    static const bool written = [] {
        for (bool sound : { false, true }) {
            test::TestVideoSpec spec {
                .seconds = 4, .framesPerSecond = framesPerSecond, .width = width, .height = height
            };
            spec.numbered = true;
            spec.toneHertz = sound ? 440 : 0;
            if (!test::writeTestVideo(paths[sound], spec))
                return false;
        }
        return true;
    }();
    return written ? paths[withSound] : paths[0];
}

void playVideo(benchmark::State& state)
{
    const bool withSound = state.range(0) != 0;
    const std::filesystem::path& path = clip(withSound); // encoded outside the timing
    auto device = LoopbackAudioDevice::open(mixRate);
    ALCcontext* context = device ? alcCreateContext(device->handle(), device->contextAttributes()) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    alcMakeContextCurrent(context);
    {
        ManualClock clock;
        RunLoop runLoop(clock);
        auto item = AVPlayerItem::createWithPath(path.string(), runLoop);
        runLoop.runUntil([&] { return item->status() != AVPlayerItem::Status::Unknown; }, 60);
        if (item->status() != AVPlayerItem::Status::ReadyToPlay || (withSound && !item->soundTrack())) {
            state.SkipWithError("the clip did not load");
        } else {
            AVPlayer player(item, runLoop);
            AVPlayerViewController controller;
            controller.setPlayer(&player);
            UIView window({ 0, 0, float(width), float(height) });
            controller.presentOver(window, false);
            std::vector<uint8_t> rgba(size_t(width) * height * 4);
            for (auto _ : state) {
                // One second of play from the start of the clip.
                player.seekToTime(0, 1000);
                player.play();
                for (int frame = 0; frame < framesPerSecond; ++frame) {
                    benchmark::DoNotOptimize(device->render(mixRate / framesPerSecond));
                    clock.advance(1.0 / framesPerSecond);
                    runLoop.runUntilIdle();
                    controller.drawPresentedFrame(rgba, width, height);
                }
                player.pause();
            }
            state.SetLabel(
                withSound ? "720p with sound, CPU per second played" : "720p without sound, CPU per second played");
        }
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

} // namespace

BENCHMARK(playVideo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
