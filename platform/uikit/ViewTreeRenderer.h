// Drawing a view tree into a frame of pixels, for overlays drawn over the
// game (the FPS board, the loading picture, the game's own views) after the
// game's own frame. The tree is painted as windows are (ViewPainter on Cairo)
// into the root's backing store, which redraws only what changed, and the
// store's drawn part is blended over the frame.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class UIView;

// Draws the tree under `root` (`root` included) over what `rgba` holds:
// every shown view's shadow, background, content (labels, images, buttons,
// text fields), subviews and border, as in a window. `rgba` is `width` ×
// `height` pixels of 4 bytes (red, green, blue, alpha; not premultiplied),
// rows top-down. A view's frame in points, relative to the root's origin,
// times `scale` gives its pixels. Bad sizes (non-positive, a buffer too small
// for them, a scale that is not a positive number) are logged and draw
// nothing. An unchanged tree is not painted again: its kept pixels are
// blended, without allocating.
void drawViewTree(UIView& root, float scale, std::span<uint8_t> rgba, int width, int height);

// Whether drawViewTree() could change a pixel (ViewPainter's viewTreePaints).
bool viewTreeDraws(UIView& root);

} // namespace vorel
