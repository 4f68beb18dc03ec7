// Decoding sound through the audio engine and through libsndfile directly:
// a WAV of exactly 1 MiB of PCM (the largest static record) loaded by the
// engine (decode task and OpenAL buffer), and an Ogg Vorbis file of about
// 5 MB read in the streaming thread's 0.1 s chunks through the engine's file
// converter. The differences are the engine's overhead.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFileReader.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/media/AudioEngine.h"
#include "rt2/media/AudioPlayer.h"
#include "rt2/resources/FileOperations.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <random>
#include <sndfile.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

using namespace vorel;

namespace {

std::string benchFile(const char* name, int format, int32_t channels, int64_t frames, bool noise)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
    std::vector<float> block(4096 * size_t(channels));
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min<int64_t>(4096, frames - done);
        for (int64_t i = 0; i < count * channels; ++i)
            block[size_t(i)] = 0.4f * std::sin(float(done + i / channels) * 0.05f) + (noise ? spread(random) : 0);
        sf_writef_float(file, block.data(), count);
        done += count;
    }
    sf_close(file);
    return path.string();
}

const std::string& wavFile()
{
    static const std::string path
        = benchFile("vorel-bench-1mib.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 524288, false);
    return path;
}

const std::string& oggFile()
{
    static const std::string path
        = benchFile("vorel-bench-5mb.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100 * 300, true);
    return path;
}

void sndfileWhole(benchmark::State& state, const std::string& path)
{
    // `path` is made once, before the timing.
    for (auto _ : state) {
        SF_INFO info {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        std::vector<int16_t> pcm(size_t(info.frames * info.channels));
        benchmark::DoNotOptimize(sf_readf_short(file, pcm.data(), info.frames));
        sf_close(file);
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(path)) + " bytes of file");
}

void BM_WavThroughEngine(benchmark::State& state)
{
    // The engine reads only inside the game's folders: the files' folder is the bundle here.
    setResourcePath(std::filesystem::temp_directory_path().string());
    NativeContext context(std::make_shared<RuntimeServices>());
    wavFile();
    for (auto _ : state) {
        state.PauseTiming();
        AudioEngine engine(context, LoopbackAudioDevice::open(), nullptr);
        std::unique_ptr<AudioPlayer> player = engine.createPlayer(nullptr);
        state.ResumeTiming();
        engine.load(wavFile(), player.get());
        engine.update(); // the decode task
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WavThroughEngine)->Unit(benchmark::kMillisecond);

void BM_WavThroughSndfile(benchmark::State& state)
{
    sndfileWhole(state, wavFile());
}
BENCHMARK(BM_WavThroughSndfile)->Unit(benchmark::kMillisecond);

void BM_OggThroughEngineChunks(benchmark::State& state)
{
    oggFile(); // made once, outside the timing
    for (auto _ : state) {
        long error = 0;
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(oggFile(), error);
        std::vector<int16_t> chunk(4410 * 2);
        while (reader->read(chunk.data(), 4410))
            benchmark::DoNotOptimize(chunk.data());
    }
}
BENCHMARK(BM_OggThroughEngineChunks)->Unit(benchmark::kMillisecond);

void BM_OggThroughSndfile(benchmark::State& state)
{
    sndfileWhole(state, oggFile());
}
BENCHMARK(BM_OggThroughSndfile)->Unit(benchmark::kMillisecond);

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One streamed player of the Ogg file on a loopback device: the mix is
// rendered 1024 frames at a time and the streaming thread refills behind it.
// The counter is the CPU time of everything but the rendering thread (the
// streaming thread, decoding and refilling) per second of sound.
void BM_StreamingThreadCpuPerSecond(benchmark::State& state)
{
    setResourcePath(std::filesystem::temp_directory_path().string());
    oggFile();
    NativeContext context(std::make_shared<RuntimeServices>());
    double streamCpu = 0;
    double soundSeconds = 0;
    for (auto _ : state) {
        std::unique_ptr<LoopbackAudioDevice> device = LoopbackAudioDevice::open();
        LoopbackAudioDevice& output = *device;
        AudioEngine engine(context, std::move(device), nullptr);
        std::unique_ptr<AudioPlayer> player = engine.createPlayer(nullptr);
        player->path = oggFile();
        player->cache = engine.load(player->path, player.get());
        engine.update(); // decode: the first three chunks
        player->play(false);
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double mainStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int step = 0; step < 44100 * 5 / 1024; ++step) {
            output.render(1024);
            for (ALint processed = 1; processed && !player->threadDone;) {
                alGetSourcei(player->source, AL_BUFFERS_PROCESSED, &processed);
                if (processed)
                    std::this_thread::yield();
            }
        }
        streamCpu += (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart)
            - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart);
        soundSeconds += 5;
    }
    state.counters["stream_cpu_ms_per_s"] = 1000 * streamCpu / soundSeconds;
}
BENCHMARK(BM_StreamingThreadCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
