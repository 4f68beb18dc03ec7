// The video stand-in: probing files with FFmpeg (in its plug-in), the player's clock on a run
// loop driven by hand, the end notification, and frames drawn for the window.
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/AVPlayerViewController.h"
#include "platform/avfoundation/MediaFile.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace vorel::test {
namespace {

// Each test gets its own temporary folder with a fresh clip, and its own loop and clock. Time
// passes for a player only where a test calls clock.advance, so the expected times can be exact.
class AVPlayerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a clip that
    // was not written.
    void SetUp() override { ASSERT_TRUE(writeTestVideo(videoPath())); }

    std::filesystem::path videoPath() const { return m_dir.path() / "clip.mp4"; }
    // Probes `path` and waits until the item has a status (the probe runs on another thread).
    std::shared_ptr<AVPlayerItem> loadedItem(const std::filesystem::path& path)
    {
        auto item = AVPlayerItem::createWithPath(path.string(), runLoop);
        // A wait that times out is recorded but the item is still returned, so callers that need a
        // playable item assert its status themselves.
        EXPECT_TRUE(runLoop.runUntil([&] { return item->status() != AVPlayerItem::Status::Unknown; }, 30));
        return item;
    }
    std::filesystem::path truncatedCopy(size_t keep)
    {
        std::ifstream in(videoPath(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // The smaller of the two sizes is taken because resize would otherwise pad the copy with
        // zero bytes when `keep` is larger than the file.
        bytes.resize(std::min(bytes.size(), keep));
        const auto path = m_dir.path() / "truncated.mp4";
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on disk before the path is handed to a probe.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    TempDir m_dir;
    ManualClock clock { 100 };
    RunLoop runLoop { clock };
};

TEST_F(AVPlayerTest, ItemIsReadyWithTheContainersDuration)
{
    auto item = loadedItem(videoPath());
    ASSERT_EQ(AVPlayerItem::Status::ReadyToPlay, item->status()) << item->error();
    EXPECT_NEAR(2.0, item->duration(), 0.05);
    ASSERT_NE(nullptr, item->file());
    EXPECT_EQ(64, item->file()->width());
    // Opened by FFmpeg in its plug-in.
    EXPECT_TRUE(isMapped(mappedLibraries(), "vorel_platform_ffmpeg.so"));
}

TEST_F(AVPlayerTest, FilesThatCannotBePlayedFail)
{
    struct Case {
        const char* name;
        std::filesystem::path path;
    } cases[] = {
        { "missing", m_dir.path() / "none.mp4" },
        { "directory", m_dir.path() },
        { "truncated", truncatedCopy(std::filesystem::file_size(videoPath()) / 2) },
        { "not a video",
            [&] {
                // This lambda is called while the table is being built, so the text file exists
                // before the loop below probes it.
                const auto path = m_dir.path() / "text.mp4";
                std::ofstream(path) << "hello";
                return path;
            }() },
        { "empty path", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int told = 0;
        auto item = AVPlayerItem::createWithPath(c.path.string(), runLoop);
        // The observer is added before the loop is run. The wait below is on this counter and not
        // on the status, so it also proves that the observer was told of the failure.
        item->addStatusObserver(this, [&](AVPlayerItem::Status) { ++told; });
        ASSERT_TRUE(runLoop.runUntil([&] { return told > 0; }, 30));
        EXPECT_EQ(AVPlayerItem::Status::Failed, item->status());
        EXPECT_FALSE(item->error().empty());
        EXPECT_EQ(1, told);
    }
}

TEST_F(AVPlayerTest, ItemDroppedDuringItsProbeIsNeverTold)
{
    bool told = false;
    {
        // The inner scope drops the test's only reference before the loop has run once, so the
        // probe's result comes back to an item nobody holds.
        auto item = AVPlayerItem::createWithPath(videoPath().string(), runLoop);
        item->addStatusObserver(this, [&](AVPlayerItem::Status) { told = true; });
    }
    auto other = loadedItem(videoPath()); // the first probe's result has come back by now
    // Runs whatever the first probe may still have queued, so that a late call would be seen by
    // the check below.
    runLoop.runUntilIdle();
    EXPECT_FALSE(told);
}

TEST_F(AVPlayerTest, TimeRunsOnTheLoopsClockAndTheEndIsPostedAtTheDuration)
{
    auto item = loadedItem(videoPath());
    const double duration = item->duration();
    AVPlayer player(item, runLoop);
    int ends = 0;
    // Passing the item as the object limits the observer to that item's notifications.
    NotificationCenter::defaultCenter().addObserver(
        this, AVPlayerItem::didPlayToEndTimeNotification, item.get(), [&](auto&&) { ++ends; });

    clock.advance(5);
    EXPECT_EQ(0, player.currentTime()) << "a paused player keeps its time";
    player.play();
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(0.5, player.currentTime());
    player.pause();
    clock.advance(3);
    EXPECT_DOUBLE_EQ(0.5, player.currentTime());
    runLoop.runUntilIdle();
    EXPECT_EQ(0, ends);

    player.play();
    // The player stands at 0.5, so this step takes it to 0.01 s before the end. The next step of
    // 0.02 s passes the end by 0.01 s, yet the time must read exactly the duration.
    clock.advance(duration - 0.5 - 0.01);
    runLoop.runUntilIdle();
    EXPECT_EQ(0, ends) << "not yet at the end";
    clock.advance(0.02);
    runLoop.runUntilIdle();
    EXPECT_EQ(1, ends);
    EXPECT_EQ(0, player.rate());
    EXPECT_DOUBLE_EQ(duration, player.currentTime());
    clock.advance(10);
    runLoop.runUntilIdle();
    EXPECT_EQ(1, ends) << "the end is posted once";

    // The second argument is the number of units in a second, so 1000 makes the seek count in
    // milliseconds.
    player.seekToTime(0, 1000);
    player.play();
    clock.advance(1);
    EXPECT_DOUBLE_EQ(1, player.currentTime()) << "a seek to 0 plays again";
    // The default centre outlives the test, while the observer refers to the local counter, so it
    // has to be taken off here.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AVPlayerTest, PlayingBeforeTheItemIsReadyStartsWhenItIs)
{
    auto item = AVPlayerItem::createWithPath(videoPath().string(), runLoop);
    AVPlayer player(item, runLoop);
    player.play();
    // The loop is not run here, so the probe's result cannot have been delivered and the item
    // still has no status.
    clock.advance(1);
    EXPECT_EQ(0, player.currentTime()) << "nothing plays while the file is probed";
    ASSERT_TRUE(runLoop.runUntil([&] { return item->status() != AVPlayerItem::Status::Unknown; }, 30));
    clock.advance(0.25);
    // Time counts from the moment the item became ready. The second spent waiting is not made up,
    // or this would read 1.25.
    EXPECT_DOUBLE_EQ(0.25, player.currentTime());
}

TEST_F(AVPlayerTest, SeekClampsToTheItemInMilliseconds)
{
    auto item = loadedItem(videoPath());
    AVPlayer player(item, runLoop);
    struct {
        // At 1000 units a second 1.23456 s is 1234.56 units, rounded to 1235, and 0.0004 s is 0.4
        // units, rounded to 0. Targets outside the item are moved to its nearer end.
        double to, expected;
    } cases[] = { { 1.23456, 1.235 }, { -3, 0 }, { 100, item->duration() }, { 0.0004, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        player.seekToTime(c.to, 1000);
        EXPECT_NEAR(c.expected, player.currentTime(), 1e-9);
    }
    // The last case left the player at 0, which is the time that has to survive this seek.
    player.seekToTime(std::nan(""), 1000);
    EXPECT_NEAR(0, player.currentTime(), 1e-9) << "NaN leaves the time alone";
}

TEST_F(AVPlayerTest, ReplacingTheItemStartsItAtZero)
{
    auto first = loadedItem(videoPath());
    AVPlayer player(first, runLoop);
    player.play();
    // Moves the first item to 1 s, so that a time carried over to the second item would show.
    clock.advance(1);
    auto second = loadedItem(videoPath());
    player.replaceCurrentItemWithPlayerItem(second);
    EXPECT_EQ(second.get(), player.currentItem());
    EXPECT_EQ(0, player.currentTime());
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(0.5, player.currentTime()) << "the rate is kept";
}

TEST_F(AVPlayerTest, PresentedControllerDrawsTheFrameAtThePlayersTime)
{
    auto item = loadedItem(videoPath());
    AVPlayer player(item, runLoop);
    AVPlayerViewController controller;
    controller.setPlayer(&player);
    UIView window({ 0, 0, 100, 50 });
    constexpr int width = 80, height = 60;
    std::vector<uint8_t> rgba(width * height * 4);
    EXPECT_FALSE(controller.drawPresentedFrame(rgba, width, height)) << "nothing to draw before it is presented";

    controller.presentOver(window, true);
    EXPECT_EQ(&controller, AVPlayerViewController::presentedOver(window));
    // Four bytes a pixel, row by row from the top left: the centre (40, 30) starts at byte (30 *
    // 80 + 40) * 4 = 9760.
    const auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; };
    struct {
        double time;
        // The clip is red early and blue late. The last case goes back from 1.6 to 0.1, so a
        // drawer that can only decode forwards would fail it.
        bool red;
    } cases[] = { { 0.2, true }, { 1.6, false }, { 0.1, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        player.seekToTime(c.time, 1000);
        ASSERT_TRUE(controller.drawPresentedFrame(rgba, width, height));
        const uint8_t* centre = pixel(width / 2, height / 2);
        // Byte 0 is red and byte 2 is blue. Wide bounds are used because encoding and colour
        // conversion do not keep exact values.
        EXPECT_GT(c.red ? centre[0] : centre[2], 200);
        EXPECT_LT(c.red ? centre[2] : centre[0], 60);
        // 64 x 48 fitted into 80 x 60 fills it; the aspect is kept.
        EXPECT_EQ(255, pixel(0, 0)[3]);
    }
    // 16 bytes hold 4 pixels, where 80 x 60 needs 19200 bytes.
    EXPECT_FALSE(controller.drawPresentedFrame(std::span<uint8_t>(rgba.data(), 16), width, height))
        << "a buffer too small for the size draws nothing";

    // The player has to be running first, or the rate of 0 after the dismissal would prove
    // nothing.
    player.play();
    controller.dismiss(true);
    EXPECT_EQ(nullptr, AVPlayerViewController::presentedOver(window));
    EXPECT_EQ(0, player.rate()) << "closing the player stops the video";
}

TEST_F(AVPlayerTest, FramesThatCannotBeDecodedFailToPlayToTheEnd)
{
    // The index first and the frames cut off: the file opens, nothing decodes.
    const auto indexed = m_dir.path() / "indexed.mp4";
    ASSERT_TRUE(writeTestVideo(indexed, { .indexFirst = true }));
    std::ifstream in(indexed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::shared_ptr<AVPlayerItem> item;
    // Grows the kept part by 64 bytes a round until the file opens. This finds a cut just behind
    // the index without the test having to know how long the index is.
    for (size_t keep = 64; keep < bytes.size(); keep += 64) {
        const auto cut = m_dir.path() / "cut.mp4";
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
        item = loadedItem(cut);
        if (item->status() == AVPlayerItem::Status::ReadyToPlay)
            break;
    }
    // If no cut opened, the item is the last failed one and the test stops here.
    ASSERT_EQ(AVPlayerItem::Status::ReadyToPlay, item->status());
    AVPlayer player(item, runLoop);
    AVPlayerViewController controller;
    controller.setPlayer(&player);
    UIView window({ 0, 0, 40, 30 });
    controller.presentOver(window, false);
    int failures = 0;
    NotificationCenter::defaultCenter().addObserver(
        this, AVPlayerItem::failedToPlayToEndTimeNotification, item.get(), [&](auto&&) { ++failures; });
    std::vector<uint8_t> rgba(40 * 30 * 4);
    EXPECT_FALSE(controller.drawPresentedFrame(rgba, 40, 30));
    // The second draw fails like the first but must not post again. The loop is not run in
    // between, so the notification has to come from within the drawing call.
    EXPECT_FALSE(controller.drawPresentedFrame(rgba, 40, 30));
    EXPECT_EQ(1, failures) << "posted once";
    NotificationCenter::defaultCenter().removeObserver(this);
}

} // namespace
} // namespace vorel::test
