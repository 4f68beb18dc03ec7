// VorelRTRootView: the root view the host puts on screen. It keeps the game
// (its container, holding the GL view and the host's child views) inside the
// screen adapter's safe rectangle, moves the container up for the keyboard and
// offers a draggable "JSConsole" button over the game that shows and hides the
// host's console view.
// REQUIRES: main thread only. Child views and the console view are the
// host's; they may go before the root view.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIView.h"
#include "rt2/base/WeakPtr.h"
#include "rt2/iOS/ScreenAdapter.h"
#include "rt2/iOS/VorelEAGLView.h"

#include <memory>
#include <vector>

namespace vorel {

class EAGLContextScope;

class VorelRTRootView final : public UIView {
public:
    // Sized to the main screen; observes the status-bar frame change.
    explicit VorelRTRootView(EAGLContextScope& scope);
    ~VorelRTRootView() override;

    // Stops observing and detaches the GL view from its context.
    void destroy();
    VorelEAGLView& getGLView() { return *m_eglView; }
    UIView& containerView() { return *m_containerView; }
    UIButton* jsConsoleButton() const { return m_jsConsoleButton.get(); }

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;
    void onOrientationChanged();
    void runLayoutSubViews(bool force);
    // Whether the game may draw into the cut-out.
    void setNotch(bool useNotch);

    // Sizes `view` to the container and adds it above the game.
    void addChildView(UIView* view);
    // Moves the container up by the part of the keyboard that would cover it.
    void offsetForKeyBoard(float offset, bool keyboardVisible);

    // Makes the console button once, over the hidden `consoleView`.
    void jsConsoleCreateButton(UIView* consoleView);
    void jsConsoleMoveButtonToCorner();

private:
    void jsConsoleAction(UIButton& button, CGPoint translation);
    void onJsConsoleButton();

    ScreenAdapter m_adapter;
    std::unique_ptr<UIView> m_containerView;
    std::unique_ptr<VorelEAGLView> m_eglView;
    WeakPtr<UIView> m_jsConsoleView;
    std::unique_ptr<UIButton> m_jsConsoleButton;
    CGRect m_containerViewFrame;
    std::vector<WeakPtr<UIView>> m_views;
    bool m_useNotch { false };
    bool m_frameChanged { true };
    bool m_fullScreen { true };
    bool m_observing { false };
};

} // namespace vorel
