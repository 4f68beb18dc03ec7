// iOSRuntimeServices: the runtime services of the platform layer: the network
// manager transfers through the platform's HTTP transport, the screen GL
// context is the platform's, the launch runs the packed built-in scripts,
// the page document is the HTML document with the runtime's page host, and
// the FPS board shows the frame rates and the log, the start-up logo is
// drawn over the screen GL context, touches and sensors reach the game
// through the touch tracker and the device sensors, and the player's
// reachability listener watches the machine's network interfaces
// (or the monitor the maker gives); localStorage, sessionStorage and indexedDB
// are the resources area's, and the media system plays sound through the
// audio engine on the default output (or the device the maker gives); the font
// caches are the 2D text system's.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/media/AudioMediaSystem.h"

#include <functional>
#include <memory>

namespace vorel {

class ReachabilityMonitor;

class iOSRuntimeServices : public RuntimeServices {
public:
    using ReachabilityMonitorMaker = std::function<std::unique_ptr<ReachabilityMonitor>()>;

    // `makeMonitor` null: the interfaces, read every two seconds on the main run loop.
    // `makeAudioDevice` null: the machine's default audio output.
    explicit iOSRuntimeServices(
        ReachabilityMonitorMaker makeMonitor = nullptr, AudioMediaSystem::DeviceMaker makeAudioDevice = nullptr);

    NetworkEnvironment networkEnvironment(NativeContext& context) override;
    ScreenGLContextPtr createScreenGLContext() override;
    std::unique_ptr<ImageSystem> createImageSystem(NativeContext& context) override;
    // The audio engine's media system.
    std::unique_ptr<MediaSystem> createMediaSystem(NativeContext& context) override;
    std::unique_ptr<ImageCache> createImageCache(NativeContext& context) override;
    // The logo splash, drawn into the context's screen GL context.
    std::unique_ptr<VorelSplash> createSplash(NativeContext& context) override;
    // The touch tracker, dispatching through the context in game units.
    std::unique_ptr<TouchSystem> createTouchSystem(NativeContext& context) override;
    // The device sensors, sending their readings as global events.
    std::unique_ptr<Sensors> createSensors() override;
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override;
    // A child of the context's screen GL context with alpha and stencil.
    ObjectRef<CoreObject> createShared2dContext(NativeContext& context) override;
    ObjectRef<DomParser> createDomParser(NativeContext& context) override;
    // The native fields and the keyboard bar on the player's root view (InputBoxImp).
    ObjectRef<TextInput> createTextInput(NativeContext& context) override;
    void registerBindings(ScriptBindingGroup group, JSContextRef ctx, JSObjectRef vorelNative) override;
    std::shared_ptr<NetworkStateListener> createNetworkStateListener() override;
    // The FPS board (FPSBoardIos).
    void fpsBoardSendLog(std::string_view text, int32_t type) override;
    void fpsBoardUpdate(NativeContext& context) override;
    void beginScreenFrame(NativeContext& context, bool clearScreen) override;
    void presentMainCanvas(NativeContext& context) override;
    ScreenFrameState screenFrameState(NativeContext& context) override;
    // The vorel_native neighbours.
    DeviceServices& deviceServices() override { return m_vorelNativeServices; }
    RequestServices& requestServices() override { return m_vorelNativeServices; }
    StorageServices& storageServices() override { return m_vorelNativeServices; }
    CanvasServices& canvasServices() override { return m_vorelNativeServices; }
    DisplayListServices& displayListServices() override { return m_vorelNativeServices; }
    FileServices& fileServices() override { return m_vorelNativeServices; }
    void dismissAlerts() override;
    // The display list's holder and renderer go (nrDestroy).
    void destroyNativeRender() override;
    // The process-wide draw-call counters of the GL state cache.
    void resetDrawCallCounters() override;
    // The application's status-bar orientation (1, 3, 4; other values are ignored).
    void setStatusBarOrientation(int32_t orientation) override;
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
    AudioMediaSystem::DeviceMaker m_makeAudioDevice;
    iOSVorelNativeServices m_vorelNativeServices;
};

} // namespace vorel
