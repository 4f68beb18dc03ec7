// Decoding a 1024 x 1024 image (one megapixel) through the runtime's image path
// and through stb_image called directly, for PNG and JPEG; the difference is the
// overhead of the image path (copy out of the library's block, checks).
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ImageEncoding.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

using namespace vorel;

namespace {

// At four bytes a pixel, one decoded image takes 4,194,304 bytes.
constexpr int side = 1024;

// The casts keep the low eight bits, so the ramps repeat every 256 pixels. At x = 300, y = 5 the
// pixel is 44, 5, 41 (300 ^ 5 is 297, less 256), and opaque.
std::vector<uint8_t> gradient()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = 255;
        }
    return pixels;
}

// stb_image_write hands over the file in pieces, in order, so each is appended to the string
// behind `context`.
void appendTo(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Both images are encoded on the first call, whichever is asked for, and kept for the whole run.
// Callers fetch the bytes before their timed loop, so encoding is not measured.
const std::string& encoded(bool jpeg)
{
    static const std::string png = [] {
        auto pixels = gradient();
        size_t length = 0;
        ImagePixelBlock block = encodePngToMemory(false, pixels.data(), side, side, length);
        return std::string(reinterpret_cast<const char*>(block.get()), length);
    }();
    static const std::string jpg = [] {
        auto pixels = gradient();
        std::string out;
        stbi_write_jpg_to_func(appendTo, &out, side, side, 4, pixels.data(), 90);
        return out;
    }();
    return jpeg ? jpg : png;
}

void imagePath(benchmark::State& state, bool jpeg)
{
    const std::string& bytes = encoded(jpeg);
    for (auto _ : state) {
        int32_t w = 0, h = 0;
        // The block goes out of scope in each iteration, so releasing it is timed, as
        // stbi_image_free is in directStb.
        ImagePixelBlock pixels = decodeImageData(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, GL_UNSIGNED_BYTE, 4, false, false);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void directStb(benchmark::State& state, bool jpeg)
{
    const std::string& bytes = encoded(jpeg);
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // The final 4 asks for four channels whatever the file holds, so the JPEG also comes out
        // as RGBA.
        stbi_uc* pixels = stbi_load_from_memory(
            reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

} // namespace

BENCHMARK_CAPTURE(imagePath, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(directStb, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(imagePath, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(directStb, jpeg, true)->Unit(benchmark::kMillisecond);
