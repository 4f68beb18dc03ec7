// The audio-file converter: every format the engine is asked to read decodes
// to 16-bit PCM with the file's rate and channels, and seeking lands on the
// frame asked for.
#include "platform/audio/AudioFileReader.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace vorel::test {
namespace {

// Widening to 32 bits leaves room for the magnitude of -32768, which int16_t cannot hold. No
// samples give 0.
int32_t peak(const std::vector<int16_t>& samples)
{
    int32_t result = 0;
    for (int16_t sample : samples)
        result = std::max(result, std::abs(int32_t(sample)));
    return result;
}

TEST(AudioFileReader, DecodesEveryFormatToPcm)
{
    TempDir dir;
    struct Case {
        const char* name;
        int format; // 0: AAC through FFmpeg
        int32_t channels;
        int32_t sampleRate;
        // Zero demands the exact length. For tone.mp3, 22050 frames with a slack of 2304 accept
        // 19746 to 24354.
        int64_t slack; // frames the encoder may add or drop at the ends
    } cases[] = {
        { "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0 },
        { "tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 22050, 0 },
        { "tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, 16000, 0 },
        { "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 0 },
        { "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 0 },
        { "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 2304 },
        { "tone.m4a", 0, 2, 44100, 2048 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        ToneSpec tone;
        tone.sampleRate = c.sampleRate;
        tone.channels = c.channels;
        tone.frames = c.sampleRate / 2;
        ASSERT_TRUE(c.format ? writeToneFile(path, c.format, tone) : writeM4a(path, tone));

        // Starts at a value other than 0, so the 0 expected below must have been written by
        // open().
        long error = -1;
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path, error);
        ASSERT_TRUE(reader);
        EXPECT_EQ(0, error);
        EXPECT_EQ(c.sampleRate, reader->fileDataFormat().sampleRate);
        EXPECT_EQ(c.channels, reader->fileDataFormat().channels);
        EXPECT_NEAR(double(tone.frames), double(reader->lengthFrames()), double(c.slack));

        std::vector<int16_t> samples(size_t(tone.frames + 8192) * size_t(c.channels));
        int64_t total = 0;
        // Reads count frames while the buffer counts samples, hence the factor: in stereo, 1000
        // frames fill 2000 values. A read of 0 frames ends the loop.
        while (const int64_t got = reader->read(samples.data() + total * c.channels, 1000)) {
            total += got;
            ASSERT_LE(total, tone.frames + 8000);
        }
        EXPECT_NEAR(double(tone.frames), double(total), double(c.slack));
        samples.resize(size_t(total * c.channels));
        // Accepts peaks from about 13107 to 19660, so samples decoded at half or twice the right
        // scale fail.
        EXPECT_NEAR(0.5 * 32767, peak(samples), 0.1 * 32767) << "a half-scale tone";
    }
}

// Two readers share one file: the first decodes it from the start as the reference, the second
// only jumps about in it.
TEST(AudioFileReader, SeekLandsOnTheFrameAskedFor)
{
    TempDir dir;
    ToneSpec tone;
    tone.frames = 44100;
    for (const char* name : { "seek.wav", "seek.m4a" }) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        const bool aac = std::string(name).ends_with(".m4a");
        ASSERT_TRUE(aac ? writeM4a(path, tone) : writeWav(path, tone));
        long error = 0;
        auto whole = AudioFileReader::open(path, error);
        auto seeking = AudioFileReader::open(path, error);
        ASSERT_TRUE(whole && seeking);
        std::vector<int16_t> all(size_t(tone.frames + 4096));
        const int64_t total = whole->read(all.data(), int64_t(all.size()));
        ASSERT_GT(total, 30000);

        // The second target lies behind the first read's end at 22306, so seeking backwards is
        // covered too. None is a multiple of 1024, the usual AAC frame length, so landing on a
        // packet's start is not enough.
        for (int64_t at : { int64_t(22050), int64_t(1000), int64_t(30001) }) {
            SCOPED_TRACE(at);
            ASSERT_TRUE(seeking->seek(at));
            std::vector<int16_t> part(256);
            ASSERT_EQ(256, seeking->read(part.data(), 256));
            // WAV samples must be identical. AAC may differ by 64, still tight enough to notice a
            // slip of one frame: near its zero crossings this tone changes by about 1000 per
            // frame, and 256 frames span more than two periods.
            for (size_t i = 0; i < part.size(); ++i)
                ASSERT_NEAR(all[size_t(at) + i], part[i], aac ? 64 : 0) << "sample " << i;
        }
    }
}

TEST(AudioFileReader, ReportsFilesItCannotRead)
{
    TempDir dir;
    writeFile(dir.path() / "text.wav", "not a sound at all");
    for (const std::string& path : { (dir.path() / "missing.wav").string(), (dir.path() / "text.wav").string() }) {
        SCOPED_TRACE(path);
        // Starts at 0, so a non-zero value shows that open() reported the failure. The second file
        // exists and is named .wav, so its content has to be what is refused.
        long error = 0;
        EXPECT_FALSE(AudioFileReader::open(path, error));
        EXPECT_NE(0, error);
    }
}

} // namespace
} // namespace vorel::test
