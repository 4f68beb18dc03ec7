// A script's video with its sound track in the started player, whose audio
// engine plays on an OpenAL loopback device: the tone comes out of the
// engine's output at the volume the script sets, the video's time is what
// has been heard, and the video falls silent while the game is paused (the
// window minimised) and plays on when it comes back.
#include "PlayerViewsContext.h"

#include "platform/audio/AudioDevice.h"
#include "platform/avfoundation/MPMusicPlayerController.h"
#include "tests/support/TestVideo.h"

#include <cmath>
#include <numbers>

namespace vorel::test {
namespace {

constexpr int32_t mixRate = 44100;
constexpr double toneHertz = 440;
constexpr double step = 0.05;
const double fullToneRms = 0.5 * 32767 / std::numbers::sqrt2;

// The strength of `hertz` in the left channel (Goertzel), as a sine's RMS.
double toneRms(const std::vector<int16_t>& samples, double hertz)
{
    const size_t frames = samples.size() / 2;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / mixRate);
    double previous = 0, beforePrevious = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double current = samples[i * 2] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return frames ? std::sqrt(power) * std::numbers::sqrt2 / double(frames) : 0;
}

class NativeVideoSoundTest : public PlayerViewsTest {
protected:
    std::shared_ptr<iOSRuntimeServices> makeServices() override
    {
        return std::make_shared<iOSRuntimeServices>(nullptr, [this] {
            std::unique_ptr<LoopbackAudioDevice> made = LoopbackAudioDevice::open(mixRate);
            device = made.get();
            return made;
        });
    }
    void SetUp() override
    {
        PlayerViewsTest::SetUp();
        EXPECT_EQ(nullptr, device) << "no audio engine before the game needs sound";
        const auto clip = paths->documents() / "tone.mp4";
        ASSERT_TRUE(writeTestVideo(clip, { .numbered = true, .toneHertz = toneHertz }));
        eval("var events = []; var video = new vorel_native.NativeVideo();"
             "video.addEventListener('canplay', function () { events.push('canplay'); });"
             "video.src = '"
            + clip.string() + "'; video.load();");
        ASSERT_TRUE(platform->runLoop().runUntil([&] { return evalNumber("events.length") > 0; }, 30));
        ASSERT_NE(nullptr, device) << "opening the video did not start the audio engine";
    }
    void TearDown() override
    {
        MPMusicPlayerController::applicationMusicPlayer().setVolume(1);
        PlayerViewsTest::TearDown();
    }
    // Mixes `seconds` of the engine's output while the host's run loop turns.
    std::vector<int16_t> play(double seconds)
    {
        std::vector<int16_t> all;
        for (double done = 0; done + 1e-9 < seconds; done += step) {
            const std::vector<int16_t> chunk = device->render(int32_t(std::lround(step * mixRate)));
            all.insert(all.end(), chunk.begin(), chunk.end());
            platform->clock.advance(step);
            platform->runLoop().runUntilIdle();
        }
        return all;
    }
    static std::vector<int16_t> after(const std::vector<int16_t>& samples, double seconds)
    {
        const size_t skip = std::min(samples.size(), size_t(seconds * mixRate) * 2);
        return std::vector<int16_t>(samples.begin() + std::ptrdiff_t(skip), samples.end());
    }

    LoopbackAudioDevice* device { nullptr };
};

TEST_F(NativeVideoSoundTest, TheSoundTrackPlaysOnTheEnginesOutputAtTheScriptsVolume)
{
    eval("video.play()");
    const std::vector<int16_t> full = after(play(0.5), 0.1);
    EXPECT_NEAR(fullToneRms, toneRms(full, toneHertz), fullToneRms * 0.1);
    EXPECT_NEAR(0.5, evalNumber("video.currentTime"), 1e-3) << "the time is what was heard";

    eval("video.volume = 0.5");
    const std::vector<int16_t> half = after(play(0.4), 0.1);
    EXPECT_NEAR(fullToneRms / 2, toneRms(half, toneHertz), fullToneRms * 0.05);
}

TEST_F(NativeVideoSoundTest, TheVideoPausesWithTheGame)
{
    eval("video.play()");
    play(0.3);
    // Minimising the window: the application enters the background and the player pauses.
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Background);
    player->pause();
    const std::vector<int16_t> paused = after(play(0.5), 0.01);
    EXPECT_LT(toneRms(paused, toneHertz), 5) << "silent while the game is paused";
    EXPECT_NEAR(0.3, evalNumber("video.currentTime"), 1e-3);

    player->resume();
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Active);
    const std::vector<int16_t> again = after(play(0.4), 0.1);
    EXPECT_NEAR(fullToneRms, toneRms(again, toneHertz), fullToneRms * 0.1);
    EXPECT_NEAR(0.7, evalNumber("video.currentTime"), 1e-3);
}

} // namespace
} // namespace vorel::test
