// iOSRuntimeServices: the runtime services of the platform layer: the network
// manager transfers through the platform's HTTP transport, the screen GL
// context is the platform's, the launch runs the packed built-in scripts,
// the page document is the HTML document with the runtime's page host, and
// the FPS board shows the frame rates and the log, the start-up logo is
// drawn over the screen GL context, touches and sensors reach the game
// through the touch tracker and the device sensors, and the player's
// reachability listener watches the machine's network interfaces
// (or the monitor the maker gives); localStorage, sessionStorage and indexedDB
// are the resources area's, and the font caches the 2D text system's.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"

#include <functional>
#include <memory>

namespace vorel {

class ReachabilityMonitor;

class iOSRuntimeServices : public RuntimeServices {
public:
    using ReachabilityMonitorMaker = std::function<std::unique_ptr<ReachabilityMonitor>()>;

    // `makeMonitor` null: the interfaces, read every two seconds on the main run loop.
    explicit iOSRuntimeServices(ReachabilityMonitorMaker makeMonitor = nullptr);

    NetworkEnvironment networkEnvironment(NativeContext& context) override;
    ScreenGLContextPtr createScreenGLContext() override;
    std::unique_ptr<ImageSystem> createImageSystem(NativeContext& context) override;
    std::unique_ptr<ImageCache> createImageCache(NativeContext& context) override;
    // The logo splash, drawn into the context's screen GL context.
    std::unique_ptr<VorelSplash> createSplash(NativeContext& context) override;
    // The touch tracker, dispatching through the context in game units.
    std::unique_ptr<TouchSystem> createTouchSystem(NativeContext& context) override;
    // The device sensors, sending their readings as global events.
    std::unique_ptr<Sensors> createSensors() override;
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override;
    ObjectRef<DomParser> createDomParser(NativeContext& context) override;
    void registerBindings(ScriptBindingGroup group, JSContextRef ctx, JSObjectRef vorelNative) override;
    std::shared_ptr<NetworkStateListener> createNetworkStateListener() override;
    // The FPS board (FPSBoardIos).
    void fpsBoardSendLog(std::string_view text, int32_t type) override;
    void fpsBoardUpdate(NativeContext& context) override;
    void beginScreenFrame(NativeContext& context, bool clearScreen) override;
    void presentMainCanvas(NativeContext& context) override;
    ScreenFrameState screenFrameState(NativeContext& context) override;
    VorelNativeServices& vorelNativeServices() override;
    void dismissAlerts() override;
    // The 2D text system's faces, font files and text texture (rt2/render2d/FontFace.h).
    void clearFontCaches() override;
    // localStorage and sessionStorage (rt2/resources/Storage.h).
    void initStorage(const std::string& gameUrl) override;
    void resetStorage() override;
    // indexedDB (rt2/resources/IndexedDB.h).
    void closeAllIndexedDB() override;
    // The game file system's roots and its task count (rt2/resources/FileSystemRoots.h, FsTask.h).
    void initFileSystemRoots() override;
    void resetFileSystemTaskCount() override;

private:
    ReachabilityMonitorMaker m_makeReachabilityMonitor;
    iOSVorelNativeServices m_vorelNativeServices;
};

} // namespace vorel
