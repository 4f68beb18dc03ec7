// VorelSplash: the start-up logo overlay, as the runtime context and the player
// use it. The platform's services make the graphics core's logo splash; the
// core's own services give one that does nothing.
// REQUIRES: main thread only, with the runtime's GL context entered.
#pragma once

namespace vorel {

class VorelSplash {
public:
    // Releases the overlay's GL objects.
    virtual ~VorelSplash() = default;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Draws the overlay over the screen GL context's frame, advanced by `dt`
    // seconds (every tick, after the main canvas is presented).
    virtual void draw(float dt) = 0;
    // Whether the next draw() may draw anything over the frame.
    virtual bool drawsOverNextFrame() const { return true; }
    // The game drew its first frame: the overlay moves to its running step.
    virtual void showRunningStep() = 0;
};

} // namespace vorel
