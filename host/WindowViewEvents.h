// What the window's events do to the views: a new window size is the main
// screen's bounds and the frame of the window and its root view, followed by
// a layout pass and new drawable storage for the GL view (through the GL
// view, a change of both sides is the game's "onResize"); touches, in the
// window's points, go to the GL view in its own coordinates, but for those
// on the game's box being edited, which are the box's.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

namespace vorel {

struct SDLViewEvent;
class UIKitPlayerPlatform;

// Applies `event` to the views of `platform`; touches before the root view
// exists go nowhere.
void dispatchViewEvent(const SDLViewEvent& event, UIKitPlayerPlatform& platform);
// A new screen size (the window's, or the headless screen's): the main
// screen's bounds, the window's and root view's frames, and a layout pass.
void applyScreenBounds(CGRect bounds, UIKitPlayerPlatform& platform);

} // namespace vorel
