// vorel_native.NativeVideo on the real player's views: a 2-second clip the
// test encodes, loaded, presented, played to its end or closed, with the
// run loop's clock moved by hand.
#include "CollectGarbage.h"
#include "PlayerViewsContext.h"

#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/AVPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/iOS/NativeVideo.h"
#include "rt2/iOS/NativeVideoBinding.h"
#include "rt2/iOS/VideoView.h"
#include "rt2/iOS/VideoViewHolder.h"
#include "tests/support/TestVideo.h"

#include <filesystem>
#include <fstream>

namespace vorel::test {
namespace {

// Each test starts with a clip on disk and a script that has `events`, `recorder` and `makeVideo`.
// The tests drive the video through eval, wait for the file's probe with waitForEvents() and move
// time with advance(). Reading the log also empties it, so each check sees just the events since
// the last one.
class NativeVideoTest : public PlayerViewsTest {
protected:
    void SetUp() override
    {
        // The base goes first: `paths` and the script context are used right below.
        PlayerViewsTest::SetUp();
        clip = paths->documents() / "clip.mp4";
        ASSERT_TRUE(writeTestVideo(clip));
        // The listeners are made outside makeVideo: a listener closing over
        // its video would keep it (listed functions are protected).
        eval("var events = [];"
             "function recorder(type) { return function () { events.push(type); }; }"
             "function makeVideo(src) {"
             "  var v = new vorel_native.NativeVideo();"
             "  ['canplay', 'ended', 'error', 'waiting'].forEach(function (type) {"
             "    v.addEventListener(type, recorder(type));"
             "  });"
             "  v.src = src;"
             "  return v;"
             "}");
    }
    // splice(0) takes every entry out of the array as it reads it. Two events come out as
    // "canplay|extra", an empty log as "".
    std::string takeEvents() { return evalString("events.splice(0).join('|')"); }
    // Nothing is escaped, so the path must hold no quote or backslash.
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
    // Runs the platform's run loop until the script has seen an event (the
    // file is probed on another thread).
    std::string waitForEvents()
    {
        // EXPECT rather than ASSERT, as this method returns a value. When the limit of 30 runs out
        // it gives "", so the caller's own comparison fails too.
        EXPECT_TRUE(platform->runLoop().runUntil([&] { return evalNumber("events.length") > 0; }, 30));
        return takeEvents();
    }
    void advance(double seconds)
    {
        // The clock moves first, so the run loop then finds the work that has become due. The time
        // passes in one jump, not in small steps.
        platform->clock.advance(seconds);
        platform->runLoop().runUntilIdle();
    }
    // Null when no player is on screen, which is how the tests see that a video was closed,
    // refused or freed.
    AVPlayerViewController* presented() { return AVPlayerViewController::presentedOver(*rootView().rootAncestor()); }
    // A playing video with a listener for every event, held by the script as
    // `video`; gives how many views the root view has while it plays.
    size_t playVideoWithListeners()
    {
        // waitForEvents() empties the log, so the caller starts with no events. The count that is
        // returned includes the player's own view: once the video is gone the root view must have
        // one less.
        eval("var video = makeVideo(" + quoted(clip) + "); video.load();");
        EXPECT_EQ("canplay", waitForEvents());
        eval("video.play()");
        EXPECT_NE(nullptr, presented());
        return rootView().subviews().size();
    }

    std::filesystem::path clip;
};

TEST_F(NativeVideoTest, PlayBeforeCanPlayDoesNothingAndAfterItPresents)
{
    eval("var video = makeVideo(" + quoted(clip) + "); video.load(); video.play();");
    EXPECT_EQ(nullptr, presented()) << "play() before canplay does nothing";
    EXPECT_EQ("canplay", waitForEvents());
    EXPECT_NEAR(2.0, evalNumber("video.duration"), 0.05);
    EXPECT_EQ(0, evalNumber("video.currentTime"));
    // Had the early play() been remembered until canplay, this second would show as a currentTime
    // of 1.
    advance(1);
    EXPECT_EQ(0, evalNumber("video.currentTime")) << "the early play() did not start it";

    eval("video.play()");
    AVPlayerViewController* controller = presented();
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(UIModalPresentationStyle::FullScreen, controller->modalPresentationStyle());
    EXPECT_TRUE(controller->showsPlaybackControls());
    EXPECT_FALSE(controller->updatesNowPlayingInfoCenter());
    advance(0.5);
    EXPECT_NEAR(0.5, evalNumber("video.currentTime"), 1e-6);
    eval("video.pause()");
    // A paused video ignores the clock: 0.5 s played and 1 s paused still read 0.5.
    advance(1);
    EXPECT_NEAR(0.5, evalNumber("video.currentTime"), 1e-6);
    eval("video.currentTime = 1.25");
    EXPECT_NEAR(1.25, evalNumber("video.currentTime"), 1e-6);
    eval("video.currentTime = NaN");
    EXPECT_EQ(0, evalNumber("video.currentTime")) << "NaN seeks to 0";
}

TEST_F(NativeVideoTest, NaturalEndSendsEndedAndTheNextPlayStartsAtZero)
{
    // The clip lasts about 2 s: at 1.5 s there must be no event yet, and at 2.5 s the end has
    // passed.
    eval("var video = makeVideo(" + quoted(clip) + "); video.load();");
    ASSERT_EQ("canplay", waitForEvents());
    eval("video.play()");
    advance(1.5);
    EXPECT_EQ("", takeEvents());
    advance(1);
    EXPECT_EQ("ended", takeEvents());
    // Compared with the reported duration, not with 2.0, since the encoded length may differ a
    // little. The time stops there although the clock went on to 2.5.
    EXPECT_NEAR(evalNumber("video.duration"), evalNumber("video.currentTime"), 1e-6);

    ASSERT_NE(nullptr, presented());
    presented()->dismiss(true);
    EXPECT_EQ("", takeEvents()) << "closing after the end is no second end";

    eval("video.play()");
    // Without the rewind the time would still stand at the clip's end.
    EXPECT_EQ(0, evalNumber("video.currentTime"));
    advance(0.5);
    EXPECT_NEAR(0.5, evalNumber("video.currentTime"), 1e-6);
}

TEST_F(NativeVideoTest, ClosingThePlayerCountsAsTheEnd)
{
    eval("var video = makeVideo(" + quoted(clip) + "); video.load();");
    ASSERT_EQ("canplay", waitForEvents());
    eval("video.play()");
    advance(0.5);
    ASSERT_NE(nullptr, presented());
    // Closed at 0.5 s of 2, so this "ended" can come only from the closing, not from the clip
    // running out.
    presented()->dismiss(true);
    EXPECT_EQ("ended", takeEvents());
    EXPECT_EQ(nullptr, presented());
    // Five seconds are more than the rest of the clip, so a player still running unseen would
    // reach its end here.
    advance(5);
    EXPECT_EQ("", takeEvents()) << "the closed player does not play on to a second end";

    eval("video.play()");
    EXPECT_EQ(0, evalNumber("video.currentTime")) << "the next play starts again";
    ASSERT_NE(nullptr, presented());
    presented()->dismiss(true);
    EXPECT_EQ("ended", takeEvents());
}

TEST_F(NativeVideoTest, ASecondLoadMovesTheObservationsToTheNewItem)
{
    eval("var video = makeVideo(" + quoted(clip) + "); video.load();");
    ASSERT_EQ("canplay", waitForEvents());
    // The script object is unwrapped to reach the player item, which the script cannot name. The
    // cast relies on `video` having been made by NativeVideo's constructor.
    auto* video = static_cast<NativeVideo*>(coreObjectOf(JSValueToObject(ctx(), eval("video"), nullptr)));
    ASSERT_NE(nullptr, video);
    // Kept as a bare address: it is just handed to post() as the sender below and never read
    // through, so the item itself may be gone by then.
    const void* firstItem = video->videoView().holder().item();
    const auto second = paths->documents() / "second.mp4";
    ASSERT_TRUE(writeTestVideo(second, { 1, 10, 32, 24 }));
    eval("video.src = " + quoted(second) + "; video.load();");
    EXPECT_EQ("canplay", waitForEvents());
    EXPECT_NEAR(1.0, evalNumber("video.duration"), 0.05);
    // Both notifications are posted by hand in the old item's name. An observation left on it
    // would put an event in the log.
    NotificationCenter::defaultCenter().post(AVPlayerItem::didPlayToEndTimeNotification, firstItem);
    NotificationCenter::defaultCenter().post(AVPlayerItem::failedToPlayToEndTimeNotification, firstItem);
    EXPECT_EQ("", takeEvents()) << "the old item is no longer heard";
    eval("video.play()");
    // The duration may be up to 0.05 off 1.0, so 1.05 reaches the end even of the longest length
    // accepted above.
    advance(1.05);
    EXPECT_EQ("ended", takeEvents()) << "the new item's end";
}

TEST_F(NativeVideoTest, FilesThatCannotPlayReportError)
{
    std::ifstream in(clip, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto truncated = paths->documents() / "truncated.mp4";
    // The temporary stream closes at the end of the statement, so the half file is complete on
    // disk before it is loaded.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto outside = dir.path() / "outside.mp4";
    // A copy of the good clip: when it is refused, the reason is its place and not its content.
    std::filesystem::copy_file(clip, outside);
    const auto escaping = paths->documents() / ".." / ".." / "outside.mp4";

    struct Case {
        const char* name;
        std::string src;
    } cases[] = {
        { "truncated", truncated.string() },
        { "missing", (paths->documents() / "none.mp4").string() },
        { "outside the game's folders", outside.string() },
        { "escaping through ..", escaping.string() },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn replaces `video` but keeps the one `events` array, which waitForEvents()
        // leaves empty for the next case.
        eval("var video = makeVideo('" + c.src + "'); video.load();");
        EXPECT_EQ("error", waitForEvents());
        eval("video.play()");
        EXPECT_EQ(nullptr, presented()) << "a video that failed never plays";
    }
}

TEST_F(NativeVideoTest, WidthAndHeightNeverMoveThePlayer)
{
    // The numbers become integers by dropping the fraction, so 10.7 reads back as 10, and a
    // negative height is kept as it is. Neither may show in the frames checked below.
    eval("var video = makeVideo(" + quoted(clip) + "); video.load(); video.width = 10.7; video.height = -3;");
    EXPECT_EQ("10,-3", evalString("video.width + ',' + video.height"));
    ASSERT_EQ("canplay", waitForEvents());
    eval("video.play()");
    UIView& window = *rootView().rootAncestor();
    AVPlayerViewController* controller = presented();
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(rootView().bounds(), controller->view().frame());
    EXPECT_EQ(&rootView(), controller->view().superview()) << "the player's view sits in the root view";
    // Subviews are drawn from front() to back(), so the first lies behind the others and the last,
    // checked next, is on top.
    EXPECT_EQ(&controller->view(), rootView().subviews().front()) << "behind the game";
    EXPECT_EQ(window.bounds(), window.subviews().back()->frame()) << "presented over the whole window";
}

TEST_F(NativeVideoTest, ListenersAndVolume)
{
    eval("var video = makeVideo(" + quoted(clip)
        + ");"
          "var extra = function () { events.push('extra'); };"
          "video.addEventListener('canplay', extra); video.addEventListener('canplay', extra);"
          "video.addEventListener('play', extra); video.addEventListener('canplay', 'not a function');"
          "video.load();");
    // Listeners run in the order they were added: makeVideo's recorder first, then `extra`, once
    // although it was added twice.
    EXPECT_EQ("canplay|extra", waitForEvents()) << "no duplicates; unknown types and non-functions are ignored";

    eval("var other = new vorel_native.NativeVideo(); video.volume = 0.25;");
    EXPECT_EQ(0.25, evalNumber("other.volume")) << "one process-wide music-player volume";
    eval("video.volume = NaN");
    // Read through the other video, so this shows the shared volume itself became 0, not just one
    // object's copy.
    EXPECT_EQ(0, evalNumber("other.volume"));
    // The volume is shared by the whole process, so it is put back for the tests that follow.
    eval("video.volume = 1");

    eval("video.removeEventListener('canplay', extra); video.src = " + quoted(clip) + "; video.load();");
    // The recorder from makeVideo is still attached, so a load of the same file reports canplay
    // again, now without "extra".
    EXPECT_EQ("canplay", waitForEvents());
}

// The listeners a video fires hold no reference back to it, so only the
// script's hold on the video keeps it.
TEST_F(NativeVideoTest, AVideoWithListenersGoesWhenTheScriptDropsIt)
{
    const size_t views = playVideoWithListeners();
    // This was the script's one reference to the video, so from here the collector may take it.
    eval("video = null");
    // The collector scans the stack conservatively: a stale slot may keep the
    // video for a round.
    for (int round = 0; round < 10 && presented(); ++round)
        collectGarbage(ctx());
    EXPECT_EQ(nullptr, presented()) << "the collected video took its player away";
    EXPECT_EQ(views - 1, rootView().subviews().size()) << "and its player's view";
    EXPECT_EQ("", takeEvents()) << "going away is no event";
}

TEST_F(NativeVideoTest, StoppingTheContextFreesVideosWithListeners)
{
    const size_t views = playVideoWithListeners();
    // The script's `video` still refers to the object, so dropping the reference cannot be what
    // frees it here; ending the context has to.
    player->stop(false);
    EXPECT_EQ(nullptr, presented()) << "the video the script still held was freed with its context";
    EXPECT_EQ(views - 1, rootView().subviews().size());
}

} // namespace
} // namespace vorel::test
