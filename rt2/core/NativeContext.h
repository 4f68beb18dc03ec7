// vorel::NativeContext: the runtime context. One per player, it owns every
// runtime system for the life of the player: created at start in a fixed order,
// released at stop in a fixed order that is not the reverse, and the screen GL
// context, the vorel_native object and the sensors only when it is destroyed.
// It also holds the runtime mode, the started flag and the runtime state.
//
// Exactly one context is live at a time; parts of the runtime that are not
// handed one reach it through currentNativeContext.
//
// REQUIRES: main thread only (construction, init, stop, destruction and every
// operation here).
#pragma once

#include "rt2/base/FpsCounter.h"
#include "rt2/base/Performance.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/PageLoadFailure.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/core/RuntimeState.h"
#include "rt2/core/SystemInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class ResourceCache;
class ScriptEngine;

class NativeContext : public ScreenMetricsOwner {
public:
    // Makes the context live (currentNativeContext). `services` makes the
    // members and must outlive the context.
    explicit NativeContext(std::shared_ptr<RuntimeServices> services);
    // Releases what stop() left, then the screen GL context and the remaining
    // members; currentNativeContext becomes null.
    ~NativeContext() override;
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    // Creates and initialises the members in their fixed order, starts the
    // script engine (when one was made) and the performance clock.
    virtual void init();
    // Frames the host view anew (rotating or skewing canvas transforms).
    void adjustViewFrame(int32_t innerWidth, int32_t innerHeight) override;

    // Stores the state and reports starting, running and error to the host.
    void setState(RuntimeState state, std::string_view errorJson = {});
    // Stops the runtime: releases the members in their fixed order; with
    // `clearOptions` the option map is emptied too. A second stop only repeats
    // the releases of members still present.
    void stop(bool clearOptions);
    // The script side of stop: splash, script engine, timers.
    void releaseScriptSide();
    // Asks for a reload at the next display-link call; a non-empty `url`
    // becomes the option "Entry".
    void requestReload(const std::string& url);
    // Calls the vorel_native method `name` with one number; its result as a boolean.
    bool postJSEvent(const char* name, double number);
    // Hands a touch batch to the script engine, when one exists.
    void dispatchTouch(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys);
    void enableConsole(bool on);
    // The network manager's resource cache; null without a network manager.
    ResourceCache* getResourceCache();
    // The shared offscreen GL context of the 2D canvases (a
    // vorel::Shared2dContext of the graphics core), made by the services on
    // first use; null when this runtime cannot make one. The context keeps it
    // until stop; every 2D render target holds its own reference.
    CoreObject* getShared2dContext();
    // Reads the paths and the runtime mode before init: the file system's work
    // directory under `libraryPath` (or the option "cachePath") and, in modes 1
    // and 2, the game package.
    void readPaths(const std::string& libraryPath);
    // Turns the started context into a running game: the log file, the entry
    // page download (modes 0 and 2) or the storage (mode 1), the built-in
    // scripts of the runtime mode, the plugin and vorel_native.launch() (modes
    // 1 and 2), then the document is marked ready (modes 0 and 2). Run once by
    // the player's start.
    void launch();
    // One frame of the runtime, `dt` seconds after the previous one: touches,
    // FPS board, promise rejections, worker completions, vorel_native.onTick,
    // audio, timers, the main canvas and the splash, in this order. Returns
    // whether the frame is to be presented.
    bool tick(float dt);
    // vorel_native.onTick with the milliseconds of `performance`. Its result
    // (whether frame callbacks ran) does not decide presenting: what was
    // drawn does.
    void onTick();
    // Hands the main canvas's drawing to the screen and ends the screen frame.
    void presentMainCanvas();
    // The entry page arrived from `url`: the resource cache's base and the
    // game's storage.
    void startGameWithUrl(const std::string& url);
    // The game could not be loaded: state 1 with `errorJson` ("@onError"),
    // and `failure` kept in loadFailure.
    void reportLoadError(PageLoadFailure failure, std::string_view errorJson);

    // Makes `canvas` the main canvas when there is none and the native
    // renderer is not set up; true when there was no main canvas.
    bool registerMainCanvas(HTMLCanvasElement& canvas);
    // A new canvas element; with `main` it replaces the main canvas (the old
    // one loses its mark) and is placed in the document. Null without the
    // document support.
    ObjectRef<HTMLCanvasElement> createCanvas(bool main);
    // {"name": family, "path": disk path} of the font file at the game path;
    // the family is empty when the font cannot be registered.
    std::string gameLoadFont(const std::string& path);

    // The platform's parts of the context; the base context has none.
    virtual DeviceFacts deviceFacts() const { return {}; }
    virtual ScreenFacts screenFacts() const { return {}; }
    // Kind 1 accelerometer, 2 compass, 3 device motion, 4 gyroscope.
    virtual void startSensor(int32_t, int32_t) { }
    virtual void stopSensor(int32_t) { }
    // The player's animation interval becomes 1 / fps seconds; below 1 nothing.
    virtual void setFrameRate(int32_t) { }

    RuntimeServices& services() const { return *m_services; }

    // The members, in the order the runtime's parts know them.
    std::unique_ptr<AsyncTaskSystem> asyncTaskSystem;
    std::unique_ptr<Timers> timers;
    std::unique_ptr<ImageSystem> imageSystem;
    std::unique_ptr<MediaSystem> mediaSystem;
    std::unique_ptr<TouchSystem> touchSystem;
    ObjectRef<TextInput> textInput;
    ObjectRef<DomParser> domParser;
    std::unique_ptr<Network> network;
    ScriptRef<CoreObject> nativeObject; // the vorel_native object, set by the engine's set-up
    ObjectRef<HTMLCanvasElement> mainCanvas; // the canvas shown on screen
    ObjectRef<CoreObject> shared2dContext; // made on first use by getShared2dContext()
    std::unique_ptr<ImageCache> imageCache;
    ScreenGLContextPtr glContext;
    std::unique_ptr<VorelSplash> splash;
    uint32_t frameCount { 0 };
    std::unique_ptr<ScriptEngine> scriptEngine;
    int32_t runtimeMode { 0 }; // 0 web-page game, 1 mini-game package, 2 both
    int32_t pauseDepth { 0 };
    bool started { false };
    bool reloadRequested { false };
    double lastFrameInterval { 0 }; // seconds
    FpsCounter tickFps;
    FpsCounter presentFps;
    Performance performance;
    bool nativeRender { false };
    bool nativeRendererReady { false };
    bool debugMode { false };
    RuntimeState state { RuntimeState::Idle };
    // Why the entry page did not load, once the state is Error.
    std::optional<PageLoadFailure> loadFailure;

private:
    std::shared_ptr<RuntimeServices> m_services;
};

// The live context, or null when there is none.
extern NativeContext* currentNativeContext;

} // namespace vorel
