// Drawing a view tree's labels and image views into a frame of pixels, for
// overlays drawn over the game (the FPS board, the loading picture) after the
// game's own frame.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class UIView;

// Draws every label and image view of the tree under `root` (`root`
// included) that is visible (neither it nor a superview hidden), in tree
// order: a label's background, then its text; an image view's image (aspect
// fill); each blended over what `rgba` holds. `rgba` is `width` ×
// `height` pixels of 4 bytes (red, green, blue, alpha; not premultiplied),
// rows top-down. A view's frame in points, relative to the root's origin,
// times `scale` gives its pixels; a label draws only inside its own frame.
// Bad sizes (non-positive, a buffer too small for them, a scale that is not
// a positive number) are logged and draw nothing.
void drawViewTree(UIView& root, float scale, std::span<uint8_t> rgba, int width, int height);

// Whether drawViewTree() could change a pixel: the tree holds a visible label
// with a background or text, or a visible image view with an image, in a
// frame of some area (where that frame lies is not looked at).
bool viewTreeDraws(UIView& root);

} // namespace vorel
