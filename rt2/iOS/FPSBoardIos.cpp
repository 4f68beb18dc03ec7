// The FPS board: its layout on the game view, the rate label's text and
// colour, and the one-shot "game started" report to the host.
#include "rt2/iOS/FPSBoardIos.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/iOS/FPSBoardView.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vorel {

namespace {

constexpr UIColor white { 1, 1, 1, 1 };
constexpr UIColor yellow { 1, 1, 0, 1 };
constexpr UIColor orange { 1, 0.5f, 0, 1 };
constexpr int64_t defaultLogTime = 30;

std::unique_ptr<FPSBoardIos> s_board;
// Kept outside the board, so replacing or destroying the board does not cause a second report.
bool s_gameStartedSent = false;

// With framework version 2.0 and runtime version 1.4 the text is "[1.4][2.0]"; without the option,
// build 57 gives "[1.4.57]".
std::string versionText()
{
    const std::string version(runtimeVersion);
    if (RuntimeOptions::has("vorel.frameworkVersion"))
        return "[" + version + "][" + RuntimeOptions::get("vorel.frameworkVersion") + "]";
    return "[" + version + "." + std::string(runtimeBuildVersion) + "]";
}

int32_t clampedDrawCalls()
{
    // Clamped while still unsigned: a count of 3000000000 would turn negative in a plain cast, but
    // here becomes 2147483647.
    return int32_t(std::min<uint32_t>(GLStateCache::lastFrameDrawCallCount(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void FPSBoardIos::initWithEnabled(bool enabled, std::shared_ptr<FPSBoardView> view)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Disabled means no new board is made; a board that is already up stays.
    if (!enabled)
        return;
    if (!view) {
        vorel::log(LogLevel::Info, "FPS board: no game view; the board is not shown");
        return;
    }
    // A second board would leave the first one's labels on the view for good.
    // Pinned by FPSBoardTest.EnablingTwiceLeavesOneBoardOnTheView.
    destroy();
    s_board = std::make_unique<FPSBoardIos>(std::move(view));
}

void FPSBoardIos::forgetGameStarted()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The next update() with a rate of at least 1 reports again.
    s_gameStartedSent = false;
}

void FPSBoardIos::update(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // -1 marks the native rate as not measured; updateFPSJsFPSDraw() then leaves it out of the
    // text.
    const int32_t nativeFps = context.debugMode ? context.tickFps.getRoundedFps() : -1;
    const int32_t jsFps = context.presentFps.getRoundedFps();
    // Comes before the board check, so the host gets the report even when no board is shown. The
    // first rounded present rate of 1 or more triggers it, and the flag is raised before the call
    // so that an update nested in it cannot report twice. The value sent is the native rate, "-1"
    // outside debug mode.
    if (jsFps >= 1 && !s_gameStartedSent) {
        s_gameStartedSent = true;
        ExternalInterface::callNative("@vorelGameStarted", std::to_string(nativeFps));
    }
    if (!s_board)
        return;
    s_board->updateFPSJsFPSDraw(nativeFps, jsFps, clampedDrawCalls());
    // Runs on each update with a board, even when the label's numbers have not changed.
    s_board->m_fpsLog->update(context.lastFrameInterval);
}

void FPSBoardIos::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!s_board)
        return;
    // The labels must leave the view first: the board holds the pointers that removeAllViews()
    // needs to find them.
    s_board->removeAllViews();
    s_board.reset();
}

void FPSBoardIos::onNativeRenderInitialized()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Turns the labels from the constructor's translucent red to green. The colour is not
    // remembered, so a board made later starts red again.
    if (s_board)
        s_board->setBackgroundColor({ 0, 1, 0, 0.25f });
}

void FPSBoardIos::sendFpsLog(std::string_view text, int32_t type)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_board)
        s_board->m_fpsLog->sendLog(text, type);
}

FPSBoardIos* FPSBoardIos::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Borrowed: the pointer is valid until destroy() or the next enabled initWithEnabled() with a
    // view, and null without a board.
    return s_board.get();
}

FPSBoardIos::FPSBoardIos(std::shared_ptr<FPSBoardView> view)
    : m_superView(std::move(view))
{
    VOREL_ASSERT_MAIN_THREAD();
    const int32_t viewHeight = int32_t(m_superView->frame().height);
    int32_t lineHeight = 15;
    float width = 150;
    m_textSize = 12;
    // Small views scale the board down with integer division: a height of 320 gives lines of 10, a
    // width of 100 and text of 7.5, while 450 and above keep 15, 150 and 12.
    if (viewHeight <= 449) {
        lineHeight = viewHeight / 30;
        width = float(10 * lineHeight);
        m_textSize = 0.75f * float(lineHeight);
    }
    const UIColor background { 1, 0, 0, 0.25f };

    // The rows stack without gaps: with lines of 15 the rate label covers 0 to 30 and the version
    // label 30 to 45, and the log is given 45, the edge just below them.
    m_fpsLabel = std::make_shared<UILabel>(CGRect { 0, 0, width, float(2 * lineHeight) });
    m_fpsLabel->setNumberOfLines(2);
    m_versionLabel = std::make_shared<UILabel>(CGRect { 0, float(2 * lineHeight), width, float(lineHeight) });
    m_versionLabel->setNumberOfLines(1);
    for (const auto& label : { m_fpsLabel, m_versionLabel }) {
        label->setTextColor(white);
        label->setFont(UIFont::systemFontOfSize(m_textSize));
        label->setBackgroundColor(background);
        m_superView->addLabel(label);
    }
    m_fpsLabel->setText("FPS: 0\nDraw: 0");
    m_versionLabel->setText(versionText());

    const int64_t logTime = RuntimeOptions::has("fps.logTime") ? RuntimeOptions::getInt("fps.logTime") : defaultLogTime;
    m_fpsLog = std::make_unique<FPSLog>(m_superView, m_textSize, 3 * lineHeight, logTime);
}

void FPSBoardIos::updateFPSJsFPSDraw(int32_t nativeFps, int32_t jsFps, int32_t drawCalls)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Skips rebuilding the text and setting the colour when all three numbers match the last ones
    // shown.
    if (nativeFps == m_nativeFPS && jsFps == m_jsFPS && drawCalls == m_drawcall)
        return;
    std::string text = "FPS: ";
    // Rates 60 and 58 with 12 draws read "FPS: 60 / 58" over "Draw: 12"; a native rate of -1
    // leaves "FPS: 58".
    if (nativeFps >= 0)
        text += std::to_string(nativeFps) + " / ";
    text += std::to_string(jsFps) + "\nDraw: " + std::to_string(drawCalls);
    m_fpsLabel->setText(text);
    // The order of the tests matters: 60 and 60 is white because 58 is checked first, 40 and 40 is
    // orange, and 40 and 30 is yellow.
    if (nativeFps >= 58)
        m_fpsLabel->setTextColor(white);
    else if (nativeFps <= jsFps)
        m_fpsLabel->setTextColor(orange);
    else
        m_fpsLabel->setTextColor(yellow);
    m_nativeFPS = nativeFps;
    m_jsFPS = jsFps;
    m_drawcall = drawCalls;
}

void FPSBoardIos::setBackgroundColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_fpsLabel->setBackgroundColor(color);
    m_versionLabel->setBackgroundColor(color);
}

void FPSBoardIos::removeAllViews()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_superView->removeLabel(m_fpsLabel.get());
    m_superView->removeLabel(m_versionLabel.get());
}

void fpsBoardUpdate(NativeContext& context)
{
    FPSBoardIos::update(context);
}

void fpsBoardOnNativeRenderInitialized()
{
    FPSBoardIos::onNativeRenderInitialized();
}

void fpsBoardSendLog(std::string_view message, int32_t type)
{
    // The joined string is a temporary that lives until sendFpsLog() returns, so the view passed
    // on is valid only during the call.
    FPSBoardIos::sendFpsLog(std::string(message) + "\n", type);
}

} // namespace vorel
