// VorelNativeConfig: the host's configuration of the embedded runtime, turned
// into runtime options when the game starts (VorelNativeIOS::startGame).
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct VorelNativeConfig {
    bool showFPS { true }; // the FPS board at start
    bool disableNativeRender { false }; // option "nativeRender" = "NO" when set, else "YES"
    bool enableGLBatch { false }; // option "nativeGLBatch" = "YES" or "NO"
    bool clearCache { false }; // the game cache folder is removed before start
    bool transparentGameView { false }; // option "transparent" = "1" or "0"
    bool useCutout { false }; // the root view may draw into the screen's cut-out
    int32_t fpsLogTime { 30 }; // option "fps.logTime"
    uint64_t loadingTimeout { 0 }; // seconds; option "loadingTimeout" in milliseconds
    std::string preloadPath; // option "preloadPath"
};

} // namespace vorel
