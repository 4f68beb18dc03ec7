// UIKitPlayerPlatform: the player's platform on the UI framework stand-in: the
// EAGL context scope, the root view (in a window of the main screen's size)
// with its GL view, the screen facts the root view recorded, and presentation
// of the screen GL context to the GL view's layer.
// REQUIRES: main thread only. A given layer outlives the platform.
#pragma once

#include "platform/uikit/UIView.h"
#include "rt2/iOS/EAGLContextScope.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelRTRootView.h"

#include <memory>

namespace vorel {

class EAGLDrawable;

class UIKitPlayerPlatform : public PlayerPlatform {
public:
    // `layer` null: the GL view's own headless layer.
    explicit UIKitPlayerPlatform(EAGLDrawable* layer = nullptr);
    ~UIKitPlayerPlatform() override;

    void enterNativeContext() override { m_scope.enterNativeContext(); }
    void exitNativeContext() override { m_scope.exitNativeContext(); }

    void createRootView() override;
    UIView* rootView() override { return m_rootView.get(); }
    VorelRTRootView* rootViewObject() const { return m_rootView.get(); }
    UIView& window() { return m_window; }
    // Gives the GL view the context and, with one, its drawable storage.
    void setGLViewContext(NativeContext* context) override;
    ViewMetrics glViewMetrics() const override;
    void setGLViewTransparent() override;
    void setGLViewNeedsLayout() override;
    void setNotch(bool useNotch) override;
    void addChildView(UIView* view) override;
    void offsetForKeyBoard(float offset, bool keyboardVisible) override;
    void createJSConsoleButton(UIView* consoleView) override;
    void destroyRootView() override;
    // The board's view over the GL view, of the GL view's size, made on the
    // first call once the root view exists.
    std::shared_ptr<FPSBoardView> fpsBoardView() override;
    // The board's view when one was made; null otherwise. The host draws it over the game's frames.
    FPSBoardView* existingFPSBoardView() const { return m_fpsBoardView.get(); }

    Size mainScreenSize() const override;
    ScreenFacts screenFacts() const override;
    void swapBuffers(NativeContext& context) override;

private:
    EAGLContextScope m_scope;
    EAGLDrawable* m_layer;
    UIView m_window;
    std::unique_ptr<VorelRTRootView> m_rootView;
    std::shared_ptr<FPSBoardView> m_fpsBoardView;
};

} // namespace vorel
