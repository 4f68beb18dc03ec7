// HostWindow: the window the host shows the game in, with what comes with a
// window: the drawable the runtime's GL view presents to (HostScreenDrawable
// over the SDL window), alerts drawn as views in windows of their own, the desktop's clipboard,
// and the window's events. Events are served from the main run loop between
// frames: a resize becomes a frame change of the views, the mouse and fingers
// become touches on the views of the windows above the game, else on the GL view (SDLInputTranslator), keyboard text
// goes to the text field being edited (SDLTextInput), the wheel and other keys to the web views (SDLWebInput),
// focusing the window again after it lost the focus is the application becoming active, and closing the window
// ends the run. While the window is open, addresses the system is asked to open go to the desktop's programs
// (SystemOpener). REQUIRES: main thread only;
// one window at a time (SDL's video subsystem is the process's).
#pragma once

#include "host/HostScreenDrawable.h"
#include "platform/eagl/SDLWindowDrawable.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/SDLInputTranslator.h"
#include "platform/uikit/SDLPasteboard.h"
#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/ViewAlertPresenter.h"
#include "platform/webkit/SDLWebInput.h"

#include <memory>
#include <string>

namespace vorel {

class UIKitPlayerPlatform;

class HostWindow {
public:
    // A window of `width` x `height` points titled `title`; null, with a
    // logged error, when it cannot be opened (no display, not X11, no EGL).
    static std::unique_ptr<HostWindow> open(const std::string& title, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The window's size in points.
    CGSize size() const;
    // Asks for a new size in points (the desktop may still change it; its
    // answer arrives as a resize event).
    void setSize(CGSize size);
    EAGLDrawable& drawable() { return m_screen; }
    void setOverlay(HostScreenDrawable::Overlay overlay) { m_screen.setOverlay(std::move(overlay)); }
    // The views without a game frame under them (HostScreenDrawable::presentViewsAlone).
    bool presentViewsAlone() { return m_screen.presentViewsAlone(); }
    const PresentedFrame& lastPresentedFrame() const { return m_screen.lastPresentedFrame(); }
    // Once a tick (HostScreenDrawable::showWaitingFrame).
    void showWaitingFrame() { m_screen.showWaitingFrame(); }
    UIAlertPresenter& alertPresenter() { return m_alertPresenter; }
    UIPasteboard& pasteboard() { return m_pasteboard; }
    // The SDL window itself, for what SDL does to it directly.
    SDL_Window* sdlWindow() const { return m_window->window(); }

    // Serves every event queued for the window, never waiting, applying them
    // to the views of `platform`. Returns false once the window was closed.
    bool serveEvents(UIKitPlayerPlatform& platform);
    bool isClosed() const { return m_closed; }

private:
    explicit HostWindow(std::unique_ptr<SDLWindowDrawable> window);

    std::unique_ptr<SDLWindowDrawable> m_window;
    HostScreenDrawable m_screen;
    SDLInputTranslator m_translator;
    SDLTextInput m_textInput;
    SDLWebInput m_webInput;
    ViewAlertPresenter m_alertPresenter;
    SDLPasteboard m_pasteboard;
    bool m_closed { false };
    // The window lost the focus since it was last shown or focused.
    bool m_focusLost { false };
};

} // namespace vorel
