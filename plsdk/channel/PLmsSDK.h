// PLmsSDK: the platform SDK's front door for the channel plug-in. Each call
// hands over to the screen or request that does the work: the login window,
// the pay centre, the logout, the role report, the URLs outside apps hand
// back, and the orientations of the bundle's information list.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorel {

struct PLmsSDK {
    using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
        const std::string& sign, const std::string& rzStatus)>;
    using LoginFailed = std::function<void(int64_t code, const std::string& message)>;
    using PaySuccess = std::function<void(const std::string& message, const std::string& amount)>;
    using PayFailed = std::function<void(const std::string& message, int64_t code, const std::string& amount)>;
    using RoleBlock = std::function<void(int64_t result)>;

    // The scheme prefix of URLs handed back to this game; the game id follows.
    static constexpr const char* returnSchemePrefix = "PlintoAliPayScheme";
    // The host marker of the box app's quick login.
    static constexpr const char* quickLoginMarker = "PLI_QUICK";
    static constexpr const char* quickLoginNotification = "SendQuickLogin";
    // Orientation masks: portrait with both landscapes, portrait, both landscapes.
    static constexpr uint32_t allOrientations = 26;
    static constexpr uint32_t portraitOnly = 2;
    static constexpr uint32_t landscapeOnly = 24;

    // The shared URL cache installed at launch: 4 MiB of memory and 32 MiB
    // of disk in the caches folder's "nsurlcache".
    static constexpr uint64_t sharedCacheMemoryCapacity = 4 * 1024 * 1024;
    static constexpr uint64_t sharedCacheDiskCapacity = 32 * 1024 * 1024;
    static constexpr const char* sharedCacheDiskPath = "nsurlcache";

    // Start-up of the SDK at the application's launch: what the SDK sets up
    // once (the channel plug-in calls it from its start-up), the shared URL
    // cache included.
    static void didFinishLaunching();
    // Opens the login window; its failures come as (integer code, message).
    static void loadLoginViewResultSuccessFailed(LoginSuccess success, LoginFailed failed);
    // Opens the pay centre for `money` (decimal text with two places) with
    // `attach` as the order's cp extension.
    static void loadToPayVCWithroleidMoneyServeridProductNameProductDescAttachSuccessFaild(const std::string& roleId,
        const std::string& money, const std::string& serverId, const std::string& productName,
        const std::string& productDesc, const std::string& attach, PaySuccess success, PayFailed failed);
    // Hides the helper button, stops the heartbeat, tells the server, forgets
    // the kept password and session secrets, and makes the next login window
    // wait for input.
    static void LoginOut();
    // Reports the role: `block` gets 1 when the server took it, 0 when not,
    // and 2 at once (nothing sent) when one of the five role texts is empty.
    static void SetUserInfoDataWithRoleIdRoleNameRoleLevelZoneIdZoneNameAttachBlock(const std::string& roleId,
        const std::string& roleName, const std::string& roleLevel, const std::string& zoneId,
        const std::string& zoneName, const std::string& attach, RoleBlock block);
    // A URL handed back: an Alipay result ("safepay") or the box app's quick
    // login; anything else, or another game's scheme, is ignored.
    static void applicationHandleOpenURL(const std::string& url);
    static void applicationOpenURLSourceApplicationAnnotation(
        const std::string& url, const std::string& sourceApplication, const JsonValue& annotation);
    // Reads the source application from "UIApplicationOpenURLOptionsSourceApplicationKey".
    static void applicationOpenURLOptions(const std::string& url, const JsonValue& options);
    // From "UISupportedInterfaceOrientations" of the bundle's "Info.plist":
    // 26, 2 (portrait only) or 24 (landscape, also when none are listed).
    static uint32_t applicationSupportedInterfaceOrientationsForWindow();
};

} // namespace vorel
