// Small test videos encoded at test time with libavcodec (MPEG-4 part 2 in
// an MP4 container, with an AAC sound track when asked), so that no binary is
// kept in the repository.
#pragma once

#include <cstdint>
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
    // Grey frames whose brightness tells their number (numberedFrameOf).
    bool numbered { false };
    // A sound track: a sine of this pitch at half the full scale, in stereo
    // at soundSampleRate; 0: no sound track.
    double toneHertz { 0 };
    int soundSampleRate { 44100 };
};

// Writes the video to `path`: solid red frames for the first half of its
// time, solid blue frames for the second (or noise, or numbered grey frames).
// False when encoding failed.
bool writeTestVideo(const std::filesystem::path& path, const TestVideoSpec& spec = {});

// The number of the numbered frame whose pixel has `red` (of its RGB).
int numberedFrameOf(uint8_t red);

} // namespace vorel::test
