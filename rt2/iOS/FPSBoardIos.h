// FPSBoardIos: the debugging overlay in the top-left corner of the game view:
// a label with the frame rates and the last frame's draw calls, a label with
// the runtime version, and the log of recent lines below them. At most one
// board exists; the host enables it at player start.
//
// Whatever the board, the per-frame update also tells the host once per
// process, through the external-interface handler "@vorelGameStarted", that
// the game has started drawing.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"
#include "rt2/iOS/FPSLog.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vorel {

class FPSBoardView;
class UILabel;
class NativeContext;

class FPSBoardIos {
public:
    // Makes the board on `view` when `enabled` (replacing an earlier board);
    // otherwise does nothing. A null view makes no board.
    static void initWithEnabled(bool enabled, std::shared_ptr<FPSBoardView> view);
    // Once per tick: the rates and draw calls of `context`, and the log's clock.
    static void update(NativeContext& context);
    // The next update tells the host again that the game started drawing, as
    // in a new process. For tests that start games again in one process.
    static void forgetGameStarted();
    // Removes the rate and version labels from the view and drops the board;
    // the log's label stays on the view.
    static void destroy();
    // Both labels turn green when the native renderer is set up.
    static void onNativeRenderInitialized();
    // Hands the line to the log when there is a board.
    static void sendFpsLog(std::string_view text, int32_t type);
    // The board, or null.
    static FPSBoardIos* current();

    explicit FPSBoardIos(std::shared_ptr<FPSBoardView> view);
    FPSBoardIos(const FPSBoardIos&) = delete;
    FPSBoardIos& operator=(const FPSBoardIos&) = delete;

    void updateFPSJsFPSDraw(int32_t nativeFps, int32_t jsFps, int32_t drawCalls);
    void setBackgroundColor(UIColor color);
    void removeAllViews();

    const UILabel& fpsLabel() const { return *m_fpsLabel; }
    const UILabel& versionLabel() const { return *m_versionLabel; }
    FPSLog& log() { return *m_fpsLog; }

private:
    std::shared_ptr<FPSBoardView> m_superView;
    std::shared_ptr<UILabel> m_fpsLabel;
    std::shared_ptr<UILabel> m_versionLabel;
    std::unique_ptr<FPSLog> m_fpsLog;
    int32_t m_nativeFPS { 0 };
    int32_t m_jsFPS { 0 };
    int32_t m_drawcall { 0 };
    float m_textSize { 0 };
};

// The runtime's entries.
void fpsBoardUpdate(NativeContext& context);
void fpsBoardOnNativeRenderInitialized();
// The message as one line (a line break is appended).
void fpsBoardSendLog(std::string_view message, int32_t type);

} // namespace vorel
