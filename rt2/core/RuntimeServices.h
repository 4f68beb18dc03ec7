// RuntimeServices: everything the runtime context, the script engine and the
// player reach in neighbouring subsystems: the makers of the context's members
// and the few process-wide operations of the graphics core, storage, fonts,
// alerts, the FPS board and the launch, and the neighbours of the vorel_native
// functions, one interface per subsystem (DeviceServices, RequestServices,
// StorageServices, CanvasServices, DisplayListServices, FileServices).
//
// The base class gives the members that exist in this build (worker pool front,
// timers, network manager, the game package's boot). Every other hook answers
// through NotBuiltYet: it logs the hook once and does nothing (members that
// are not built yet are idle objects). The platform's services
// (iOSRuntimeServices) override each hook as its subsystem lands; tests
// override them with recording fakes.
//
// REQUIRES: main thread only. The services outlive every context made with them.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class AsyncTaskSystem;
class BuiltinScriptSource;
class CanvasServices;
class DeviceServices;
class DisplayListServices;
class DomParser;
class FileServices;
class GLContext;
class ImageCache;
class ImageSystem;
class MediaSystem;
class NativeContext;
class Network;
struct NetworkEnvironment;
class NetworkStateListener;
class RequestServices;
class Sensors;
class StorageServices;
class TextInput;
class Timers;
class TouchSystem;
class VorelSplash;

// The screen GL context belongs to the graphics core; the context holds it
// through the deleter its maker hands over, so that this core needs no more of
// it than its name.
using ScreenGLContextPtr = std::unique_ptr<GLContext, void (*)(GLContext*)>;

// The groups of script classes that the engine's set-up installs on the
// vorel_native object, in the order it installs them.
enum class ScriptBindingGroup : int32_t {
    DomParser, // only when the runtime mode is not 1
    DomNodes,
    ImageAndCanvas2D,
    TextInput,
    FsAndWebSocket,
    Media,
    IndexedDB,
    WebGL, // with BatchObject and GLBatch
    DisplayList,
};

// What the screen GL context did this frame, for the tick's present decision.
struct ScreenFrameState {
    bool hasOwner { false }; // a rendering context draws into the screen context
    bool drawingBufferInUse { false }; // something was handed to its drawing buffer this frame
};

class RuntimeServices {
public:
    RuntimeServices() = default;
    virtual ~RuntimeServices() = default;
    RuntimeServices(const RuntimeServices&) = delete;
    RuntimeServices& operator=(const RuntimeServices&) = delete;

    // The makers of the context's members; `context` is the context being set up
    // and outlives what is made for it.
    virtual std::unique_ptr<AsyncTaskSystem> createAsyncTaskSystem(NativeContext& context);
    virtual std::unique_ptr<Timers> createTimers(NativeContext& context);
    virtual std::unique_ptr<ImageSystem> createImageSystem(NativeContext& context);
    virtual std::unique_ptr<MediaSystem> createMediaSystem(NativeContext& context);
    virtual std::unique_ptr<TouchSystem> createTouchSystem(NativeContext& context);
    virtual ObjectRef<TextInput> createTextInput(NativeContext& context);
    // The page document, with the runtime's page host for `context`.
    virtual ObjectRef<DomParser> createDomParser(NativeContext& context);
    // A network manager over networkEnvironment(); it reads the option
    // "defaultTimeout", and the context's init starts it.
    virtual std::unique_ptr<Network> createNetwork(NativeContext& context);
    // What the network manager of `context` is made with: the runtime mode and
    // the FPS board's log. No transport here: the platform layer adds its own.
    virtual NetworkEnvironment networkEnvironment(NativeContext& context);
    virtual std::unique_ptr<ImageCache> createImageCache(NativeContext& context);
    virtual std::unique_ptr<VorelSplash> createSplash(NativeContext& context);
    virtual std::unique_ptr<Sensors> createSensors();
    // Made while the player's GL context scope is entered. Empty in this build.
    virtual ScreenGLContextPtr createScreenGLContext();
    // The shared offscreen GL context of the 2D canvases, a child of the
    // context's screen GL context; null when there is none.
    virtual ObjectRef<CoreObject> createShared2dContext(NativeContext& context);
    // The player's reachability listener; null when there is none.
    virtual std::shared_ptr<NetworkStateListener> createNetworkStateListener();

    // The built-in scripts a launch runs; null when this build has none (the
    // launch then runs no built-in script).
    virtual std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource();
    // Mounts the game package and reads "game.json" (runtime modes 1 and 2):
    // vorel::bootGamePackage with these services.
    virtual void bootGamePackage();
    // Installs one group of script classes on the vorel_native object.
    virtual void registerBindings(ScriptBindingGroup group, JSContextRef ctx, JSObjectRef vorelNative);

    // Process-wide operations of the neighbouring subsystems.
    virtual void initFileSystemRoots();
    virtual void resetDrawCallCounters();
    virtual void destroyNativeRender();
    virtual void clearFontCaches();
    virtual void dismissAlerts();
    virtual void closeAllIndexedDB();
    virtual void resetStorage();
    // Adds a line to the FPS board's log; `type` 0 information, 1 warning, 2 error.
    virtual void fpsBoardSendLog(std::string_view text, int32_t type);
    // Shows the frame rates and the last frame's draw calls of `context` on the
    // FPS board, when there is one (once per tick).
    virtual void fpsBoardUpdate(NativeContext& context);
    // 1 portrait, 3 landscape right, 4 landscape left.
    virtual void setStatusBarOrientation(int32_t orientation);
    // Picks the storage of the game at `gameUrl` and opens its local store.
    virtual void initStorage(const std::string& gameUrl);
    // Forgets the file-system tasks counted as in flight (the launch).
    virtual void resetFileSystemTaskCount();

    // The screen GL context's part of a frame of `context`. Before the tick:
    // makes it current, clears the screen first when `clearScreen` is set,
    // binds the recorded framebuffer with the screen viewport and clears
    // drawingBufferInUse.
    virtual void beginScreenFrame(NativeContext& context, bool clearScreen);
    // The main canvas's frame: hands its drawing to the screen context's
    // drawing buffer and ends the screen context's frame.
    virtual void presentMainCanvas(NativeContext& context);
    virtual ScreenFrameState screenFrameState(NativeContext& context);

    // What the vorel_native functions reach in the subsystems outside the
    // core, one interface per subsystem; the base gives NotBuiltYet for each.
    // The answers live as long as the services.
    virtual DeviceServices& deviceServices();
    virtual RequestServices& requestServices();
    virtual StorageServices& storageServices();
    virtual CanvasServices& canvasServices();
    virtual DisplayListServices& displayListServices();
    virtual FileServices& fileServices();
};

} // namespace vorel
