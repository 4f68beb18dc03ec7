// AppDelegate: the host application's delegate. At launch it makes the
// embedded runtime (VorelNativeIOS) and the view controller, starts the
// channel-aggregation library with the product key and code, and shows the
// loading view; once the library reports that it is ready it registers the
// message handlers and starts the game, at once or at the first reachable
// network state. Application events go on to the library; backgrounding
// pauses the runtime and returning resumes it.
// REQUIRES: main thread only. The centre, the aggregator, the alert presenter
// and the pasteboard outlive the delegate.
#pragma once

#include "host/HostSettings.h"
#include "rt2/base/Json.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel {

class ChannelAggregator;
class HostMessageBridge;
class NotificationCenter;
class UIAlertPresenter;
class UIApplication;
class UIImageView;
class UIPasteboard;
class ViewController;
class VorelNativeIOS;

class AppDelegate {
public:
    struct Environment {
        NotificationCenter& center;
        ChannelAggregator& aggregator;
        UIAlertPresenter& alerts;
        UIPasteboard& pasteboard;
        // The bundle folder, where the loading picture is.
        std::filesystem::path bundle {};
    };

    // `settings` carry the entry base URL to play (already resolved for a
    // bundled game); `runtimeOptions` become options of the runtime;
    // `idiom` is the device's, when it says.
    AppDelegate(Environment environment, HostSettings settings,
        std::vector<std::pair<std::string, std::string>> runtimeOptions, std::optional<UserInterfaceIdiom> idiom);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch sequence; returns whether the runtime attached (always true).
    bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const JsonValue& launchOptions);
    // The library's init result: ready (error 0) starts the game; anything
    // else shows "SDK初始化失败" and starts nothing.
    void aggregatorInitResult(const JsonValue& userInfo);
    // Registers the handlers and starts the game, or waits for the network.
    void startGame();
    // The game is the mini-game package at `path` (a zip on disk; the runtime
    // runs in mode 1): startGame() starts it instead of an entry page.
    // REQUIRES: called before startGame().
    void setEntryPackage(std::string path) { m_entryPackage = std::move(path); }
    // The entry page comes from this machine (the host's own loopback
    // server): like a package, it starts without waiting for the network.
    // REQUIRES: called before startGame().
    void setEntryIsLocal() { m_entryIsLocal = true; }
    void showLoadingView();
    void hideLoadingView();

    void applicationWillResignActive(UIApplication* application);
    void applicationDidEnterBackground(UIApplication* application);
    void applicationWillEnterForeground(UIApplication* application);
    void applicationDidBecomeActive(UIApplication* application);
    void applicationWillTerminate(UIApplication* application);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        UIApplication* application, const std::string& deviceToken);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        UIApplication* application, const std::string& error);
    void applicationDidReceiveRemoteNotification(UIApplication* application, const JsonValue& userInfo);
    bool applicationHandleOpenURL(UIApplication* application, const std::string& url);
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication* application, const std::string& url,
        const std::string& sourceApplication, const JsonValue& annotation);
    bool applicationOpenURLOptions(UIApplication* application, const std::string& url, const JsonValue& options);
    void applicationDidReceiveMemoryWarning(UIApplication* application);

    // "broadcast_Login_Success": the login JSON to the game as "onUserInfo".
    void onClickLoginCallback(const JsonValue& userInfo);
    // "broadcast_Logout_Success": "onLogout" with the empty text.
    void onLogoutCallback();

    VorelNativeIOS* native() const { return m_native.get(); }
    ViewController* viewController() const { return m_viewController.get(); }
    HostMessageBridge* bridge() const { return m_bridge.get(); }
    // The loading view (the bundle's loading picture over the game's view)
    // while it is shown; null otherwise.
    const UIImageView* loadingView() const { return m_imageView.get(); }
    // The entry page (or package) startGame() chose; empty before.
    const std::string& entryUrl() const { return m_entryUrl; }

private:
    void postTips(const char* tips);

    Environment m_environment;
    HostSettings m_settings;
    std::vector<std::pair<std::string, std::string>> m_runtimeOptions;
    std::optional<UserInterfaceIdiom> m_idiom;
    std::optional<std::string> m_entryPackage;
    bool m_entryIsLocal { false };

    std::unique_ptr<VorelNativeIOS> m_native;
    std::unique_ptr<UIImageView> m_imageView;
    std::unique_ptr<ViewController> m_viewController;
    std::unique_ptr<HostMessageBridge> m_bridge;
    std::string m_entryUrl;
    std::shared_ptr<AppDelegate*> m_self { std::make_shared<AppDelegate*>(this) };
};

} // namespace vorel
