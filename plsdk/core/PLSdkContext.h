// PLSdkContext: what the platform SDK runs with, set once at start: the run
// loop on which every SDK callback, delay and timer runs (the host's main
// run loop; a RunLoop over a ManualClock in tests), the wall clock for time
// stamps, the application's bundle and data folders, the build settings, and
// the stores made from them (user defaults, keychain, advertising
// identifier). The SDK's shared instances live in the context and go with it,
// as does the state of this run that screens above the core keep here (the
// order being paid, the user centre's opener).
// REQUIRES: start(), stop() and current() on the run loop's thread.
#pragma once

#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "platform/security/Keychain.h"
#include "plsdk/core/PlatformSettings.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace vorel {

class NetWorkManager;
class ShareVale;
class TSQHelperBtn;
class TSQZamNetTool;

class PLSdkContext {
public:
    // Starts the SDK. `runLoop` and `wallClock` are borrowed and must outlive
    // stop(). A second start() without stop() replaces the first context.
    static void start(RunLoop& runLoop, const WallClock& wallClock, ApplicationPaths paths, PlatformSettings settings);
    // Drops the context with the SDK's shared instances: requests under way
    // end without calling back. Idempotent.
    static void stop();
    static bool isStarted();
    // REQUIRES: isStarted().
    static PLSdkContext& current();

    ~PLSdkContext();
    PLSdkContext(const PLSdkContext&) = delete;
    PLSdkContext& operator=(const PLSdkContext&) = delete;

    RunLoop& runLoop() { return m_runLoop; }
    // The SDK's main queue: blocks run on the run loop, in order.
    DispatchQueue& mainQueue() { return *m_mainQueue; }
    const WallClock& wallClock() const { return m_wallClock; }
    const ApplicationPaths& paths() const { return m_paths; }
    const PlatformSettings& settings() const { return m_settings; }
    Bundle mainBundle() const { return Bundle(m_paths.bundle()); }
    UserDefaults& standardUserDefaults() { return m_userDefaults; }
    Keychain& keychain() { return m_keychain; }
    ASIdentifierManager& advertisingIdentifierManager() { return m_advertising; }

    // The shared instances, made once on first use (under a lock, from any thread).
    ShareVale& shareVale();
    NetWorkManager& netWorkManager();
    TSQZamNetTool& zamNetTool();
    // Made on the run loop's thread only: it joins the top window.
    TSQHelperBtn& helperBtn();
    // Forgets the shared ShareVale; the next shareVale() makes a new one.
    void dropShareVale();
    // Requests of both platform API clients whose callbacks have not run
    // yet; a client not made yet has none. Any thread.
    size_t requestsInFlight();

    // What the helper button opens (the user centre, which lives above the
    // core); it gets the logout to run. Null until the facade installs one.
    using UserCentreOpener = std::function<void(std::function<void()> logout)>;
    const UserCentreOpener& userCentreOpener() const { return m_userCentreOpener; }
    void setUserCentreOpener(UserCentreOpener opener) { m_userCentreOpener = std::move(opener); }

    // The one `T` of this run, for state that a layer above the core keeps
    // for as long as the SDK runs: made (default-constructed) on first use
    // and dropped with the context, before the clients.
    // REQUIRES: the run loop's thread.
    template <typename T> T& runState();

private:
    PLSdkContext(RunLoop&, const WallClock&, ApplicationPaths, PlatformSettings);

    RunLoop& m_runLoop;
    const WallClock& m_wallClock;
    const ApplicationPaths m_paths;
    const PlatformSettings m_settings;
    std::unique_ptr<DispatchQueue> m_mainQueue;
    UserDefaults m_userDefaults;
    Keychain m_keychain;
    ASIdentifierManager m_advertising;
    std::mutex m_sharedLock;
    std::unique_ptr<ShareVale> m_shareVale;
    std::unique_ptr<NetWorkManager> m_netWorkManager;
    std::unique_ptr<TSQZamNetTool> m_zamNetTool;
    std::unique_ptr<TSQHelperBtn> m_helperBtn;
    UserCentreOpener m_userCentreOpener;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_runState;
};

template <typename T> T& PLSdkContext::runState()
{
    std::shared_ptr<void>& slot = m_runState[std::type_index(typeid(T))];
    if (!slot)
        slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

} // namespace vorel
