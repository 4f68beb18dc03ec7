// The native back ends of vorel_native's display-list functions that set up
// and size the renderer, and the two process-wide pointers they manage: the
// display-list holder and the current OpenGLRenderer, made by nrInit and
// deleted by nrDestroy (the runtime reset).
// REQUIRES: main thread only, inside a script call or the runtime reset.
#pragma once

#include "rt2/bindings/TypedArrayView.h"

#include <cstdint>

namespace vorel {

class DisplayListHolder;
class NativeContext;
class OpenGLRenderer;

// The holder, or null before nrInit and after nrDestroy.
DisplayListHolder* displayListHolder();
// The renderer, or null before nrInit and after nrDestroy.
OpenGLRenderer* currentOpenGLRenderer();

// Makes the holder and the renderer on `context`'s screen GL context
// (initialised at once, a pending size applied), then sets the context's
// native-render flag, after which no canvas becomes the main canvas. Until
// nrDestroy, text fields measure through the font system. A second call keeps
// the holder and renderer it finds.
void nrInit(NativeContext& context);
// The size times the canvas scale factors, truncated, becomes the canvas size
// of the screen metrics; the renderer is resized to it, or keeps it for its
// init while it has no GL context.
void nrResize(float width, float height);
// OpenGLRenderer::activeBuffer when a renderer exists.
void nrActiveBuffer(int32_t bufferId, int32_t width, int32_t height);
// OpenGLRenderer::getPixels into `destination` when a renderer exists; a
// destination too short for the rectangle is refused (logged).
void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, MutableTypedArrayView& destination);
// Empties the custom font map and deletes the holder (its pending deletions
// run first) and the renderer.
void nrDestroy();

} // namespace vorel
