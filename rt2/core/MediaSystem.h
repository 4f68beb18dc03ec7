// MediaSystem: the holder of the audio engine, a member of the runtime context.
// The audio engine comes with the media support; until then the context holds
// a media system that does nothing.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class MediaSystem {
public:
    virtual ~MediaSystem() = default;
    // Starts the media support; the audio engine may wait for its first use.
    virtual void init() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Advances the audio engine by `dt` seconds (once per tick).
    virtual void update(float dt) = 0;
    // Destroys the audio engine (the context's stop, before deleting this).
    virtual void destroy() = 0;
};

} // namespace vorel
