// VorelNativePlayer_ios: the platform façade of the runtime, a process-wide
// singleton. It owns the runtime context, the reachability listener and the
// memory watcher, drives the views and the ticker through its platform, and
// starts, pauses and resumes (nesting), stops, destroys and reloads the runtime.
//
// Every operation that touches the context brackets its work with
// enterEAGLContext() and exitEAGLContext(), so that the host may use its own GL
// context between calls.
//
// REQUIRES: main thread only.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "rt2/base/Json.h"
#include "rt2/base/TimeOfDay.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/RuntimeServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class Clock;
class MemoryUsageInfo;
class NetworkStateListener;
class PlayerPlatform;
class UIView;
class UIViewController;
class VorelRenderTicker;
class iOSNativeContext;

class VorelNativePlayer_ios {
public:
    // What the next player is made with.
    struct Environment {
        std::shared_ptr<RuntimeServices> services; // null: the platform's default services
        std::shared_ptr<PlayerPlatform> platform; // null: a platform without user interface
        std::optional<ApplicationPaths> paths; // the application's folders
        std::shared_ptr<const Clock> frameClock; // times the frames; null: the time of day
    };

    // The singleton, made on the first call (after a destroy, a new one).
    static std::shared_ptr<VorelNativePlayer_ios> getInstance();
    // Does nothing: destroy() clears the singleton.
    static void destroyInstance() { }
    // Sets what the next getInstance() makes its player with; the application's
    // folders are also what cleanGameCache() works in.
    static void setEnvironment(Environment environment);
    // Removes the folder that holds the game cache (see the .cpp for which one);
    // refuses, with a logged error, a folder that is empty or not inside the
    // application's data folder.
    static void cleanGameCache();
    // "1.1.2", or the build text for kind 1.
    static std::string getRuntimeVersion(int kind);

    ~VorelNativePlayer_ios();
    VorelNativePlayer_ios(const VorelNativePlayer_ios&) = delete;
    VorelNativePlayer_ios& operator=(const VorelNativePlayer_ios&) = delete;

    void initWithViewController(UIViewController* viewController) { m_viewController = viewController; }
    UIViewController* viewController() const { return m_viewController; }
    // Reads the paths and the runtime mode, initialises and launches the context.
    void start();
    void pause();
    void resume();
    void stop(bool clearOptions);
    void destroy();
    // Replaces the context by a new one and starts it (options kept).
    void reload();
    // One frame (the display link's call): the screen frame's preparation, the
    // context's tick and, when it says so, the presentation.
    void update();

    iOSNativeContext* getContext() const { return m_context.get(); }
    PlayerPlatform& platform() const { return *m_platform; }
    RuntimeServices& services() const { return *m_services; }
    // The application's folders; none when the host gave none.
    const std::optional<ApplicationPaths>& paths() const { return m_paths; }

    // Every text member of `options` becomes a runtime option; other values are
    // refused with a logged error.
    void addOptions(const JsonValue& options);
    void setRuntimeInterface(const std::string& name, ExternalInterfaceHandler handler);
    void callVorelInterface(const std::string& name, const std::string& value);
    void setJSConsoleView(UIView* view) { m_jsConsoleView = view; }
    // Posts "VorelJSConsoleEvent" {"op": "addLog", "value": text} to the console view.
    void addJSConsoleLog(std::string_view text);
    void addChildView(UIView* view);
    // Makes the FPS board over the platform's game view when `enabled`.
    void setFPSBoardEnable(bool enabled);
    void offsetForKeyBoard(float offset, bool keyboardVisible);
    UIView* createNativeView(bool useCutout);
    void setLogLevel(int32_t level);
    // "ReachableViaWiFi", "ReachableViaWWAN", "NotReachable", "Error", or ""
    // without a listener.
    std::string getNetworkStatus() const;
    // Called at each reachability change; dropped without a listener.
    void setNetworkStatusChangeCallback(std::function<void(int32_t)> callback);
    // The frame loop's driver, made on first use.
    VorelRenderTicker& getDirectorCaller();
    void startMainLoop();
    void stopMainLoop();
    void setAnimationInterval(double seconds);
    // vorel_native.setFrameRate: one frame every 1/fps seconds (in whole
    // refreshes); below 1 nothing changes.
    void setFrameRate(double fps);
    void enterEAGLContext();
    void exitEAGLContext();
    // The application entered the background: every touch is cancelled.
    void onDidEnterBackground();

    // Whether the frame loop clears the screen before its next tick (set by start).
    bool clearScreenBuffer() const { return m_clearScreenBuffer; }
    void setClearScreenBuffer(bool clear) { m_clearScreenBuffer = clear; }
    // The memory watcher the frame loop asks once per frame; null before start.
    MemoryUsageInfo* memoryUsageInfo() const { return m_memoryUsageInfo.get(); }

private:
    explicit VorelNativePlayer_ios(Environment environment);
    void makeContext();
    TimeOfDay frameTime() const;

    std::shared_ptr<RuntimeServices> m_services;
    std::shared_ptr<PlayerPlatform> m_platform;
    std::optional<ApplicationPaths> m_paths;
    std::unique_ptr<iOSNativeContext> m_context;
    UIView* m_jsConsoleView { nullptr }; // the host's; outlives the player
    std::shared_ptr<NetworkStateListener> m_networkStateListener;
    std::unique_ptr<MemoryUsageInfo> m_memoryUsageInfo;
    std::unique_ptr<VorelRenderTicker> m_renderTicker;
    std::shared_ptr<const Clock> m_frameClock;
    bool m_clearScreenBuffer { false };
    UIViewController* m_viewController { nullptr }; // the host's; outlives the player
};

} // namespace vorel
