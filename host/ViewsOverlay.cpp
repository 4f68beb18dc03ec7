// The overlay asks the views each frame: while none of them shows anything,
// the window takes the game's frames on the GPU.
#include "host/ViewsOverlay.h"

#include "platform/avfoundation/AVPlayerViewController.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/FPSBoardView.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"

namespace vorel {

// Builds the two callbacks that put the native views over the game's frame: isShown looks for
// something visible among the video player, the root view and the board, and draw paints them into
// an RGBA buffer. Both look the views up anew on each call and share nothing but the platform.
HostScreenDrawable::Overlay viewsOverlay(const std::shared_ptr<UIKitPlayerPlatform>& platform)
{
    VOREL_ASSERT_MAIN_THREAD();
    HostScreenDrawable::Overlay overlay;
    // A weak pointer, so that the overlay does not keep the platform alive; lock() holds it for
    // one call.
    overlay.isShown = [weakPlatform = std::weak_ptr(platform)] {
        auto platform = weakPlatform.lock();
        if (!platform)
            return false;
        UIView& window = platform->window();
        if (AVPlayerViewController::presentedOver(window))
            return true;
        if (UIView* root = platform->rootView(); root && window.frame().width > 0 && viewTreeDraws(*root))
            return true;
        FPSBoardView* board = platform->existingFPSBoardView();
        return board && board->frame().width > 0 && viewTreeDraws(*board);
    };
    overlay.draw = [weakPlatform = std::weak_ptr(platform)](std::span<uint8_t> rgba, int width, int height) {
        auto platform = weakPlatform.lock();
        if (!platform)
            return;
        UIView& window = platform->window();
        // The width test guards the division: a 1920-pixel buffer over a 960-wide window gives
        // scale 2.
        if (UIView* root = platform->rootView(); root && window.frame().width > 0)
            drawViewTree(*root, float(width) / window.frame().width, rgba, width, height);
        // After the root view and before the board, so the board stays on top of the video.
        if (AVPlayerViewController* video = AVPlayerViewController::presentedOver(window))
            video->drawPresentedFrame(rgba, width, height);
        FPSBoardView* board = platform->existingFPSBoardView();
        if (!board || board->frame().width <= 0)
            return;
        drawViewTree(*board, float(width) / board->frame().width, rgba, width, height);
    };
    return overlay;
}

} // namespace vorel
