// The FPS board: its layout, the rate label after frames timed by a hand-driven
// clock, the coloured log lines that leave after "fps.logTime" seconds of the
// log's clock, the lines that wait for room, and the runtime's entries.
#include "platform/coretext/CTFont.h"
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/iOS/FPSBoardIos.h"
#include "rt2/iOS/FPSBoardView.h"
#include "rt2/iOS/iOSRuntimeServices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vorel {
namespace {

constexpr UIColor white { 1, 1, 1, 1 };
constexpr UIColor yellow { 1, 1, 0, 1 };
constexpr UIColor orange { 1, 0.5f, 0, 1 };
constexpr UIColor red { 1, 0, 0, 1 };

// Every line is 10 points high and 8 points wide per byte, so that heights add up exactly.
CGSize fixedMeasure(std::string_view text, float, CGSize)
{
    // The byte count includes the newline, so "info\n" is 5 * 8 = 40 points wide.
    return { 8.0f * float(text.size()), 10 };
}

std::shared_ptr<FPSBoardView> makeView(float height, FPSBoardView::TextMeasure measure = fixedMeasure)
{
    // A null measure selects the system font's metrics; the default gives the fixed sizes above.
    return std::make_shared<FPSBoardView>(CGSize { 320, height }, CGSize { 320, 480 }, std::move(measure));
}

bool onView(const FPSBoardView& view, const UILabel& label)
{
    // Compared by address, since two labels can look the same.
    for (const UIView* subview : view.subviews()) {
        if (subview == &label)
            return true;
    }
    return false;
}

// The board, the options and the draw-call count are global, so the fixture clears the options on
// both sides of a test and destroys the board before its own view goes.
class FPSBoardTest : public ::testing::Test {
protected:
    void SetUp() override { RuntimeOptions::clear(); }
    void TearDown() override
    {
        FPSBoardIos::destroy();
        RuntimeOptions::clear();
    }

    FPSBoardIos& makeBoard(float height, FPSBoardView::TextMeasure measure = fixedMeasure)
    {
        // Each call makes a fresh view and replaces the current board, so a reference from an
        // earlier call must not be used afterwards.
        view = makeView(height, std::move(measure));
        FPSBoardIos::initWithEnabled(true, view);
        EXPECT_NE(nullptr, FPSBoardIos::current());
        return *FPSBoardIos::current();
    }

    // One display-link frame `seconds` after the last; `drew` counts it as a
    // frame that drew, with `drawCalls` draws.
    void frame(double seconds, bool drew, uint32_t drawCalls = 0)
    {
        clock.advance(seconds);
        // Rounded to whole microseconds before splitting, so that floating-point error does not
        // lose one: 100 s + 1/60 s gives 100016667, that is 100 s and 16667 microseconds.
        const int64_t microseconds = std::llround(clock.now() * 1e6);
        const TimeOfDay now { microseconds / 1000000, int32_t(microseconds % 1000000) };
        context.tickFps.tickAt(now);
        // The log's clock is driven by this interval, the rates by the ticks, so both must be set
        // for a frame to count fully.
        context.lastFrameInterval = seconds;
        if (drew)
            context.presentFps.tickAt(now);
        for (uint32_t i = 0; i < drawCalls; ++i)
            GLStateCache::countDrawCall();
        // Closes the frame's draw count. It comes before the update so that the label shows this
        // frame's number.
        GLStateCache::finishFrameDrawCalls();
        FPSBoardIos::update(context);
    }

    ManualClock clock { 100 };
    // Uses the plain services, so the board hears of a frame only through the explicit update in
    // frame().
    NativeContext context { std::make_shared<RuntimeServices>() };
    std::shared_ptr<FPSBoardView> view;
};

TEST_F(FPSBoardTest, LaysOutFromTheViewHeight)
{
    struct Row {
        float viewHeight;
        float lineHeight;
        float width;
        float textSize;
    };
    // The line height is a thirtieth of the view's height, cut to a whole number and held at 15:
    // 449 / 30 = 14.97 gives 14, and 900 gives 15 instead of 30. The width is ten line heights.
    // The text size is three quarters of the line height below the limit, as 14 gives 10.5, and 12
    // at the limit.
    const Row rows[] = {
        { 900, 15, 150, 12 },
        { 450, 15, 150, 12 },
        { 449, 14, 140, 10.5f },
        { 300.9f, 10, 100, 7.5f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewHeight);
        FPSBoardIos& board = makeBoard(row.viewHeight);
        // The labels are stacked: two lines for the rates, one for the version, and the log from
        // the third line height down.
        EXPECT_EQ((CGRect { 0, 0, row.width, 2 * row.lineHeight }), board.fpsLabel().frame());
        EXPECT_EQ((CGRect { 0, 2 * row.lineHeight, row.width, row.lineHeight }), board.versionLabel().frame());
        // An empty log has a position but no size, so its background does not show.
        EXPECT_EQ((CGRect { 0, 3 * row.lineHeight, 0, 0 }), board.log().label().frame());
        EXPECT_FLOAT_EQ(row.textSize, board.fpsLabel().font().pointSize);
        EXPECT_FLOAT_EQ(row.textSize, board.log().label().font().pointSize);
        EXPECT_EQ(2, board.fpsLabel().numberOfLines());
        // Zero lines means no limit for a UILabel, as the log grows with its text.
        EXPECT_EQ(0, board.log().label().numberOfLines());
        EXPECT_EQ("FPS: 0\nDraw: 0", board.fpsLabel().text());
        EXPECT_EQ(white, board.fpsLabel().textColor());
        EXPECT_EQ((UIColor { 1, 0, 0, 0.25f }), board.fpsLabel().backgroundColor());
        EXPECT_EQ((UIColor { 0, 0, 0, 0.5f }), board.log().label().backgroundColor());
        EXPECT_EQ(3u, view->subviews().size());
    }
}

TEST_F(FPSBoardTest, VersionLabelNamesTheFrameworkVersionWhenSet)
{
    EXPECT_EQ("[1.1.2.24082931]", makeBoard(480).versionLabel().text());
    // With a framework version set, the runtime's version is shortened to three parts to make room
    // for it. A new board is made to pick up the option.
    RuntimeOptions::set("vorel.frameworkVersion", "5.3.0");
    EXPECT_EQ("[1.1.2][5.3.0]", makeBoard(480).versionLabel().text());
}

TEST_F(FPSBoardTest, ShowsRatesAndDrawCallsAfterFrames)
{
    // The loop below makes 121 ticks, which are 120 intervals of 1/60 s. Even frames draw, so the
    // script's rate is half the display link's.
    FPSBoardIos& board = makeBoard(480);
    // Two seconds at 60 display-link frames a second, every other one drawing.
    for (int i = 0; i < 121; ++i)
        frame(1.0 / 60, i % 2 == 0, 3);
    EXPECT_EQ("FPS: 30\nDraw: 3", board.fpsLabel().text()) << "without debug mode only the script rate";
    EXPECT_EQ(orange, board.fpsLabel().textColor());

    context.debugMode = true;
    // One more frame is enough to change the draw count, as it is the last frame's number and not
    // an average. The rates hardly move, so they still read 60 and 30.
    frame(1.0 / 60, false, 7);
    EXPECT_EQ("FPS: 60 / 30\nDraw: 7", board.fpsLabel().text());
    // White although the script runs at only 30: the native rate of 60 is not below the limit of
    // 58.
    EXPECT_EQ(white, board.fpsLabel().textColor());

    // The display link slows to 50 a second; the native rate above the script rate is yellow.
    for (int i = 0; i < 60; ++i)
        frame(1.0 / 50, i % 2 == 0, 7);
    // Sixty frames of 1/50 s last 1.2 s, long enough for the earlier 60 Hz ticks to drop out of
    // the shown rates.
    EXPECT_EQ("FPS: 50 / 25\nDraw: 7", board.fpsLabel().text());
    EXPECT_EQ(yellow, board.fpsLabel().textColor());

    // Every frame draws at 50 a second: equal rates below 58 are orange.
    for (int i = 0; i < 100; ++i)
        frame(1.0 / 50, true, 7);
    EXPECT_EQ("FPS: 50 / 50\nDraw: 7", board.fpsLabel().text());
    EXPECT_EQ(orange, board.fpsLabel().textColor());
}

TEST_F(FPSBoardTest, LogLinesKeepTheirColoursAndLeaveAfterTheLogTime)
{
    RuntimeOptions::set("fps.logTime", "3");
    FPSBoardIos& board = makeBoard(480);
    // The second argument picks the colour: 0 is white, 1 yellow and 2 red. An unknown level such
    // as 7 falls back to white.
    fpsBoardSendLog("info", 0);
    fpsBoardSendLog("warn", 1);
    // Lines are stamped with the log's clock when sent, so the first two carry 0 and the next two
    // 1.
    frame(1.0, false); // the log's clock: 1
    fpsBoardSendLog("boom", 2);
    fpsBoardSendLog("odd", 7);

    const UILabel& label = board.log().label();
    EXPECT_EQ("info\nwarn\nboom\nodd\n", label.text());
    // Each line is a run of its own with its newline inside, even where two neighbours share a
    // colour.
    const std::vector<AttributedTextRun> runs { { "info\n", white }, { "warn\n", yellow }, { "boom\n", red },
        { "odd\n", white } };
    EXPECT_EQ(runs, label.attributedText().runs());
    // The log starts at 3 * 15 = 45. It is as wide as the longest line, 5 bytes * 8 = 40, and 4
    // lines * 10 = 40 high.
    EXPECT_EQ((CGRect { 0, 45, 40, 40 }), label.frame());

    // The oldest lines are two seconds old, under the limit of three, so all four stay.
    frame(1.0, false); // 2
    EXPECT_EQ(4, board.log().displayCount());
    frame(1.0, false); // 3: the first two lines are three seconds old
    EXPECT_EQ("boom\nodd\n", label.text());
    // The runs are rebuilt along with the text, so the colours stay with their lines after the
    // front ones have gone.
    const std::vector<AttributedTextRun> later { { "boom\n", red }, { "odd\n", white } };
    EXPECT_EQ(later, label.attributedText().runs());
    EXPECT_EQ((CGRect { 0, 45, 40, 20 }), label.frame());

    // Stamped 1, so at 4 they reach the age of three seconds.
    frame(1.0, false); // 4: the others leave
    EXPECT_EQ("", label.text());
    EXPECT_EQ((CGRect { 0, 45, 0, 0 }), label.frame());
    EXPECT_EQ(0u, board.log().itemCount());
}

TEST_F(FPSBoardTest, LogClockAdvancesAtMostOneSecondPerFrame)
{
    FPSBoardIos& board = makeBoard(480);
    fpsBoardSendLog("error", 2);
    // Less than a second has gathered, so the clock stays at 0; the 0.4 s is kept for the next
    // frame.
    frame(0.4, false);
    EXPECT_EQ(0, board.log().clock());
    // 0.4 + 0.7 = 1.1 s, which moves the clock by one.
    frame(0.7, false);
    EXPECT_EQ(1, board.log().clock()) << "0.1 s carried over";
    // The rest of the long frame is not paid out later: the 27 one-second frames below bring the
    // clock from 2 to exactly 29.
    frame(25.0, false);
    EXPECT_EQ(2, board.log().clock()) << "a long frame counts as one second";
    for (int i = 0; i < 27; ++i)
        frame(1.0, false);
    EXPECT_EQ(29, board.log().clock());
    EXPECT_EQ("error\n", board.log().label().text()) << "30 seconds by default";
    // The clock reaches 30 and the line, stamped 0, has reached the default age.
    frame(1.0, false);
    EXPECT_EQ("", board.log().label().text());
}

TEST_F(FPSBoardTest, LinesThatDoNotFitWaitAndAppearAsOlderOnesLeave)
{
    RuntimeOptions::set("fps.logTime", "3");
    // View 60: line height 2, the log starts at 6 with room for 54 points.
    const auto measure = [](std::string_view text, float, CGSize) -> CGSize {
        // The heights are chosen around the room of 54: the tall line fits alone with 45, but with
        // any other line it needs 55.
        return { 8.0f * float(text.size()), text.starts_with("tall") ? 45.0f : 10.0f };
    };
    FPSBoardIos& board = makeBoard(60, measure);
    const UILabel& label = board.log().label();
    fpsBoardSendLog("a", 2);
    frame(1.0, false); // 1
    fpsBoardSendLog("b", 2);
    frame(1.0, false); // 2
    fpsBoardSendLog("tall", 1);
    fpsBoardSendLog("c", 0); // would fit, but waits behind the tall line
    EXPECT_EQ("a\nb\n", label.text());
    // Two lines are shown and two wait, so itemCount() covers both while displayCount() covers
    // only the lines in the label.
    EXPECT_EQ(2, board.log().displayCount());
    EXPECT_EQ(4u, board.log().itemCount());

    // "b" and the tall line would need 10 + 45 = 55 points, one more than there is.
    frame(1.0, false); // 3: "a" leaves; the tall line still does not fit under "b"
    EXPECT_EQ("b\n", label.text()) << "an expired line leaves the label at once";
    EXPECT_EQ((CGRect { 0, 6, 16, 10 }), label.frame());

    // "b" was stamped 1 and leaves at 4. Under the tall line "c" would end at 55, so it keeps
    // waiting.
    frame(1.0, false); // 4: "b" leaves; the tall line fits, "c" not under it
    EXPECT_EQ("tall\n", label.text());
    EXPECT_EQ((CGRect { 0, 6, 40, 45 }), label.frame());
    const std::vector<AttributedTextRun> runs { { "tall\n", yellow } };
    EXPECT_EQ(runs, label.attributedText().runs());
    EXPECT_EQ(1, board.log().displayCount());

    // A line's age counts from when it was sent, not from when it appeared. The tall line was
    // shown for one second only, and "c" leaves without having been shown.
    frame(1.0, false); // 5: both were stamped 2 and leave together
    EXPECT_EQ("", label.text());
    EXPECT_EQ(0u, board.log().itemCount());
}

TEST_F(FPSBoardTest, RuntimeEntriesReachTheBoard)
{
    // No board: lines and frames go nowhere.
    fpsBoardSendLog("lost", 2);
    // Updating without a board must do nothing. The line sent above is not kept for later either,
    // as the new board's log below holds only the network line.
    frame(1.0, false);

    iOSRuntimeServices services;
    FPSBoardIos& board = makeBoard(480);
    services.fpsBoardSendLog("Network Timeout: http://127.0.0.1/x", 2);
    EXPECT_EQ("Network Timeout: http://127.0.0.1/x\n", board.log().label().text());

    context.debugMode = true;
    // Repeats the ticks of frame() without its update, so that the services' entry is what
    // refreshes the label. Drawing on each tick makes both rates 60.
    for (int i = 0; i < 61; ++i) {
        clock.advance(1.0 / 60);
        const int64_t microseconds = std::llround(clock.now() * 1e6);
        context.tickFps.tickAt({ microseconds / 1000000, int32_t(microseconds % 1000000) });
        context.presentFps.tickAt({ microseconds / 1000000, int32_t(microseconds % 1000000) });
    }
    GLStateCache::countDrawCall();
    GLStateCache::finishFrameDrawCalls();
    services.fpsBoardUpdate(context);
    EXPECT_EQ("FPS: 60 / 60\nDraw: 1", board.fpsLabel().text());

    fpsBoardOnNativeRenderInitialized();
    // The background turns from quarter red to quarter green once native rendering is up.
    EXPECT_EQ((UIColor { 0, 1, 0, 0.25f }), board.fpsLabel().backgroundColor());
    EXPECT_EQ((UIColor { 0, 1, 0, 0.25f }), board.versionLabel().backgroundColor());
}

TEST_F(FPSBoardTest, DestroyRemovesTheRateLabelsAndLeavesTheLog)
{
    FPSBoardIos& board = makeBoard(480);
    // The address is taken first, because `board` is gone after destroy() while the log's label
    // stays on the view.
    const UILabel* log = &board.log().label();
    FPSBoardIos::destroy();
    EXPECT_EQ(nullptr, FPSBoardIos::current());
    ASSERT_EQ(1u, view->subviews().size());
    EXPECT_EQ(log, view->subviews().front());
}

TEST_F(FPSBoardTest, EnablingTwiceLeavesOneBoardOnTheView)
{
    makeBoard(480);
    FPSBoardIos::initWithEnabled(false, view);
    EXPECT_NE(nullptr, FPSBoardIos::current()) << "disabling makes nothing and drops nothing";
    FPSBoardIos::initWithEnabled(true, view);
    FPSBoardIos& board = *FPSBoardIos::current();
    EXPECT_TRUE(onView(*view, board.fpsLabel()));
    // Replacing a board destroys the old one, which takes away its rate and version labels but
    // leaves its log. That gives 3 + 1.
    EXPECT_EQ(4u, view->subviews().size()) << "the new board's three labels and the first log's label";

    FPSBoardIos::initWithEnabled(true, nullptr);
    EXPECT_EQ(&board, FPSBoardIos::current()) << "no view, no new board";
}

TEST_F(FPSBoardTest, DrawnBoardShowsTheRateInItsColourOverTheGame)
{
    FPSBoardIos& board = makeBoard(480, nullptr); // the system font's metrics
    for (int i = 0; i < 121; ++i)
        frame(1.0 / 60, i % 2 == 0, 3);
    // Fatal, because the pixel counts below mean nothing if the label has another colour.
    ASSERT_EQ(orange, board.fpsLabel().textColor());
    fpsBoardSendLog("Network Error: http://127.0.0.1/a.png Response Code: 404", 2);
    const CGRect rates = board.fpsLabel().frame();
    const CGRect log = board.log().label().frame();
    ASSERT_GT(log.width, 100) << "the line measured in the system font";
    ASSERT_LE(log.width, 320);

    // The game's frame: opaque black, 2 pixels a point.
    const int width = 640, height = 960;
    // The view's 320 x 480 points at two pixels each, with four bytes a pixel. Alpha is the fourth
    // byte, hence the loop from 3 in steps of 4.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    drawViewTree(*view, 2, pixels, width, height);

    // Scales the rectangle from points to pixels. The far edges are excluded, so touching
    // rectangles share no pixel.
    auto inside = [](const CGRect& r, int x, int y) {
        return x >= 2 * r.x && x < 2 * (r.x + r.width) && y >= 2 * r.y && y < 2 * (r.y + r.height);
    };
    int orangeInRates = 0, redInLog = 0, changedElsewhere = 0;
    // From the view's corner to the log's bottom, as wide as the wider label. Pixels outside it
    // must still be the game's black.
    const CGRect area { 0, 0, std::max(rates.width, log.width), log.y + log.height };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
            // Full orange is 255, 128, 0, and the range leaves room for blended glyph edges. The
            // red background of the rate label reaches only about 64, so it passes neither test.
            const bool orangeText = p[0] > 200 && p[1] >= 90 && p[1] <= 160 && p[2] < 40;
            const bool redText = p[0] > 200 && p[1] < 40 && p[2] < 40;
            orangeInRates += orangeText && inside(rates, x, y);
            redInLog += redText && inside(log, x, y);
            changedElsewhere += !inside(area, x, y) && (p[0] || p[1] || p[2]);
        }
    }
    EXPECT_GT(orangeInRates, 100);
    EXPECT_GT(redInLog, 100);
    EXPECT_EQ(0, changedElsewhere);
    // The rate label's background: red at a quarter over black.
    const uint8_t* corner = &pixels[(size_t(2 * rates.height - 1) * width + size_t(2 * rates.width - 1)) * 4];
    // The label's last pixel, at its bottom right, lies clear of the text. A quarter of 255 is
    // 63.75, rounded to 64.
    EXPECT_EQ(64, corner[0]);
    EXPECT_EQ(0, corner[1]);
}

TEST(FPSBoardViewTest, SystemFontMeasureCountsLinesAndWraps)
{
    const auto font = UIFont::systemFontOfSize(10).ctFont();
    ASSERT_NE(nullptr, font);
    const float lineHeight = font->lineHeight();
    // Empty bounds set no limit, so this gives the unwrapped width.
    const auto oneLineWidth = [](const char* text) { return FPSBoardView::measureInSystemFont(text, 10, {}).width; };
    struct Row {
        const char* text;
        CGSize bounds;
        const char* widestLine; // the line whose width the text's is
        float lines;
    };
    // A closing newline adds no line and empty text has no height. A width of 80 wraps at the
    // space, which then does not count towards the width, while a width of 0 means no wrapping.
    // The last row has three lines but is held to the bound of two and a half.
    const Row rows[] = {
        { "", { 80, 1000 }, "", 0 },
        { "abc", { 80, 1000 }, "abc", 1 },
        { "abc\n", { 80, 1000 }, "abc", 1 },
        { "ab\ncdef\n", { 80, 1000 }, "cdef", 2 },
        { "\xe5\xb8\xa7\xe7\x8e\x87", { 80, 1000 }, "\xe5\xb8\xa7\xe7\x8e\x87", 1 },
        { "0123456789 abcdefghij", { 80, 1000 }, "0123456789", 2 },
        { "0123456789 abcdefghij", { 0, 1000 }, "0123456789 abcdefghij", 1 },
        { "a\nb\nc\n", { 80, 2.5f * lineHeight }, "b", 2.5f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Built without a measure, so the view falls back to the system font.
        const CGSize size
            = FPSBoardView(CGSize { 320, 480 }, CGSize { 320, 480 }).measureText(row.text, 10, row.bounds);
        EXPECT_FLOAT_EQ(oneLineWidth(row.widestLine), size.width);
        // Line heights are sums of floats, so a small tolerance is allowed.
        EXPECT_NEAR(row.lines * lineHeight, size.height, 0.001f);
    }
    // The string is six bytes but two characters, so this also shows that the text is measured as
    // UTF-8 and not byte by byte.
    EXPECT_GT(oneLineWidth("\xe5\xb8\xa7\xe7\x8e\x87"), 15) << "two ideographs of about an em each";
    EXPECT_GT(oneLineWidth("abcd"), oneLineWidth("abc"));
}

} // namespace
} // namespace vorel
