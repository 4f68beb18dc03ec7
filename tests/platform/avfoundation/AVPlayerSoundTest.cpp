// The video's sound track on OpenAL: a clip with a 440 Hz tone and numbered
// frames plays on a loopback device, whose mixed samples are read back as they
// would reach the speakers. The run loop's clock and the mixing are both
// driven by hand: the sound advances only as far as samples are rendered.
#include "platform/audio/AudioDevice.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/AVPlayerViewController.h"
#include "platform/avfoundation/MPMusicPlayerController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"

#include <AL/al.h>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace vorel::test {
namespace {

constexpr int32_t mixRate = 44100;
constexpr double toneHertz = 440;
constexpr double step = 0.05; // seconds mixed between two turns of the run loop
// The tone's RMS at full volume: a sine at half the full scale.
const double fullToneRms = 0.5 * 32767 / std::numbers::sqrt2;

// The strength of `hertz` in the left channel of `samples` (Goertzel), as the
// RMS of a sine of that pitch.
double toneRms(const std::vector<int16_t>& samples, double hertz)
{
    const size_t frames = samples.size() / 2;
    if (frames == 0)
        return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / mixRate);
    double previous = 0, beforePrevious = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double current = samples[i * 2] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return std::sqrt(power) * std::numbers::sqrt2 / double(frames);
}

// The loudest sample after the first `skipFrames` frames.
int peak(const std::vector<int16_t>& samples, size_t skipFrames = 0)
{
    int peak = 0;
    for (size_t i = skipFrames * 2; i < samples.size(); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

// Silence as OpenAL Soft mixes it: its dither leaves a step of noise, and a
// source that stops fades out over a few milliseconds.
bool silent(const std::vector<int16_t>& samples)
{
    return peak(samples, mixRate / 100) <= 2;
}

class AVPlayerSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeTestVideo(m_dir.path() / "tone.mp4",
            { .seconds = 2, .framesPerSecond = 10, .numbered = true, .toneHertz = toneHertz }));
        m_device = LoopbackAudioDevice::open(mixRate);
        ASSERT_NE(nullptr, m_device) << "OpenAL Soft's loopback device is missing";
        m_context = alcCreateContext(m_device->handle(), m_device->contextAttributes());
        ASSERT_NE(nullptr, m_context);
        alcMakeContextCurrent(m_context);
        m_item = AVPlayerItem::createWithPath((m_dir.path() / "tone.mp4").string(), runLoop);
        ASSERT_TRUE(runLoop.runUntil([&] { return m_item->status() != AVPlayerItem::Status::Unknown; }, 30));
        ASSERT_EQ(AVPlayerItem::Status::ReadyToPlay, m_item->status()) << m_item->error();
        ASSERT_NE(nullptr, m_item->soundTrack());
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        MPMusicPlayerController::applicationMusicPlayer().setVolume(1);
        UIApplication::sharedApplication().reset();
        m_item.reset();
        alcMakeContextCurrent(nullptr);
        if (m_context)
            alcDestroyContext(m_context);
    }

    // Mixes `seconds` of output, turning the run loop (and its clock) as the host would.
    std::vector<int16_t> play(double seconds)
    {
        std::vector<int16_t> all;
        for (double done = 0; done + 1e-9 < seconds; done += step) {
            const std::vector<int16_t> chunk = m_device->render(int32_t(std::lround(step * mixRate)));
            all.insert(all.end(), chunk.begin(), chunk.end());
            clock.advance(step);
            runLoop.runUntilIdle();
        }
        return all;
    }

    TempDir m_dir;
    ManualClock clock { 100 };
    RunLoop runLoop { clock };
    std::unique_ptr<LoopbackAudioDevice> m_device;
    ALCcontext* m_context { nullptr };
    std::shared_ptr<AVPlayerItem> m_item;
};

TEST_F(AVPlayerSoundTest, TheToneReachesTheOutputAtTheSetVolume)
{
    struct Case {
        const char* name;
        float musicVolume;
        float playerVolume;
        bool muted;
        double expectedScale;
    } cases[] = {
        { "full", 1, 1, false, 1 },
        { "music player at half", 0.5f, 1, false, 0.5 },
        { "player at a quarter", 1, 0.25f, false, 0.25 },
        { "muted", 1, 1, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MPMusicPlayerController::applicationMusicPlayer().setVolume(c.musicVolume);
        AVPlayer player(m_item, runLoop);
        player.setVolume(c.playerVolume);
        player.setMuted(c.muted);
        player.play();
        const std::vector<int16_t> heard = play(0.6);
        // The first tenth of a second holds the encoder's lead-in.
        const std::vector<int16_t> steady(heard.begin() + mixRate / 10 * 2, heard.end());
        if (c.expectedScale == 0) {
            EXPECT_TRUE(silent(steady)) << peak(steady);
        } else {
            EXPECT_NEAR(fullToneRms * c.expectedScale, toneRms(steady, toneHertz), fullToneRms * c.expectedScale * 0.1);
            EXPECT_LT(toneRms(steady, 1000), fullToneRms * 0.02) << "the tone, not noise";
        }
        EXPECT_NEAR(0.6, player.currentTime(), 0.01);
    }
}

TEST_F(AVPlayerSoundTest, PicturesFollowTheSoundsClock)
{
    AVPlayer player(m_item, runLoop);
    AVPlayerViewController controller;
    controller.setPlayer(&player);
    UIView window({ 0, 0, 64, 48 });
    controller.presentOver(window, false);
    constexpr int width = 64, height = 48;
    std::vector<uint8_t> rgba(width * height * 4);
    const auto shownFrame = [&] {
        EXPECT_TRUE(controller.drawPresentedFrame(rgba, width, height));
        return numberedFrameOf(rgba[(size_t(height / 2) * width + width / 2) * 4]);
    };

    player.seekToTime(1.25, 1000);
    player.play();
    clock.advance(0.5);
    runLoop.runUntilIdle();
    EXPECT_DOUBLE_EQ(1.25, player.currentTime()) << "nothing was heard yet, so the pictures wait";
    EXPECT_EQ(12, shownFrame());

    play(0.3);
    EXPECT_NEAR(1.55, player.currentTime(), 1e-3) << "the time is what the output has played";
    EXPECT_EQ(15, shownFrame());

    player.seekToTime(0.4, 1000);
    const std::vector<int16_t> heard = play(0.2);
    EXPECT_NEAR(0.6, player.currentTime(), 1e-3);
    EXPECT_EQ(6, shownFrame());
    EXPECT_GT(toneRms(heard, toneHertz), fullToneRms * 0.8) << "the sound goes on from the seek";
}

TEST_F(AVPlayerSoundTest, TheEndSilencesTheSoundAndPlayingAgainStartsOver)
{
    AVPlayer player(m_item, runLoop);
    int ends = 0;
    NotificationCenter::defaultCenter().addObserver(
        this, AVPlayerItem::didPlayToEndTimeNotification, m_item.get(), [&](auto&&) { ++ends; });
    player.seekToTime(1.7, 1000);
    player.play();
    play(0.2);
    EXPECT_EQ(0, ends);
    play(0.2);
    EXPECT_EQ(1, ends);
    EXPECT_EQ(0, player.rate());
    EXPECT_DOUBLE_EQ(m_item->duration(), player.currentTime());
    EXPECT_TRUE(silent(play(0.3))) << "nothing sounds after the end";
    EXPECT_EQ(1, ends) << "the end is posted once";

    player.seekToTime(0, 1000);
    player.play();
    const std::vector<int16_t> again = play(0.5);
    EXPECT_GT(
        toneRms(std::vector<int16_t>(again.begin() + mixRate / 10 * 2, again.end()), toneHertz), fullToneRms * 0.9);
    EXPECT_NEAR(0.5, player.currentTime(), 1e-3);
}

TEST_F(AVPlayerSoundTest, PausingAndTheGamesPauseStopTheSound)
{
    AVPlayer player(m_item, runLoop);
    player.play();
    play(0.3);
    player.pause();
    const std::vector<int16_t> paused = play(0.2);
    EXPECT_TRUE(silent(paused)) << "paused by the script: " << peak(paused, mixRate / 100);
    EXPECT_NEAR(0.3, player.currentTime(), 1e-3);
    player.play();
    play(0.2);
    EXPECT_NEAR(0.5, player.currentTime(), 1e-3);

    // The game pauses as the audio engine does (its context suspended and no
    // longer current) when the window is minimised.
    alcSuspendContext(m_context);
    alcMakeContextCurrent(nullptr);
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Background);
    alcMakeContextCurrent(m_context);
    const std::vector<int16_t> pausedWithTheGame = play(0.3);
    EXPECT_TRUE(silent(pausedWithTheGame))
        << "the video pauses with the game: " << peak(pausedWithTheGame, mixRate / 100);
    EXPECT_EQ(0, player.rate());
    EXPECT_NEAR(0.5, player.currentTime(), 1e-3);

    alcProcessContext(m_context);
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Active);
    EXPECT_EQ(1, player.rate()) << "and plays on with it";
    const std::vector<int16_t> heard = play(0.3);
    EXPECT_GT(toneRms(heard, toneHertz), fullToneRms * 0.8);
    EXPECT_NEAR(0.8, player.currentTime(), 1e-3);
}

TEST_F(AVPlayerSoundTest, TheGamesOwnSoundsMixWithTheVideo)
{
    // A game sound on the same context: a 1 kHz tone at a quarter of the scale, looping.
    std::vector<int16_t> beep(mixRate);
    for (size_t i = 0; i < beep.size(); ++i)
        beep[i] = int16_t(0.25 * 32767 * std::sin(2 * std::numbers::pi * 1000 * double(i) / mixRate));
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, beep.data(), ALsizei(beep.size() * sizeof(int16_t)), mixRate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcePlay(source);

    AVPlayer player(m_item, runLoop);
    player.play();
    const std::vector<int16_t> heard = play(0.5);
    const std::vector<int16_t> steady(heard.begin() + mixRate / 10 * 2, heard.end());
    EXPECT_GT(toneRms(steady, toneHertz), fullToneRms * 0.9) << "the video";
    EXPECT_GT(toneRms(steady, 1000), 1000) << "the game's sound";

    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

} // namespace
} // namespace vorel::test
