// ScreenFrame: the screen GL context's part of each frame of the runtime:
// prepared before the tick, the main canvas handed over and presented after
// it, and what the tick's present decision reads of it.
// REQUIRES: main thread only, with the runtime's GL context scope entered.
#pragma once

#include "rt2/core/RuntimeServices.h"

namespace vorel {

class GLContext;
class NativeContext;

// Makes `screen` current; with `clearScreen`, clears the default framebuffer
// to transparent black (the game's GL state is left as it was); binds the
// framebuffer the state cache records with the screen viewport, and starts
// the frame with nothing handed to the drawing buffer.
void beginScreenFrame(GLContext& screen, bool clearScreen);
// Puts the main canvas into the document when it is not yet there; a 2D main
// canvas is flushed and hands its texture to the screen's drawing buffer (its
// context becomes the screen's owner). Then ends the screen context's frame
// (the drawing buffer blitted when in use).
void presentMainCanvas(NativeContext& context);
ScreenFrameState screenFrameState(const GLContext* screen);

} // namespace vorel
