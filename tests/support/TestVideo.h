// Small test videos encoded at test time with libavcodec (MPEG-4 part 2 in
// an MP4 container), so that no binary is kept in the repository.
#pragma once

#include <filesystem>

namespace vorel::test {

struct TestVideoSpec {
    double seconds { 2 };
    int framesPerSecond { 10 };
    int width { 64 };
    int height { 48 };
    // Noise instead of solid colours, encoded at high quality: big files.
    bool noise { false };
    // The index ahead of the frames ("faststart"): a cut file still opens.
    bool indexFirst { false };
};

// Writes the video to `path`: solid red frames for the first half of its
// time, solid blue frames for the second (or noise). False when encoding failed.
bool writeTestVideo(const std::filesystem::path& path, const TestVideoSpec& spec = {});

} // namespace vorel::test
