// TSQWindowManager: the window the SDK puts its overlays on (toasts, the
// helper button, the stop screen): the key window when it covers the main
// screen, is shown and opaque; else the last such window of the
// application's list; else the key window; and when there is no key window
// either, the topmost shown window with an area, so an overlay is not lost.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class UIView;
class UIViewController;
class UIWindow;

struct TSQWindowManager {
    // Null only when the application has no shown window with an area.
    static UIWindow* topWindow();
    // What the SDK's full screens (pay centre, user centre) are presented
    // from: the top window's root screen, or the last screen presented over
    // it; null when the top window has no root screen.
    static UIViewController* topScreen();
    // Puts `cover` on top of `window`, over the whole of it at any size the
    // window takes: a dimming cover over a window far wider than a phone
    // covers it all, as on the phone.
    static void addCover(UIView& cover, UIWindow& window);
};

} // namespace vorel
