// VorelRenderTicker: the frame loop's driver. A display link on the main run
// loop calls it once every `interval` screen refreshes; each call runs one
// frame of the player (its update), or the reload the context asked for, while
// the application is active.
// REQUIRES: main thread only.
#pragma once

#include <memory>

namespace vorel {

class DisplayLink;
class PlayerPlatform;
class VorelNativePlayer_ios;

class VorelRenderTicker {
public:
    // `platform` is borrowed and outlives the ticker: it makes the display
    // links and tells whether the application is active.
    explicit VorelRenderTicker(PlayerPlatform& platform);
    ~VorelRenderTicker();
    VorelRenderTicker(const VorelRenderTicker&) = delete;
    VorelRenderTicker& operator=(const VorelRenderTicker&) = delete;

    // Drives `player` (borrowed; it owns the ticker) from a new display link.
    void startMainLoop(VorelNativePlayer_ios& player);
    // Drops the display link; nothing when there is none.
    void stopMainLoop();
    // Restarts the loop with one call every `seconds` x 60 refreshes (the
    // integer part, at least 1); also starts a loop that was not running.
    void setAnimationInterval(double seconds);

    int interval() const { return m_interval; }
    bool isAppActive() const { return m_isAppActive; }
    bool isRunning() const { return m_displayLink != nullptr; }

private:
    void startMainLoopInner();
    // One display-link call.
    void doCaller();

    PlayerPlatform& m_platform;
    std::unique_ptr<DisplayLink> m_displayLink;
    int m_interval { 1 };
    bool m_isAppActive { false };
    VorelNativePlayer_ios* m_player { nullptr };
};

} // namespace vorel
