// What the host draws over the game's frames in the window: what the views
// show (the native text fields' text, the video player when it is presented,
// over the whole window, and the FPS board's labels). Headless they stay a
// model that tests read.
// REQUIRES: main thread only.
#pragma once

#include "host/HostScreenDrawable.h"

#include <memory>

namespace vorel {

class UIKitPlayerPlatform;

// The overlay of `platform`'s views; it draws nothing once the platform is gone.
HostScreenDrawable::Overlay viewsOverlay(const std::shared_ptr<UIKitPlayerPlatform>& platform);

} // namespace vorel
